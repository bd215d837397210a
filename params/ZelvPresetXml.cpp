/*
 * Turns the current sound into a PRESET element and applies such an element again. Writing takes
 * the attributes from the parameters and lets the engine append the children. Reading resets the
 * effects and the second voice, hands each child to the engine in document order, and only then
 * sets name, transposition, tuning, levels and picture. Two partial forms apply just the
 * instrument or just the effects of a preset. The parameter pointers are looked up once and used
 * without checks, so the registry's parameters must outlive this object.
 */
#include "params/ZelvPresetXml.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetEngine.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvXmlReader.h"

namespace
{
template <typename ParameterType>
ParameterType* required (ParameterType* parameter)
{
    // Checked in debug builds only, and the members are dereferenced unchecked later, so a new id
    // must be registered before this object is built.
    jassert (parameter != nullptr);  // the catalogue has every id a preset uses
    return parameter;
}

bool hasTagIgnoringCase (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

// The tuning factor of a preset: a number within an octave either way; anything else (absent,
// not a number, a damaged value) is no change.
double globalPitch (const juce::XmlElement& preset)
{
    // Out-of-range values are dropped, not clamped: 2.0 is kept, but 2.5 gives 1.0.
    const auto factor = ZelvXmlReader::getFiniteDouble (preset, "GLOBALPITCH", 1.0);
    return factor >= 0.5 && factor <= 2.0 ? factor : 1.0;
}

int presetVersion (const juce::XmlElement& preset)
{
    // An element without VERSION is read as version 2, not as the current 3.
    return preset.getIntAttribute ("VERSION", ZelvPresetXml::versionWhenAbsent);
}
}

ZelvPresetXml::ZelvPresetXml (ZelvAbstractParameterManager& registry, ZelvPresetEngine& presetEngine)
    : engine (presetEngine),
      presetName (required (registry.getStringParameter (ZelvIds::PRESET_NAME))),
      presetImage (required (registry.getStringParameter (ZelvIds::PRESET_IMAGE))),
      presetModified (required (registry.getBoolParameter (ZelvIds::PRESET_MODIFIED))),
      tone (required (registry.getDoubleParameter (ZelvIds::TONE))),
      balance (required (registry.getDoubleParameter (ZelvIds::BALANCE))),
      gain (required (registry.getDoubleParameter (ZelvIds::GAIN))),
      valveOn (required (registry.getBoolParameter (ZelvIds::VALVE_ON))),
      valveVolume (required (registry.getDoubleParameter (ZelvIds::VALVE_VOLUME))),
      tempered (required (registry.getBoolParameter (ZelvIds::TEMPERED))),
      la440 (required (registry.getBoolParameter (ZelvIds::LA440))),
      la3Frequency (required (registry.getDoubleParameter (ZelvIds::LA3_FREQUENCY))),
      fondTuning (required (registry.getDoubleParameter (ZelvIds::FOND_TUNING))),
      secondActive (required (registry.getBoolParameter (ZelvIds::CHANTER_SECOND_ACTIVE))),
      secondPresence (required (registry.getDoubleParameter (ZelvIds::CHANTER_SECOND_PRESENCE))),
      secondHarmony (required (registry.getStringEnumParameter (ZelvIds::CHANTER_SECOND_HARMONY))),
      chanterList (required (registry.getStringEnumParameter (ZelvIds::CHANTER_LIST)))
{
}

std::unique_ptr<juce::XmlElement> ZelvPresetXml::createPresetXml() const
{
    auto preset = std::make_unique<juce::XmlElement> ("PRESET");

    // Names here must match those in readPresetXml, which falls back to a default without
    // complaint when an attribute is absent.
    preset->setAttribute ("VERSION", currentVersion);
    preset->setAttribute ("NAME", presetName->getText());
    preset->setAttribute ("GLOBALPITCH", engine.getGlobalTuningFactor());
    preset->setAttribute ("GLOBALTRANSPOSITION", tone->getDoubleValue());
    preset->setAttribute ("BOURDONPRESENCE", balance->getDoubleValue());
    preset->setAttribute ("IMAGE", presetImage->getText());
    preset->setAttribute ("GAIN", gain->getDoubleValue());
    preset->setAttribute ("VALVEON", valveOn->getBoolValue() ? 1 : 0);
    preset->setAttribute ("VALVEVOLUME", valveVolume->getDoubleValue());
    preset->setAttribute ("MODE", engine.getChanterModeId());

    // readPresetXml walks the children in document order, so the order written here is also the
    // order in which they are applied.
    engine.writeChanterXml (*preset);
    engine.writeDronesXml (*preset);
    engine.writeEffectsXml (*preset);
    engine.writePresetMidiXml (*preset);

    return preset;
}

bool ZelvPresetXml::readPresetXml (const juce::XmlElement& preset, bool modified)
{
    const auto version = presetVersion (preset);

    // Readers run only for children that are present, so the effects and the second voice are
    // reset before the loop instead of relying on the preset to mention them.
    engine.resetEffectsToDefaults();

    secondActive->setBoolValue (false, false, false);
    setSnappedSilently (secondPresence, 0.316228);
    secondHarmony->setSelectedValue (10, true);
    engine.resetSecondVoiceHarmony();

    engine.resetChanterTransposer();

    bool accepted = true;

    for (auto* child : preset.getChildIterator())
    {
        if (hasTagIgnoringCase (*child, "VOICE"))
        {
            // A VOICE without ISCHANTER counts as the chanter.
            if (child->getBoolAttribute ("ISCHANTER", true))
            {
                accepted = engine.readChanterVoiceXml (*child);

                // The temperament comes from the current parameter, not from an attribute of the
                // preset.
                if (accepted)
                    engine.setChanterTempered (tempered->getBoolValue());
            }
            else
            {
                accepted = engine.readDronesVoiceXml (*child);
            }
        }
        else if (hasTagIgnoringCase (*child, "SECOND_VOICE"))
        {
            accepted = engine.readSecondVoiceXml (*child);
        }
        else
        {
            engine.readEffectsXml (*child, version);
        }

        // A MIDI child has already been through readEffectsXml in the last branch above, and is
        // read here a second time for its MIDI content.
        if (accepted && hasTagIgnoringCase (*child, "MIDI"))
            engine.readPresetMidiXml (*child);

        // The resets above have happened by now, so false does not mean that nothing changed;
        // name, tuning, gain and the modified flag keep their earlier values.
        if (! accepted)
            return false;
    }

    engine.setChanterMode (preset.getIntAttribute ("MODE", 0));

    presetName->setValue (preset.getStringAttribute ("NAME", "DEFAULT"), true);

    tone->setSnappedValue (preset.getIntAttribute ("GLOBALTRANSPOSITION", 0), true, false);
    // Read back from the parameter, so that the engine transposes by the snapped value and not by
    // the raw attribute.
    const auto transposition = juce::roundToInt (tone->getDoubleValue());
    engine.setVoicesTransposition (transposition);
    engine.setMidiTransposition (transposition);
    // The factor in force is applied first, with the new transposition set, and the preset's own
    // follows: with 1.0 running and GLOBALPITCH 1.02, the calls carry 1.0 and then 1.02.
    engine.applyTuning (engine.getGlobalTuningFactor(), false);

    engine.applyTuning (globalPitch (preset), false);

    readGainAndValve (preset);

    // CHANTERGAIN is the older form of the drone balance.
    const auto presence = ZelvXmlReader::getFiniteDouble (preset, "BOURDONPRESENCE", -1.0);

    // The -1.0 fallback marks a missing value, since a real presence is not negative. A
    // CHANTERGAIN of 0.5 then gives 1.0 - 0.25 = 0.75, and with neither attribute the balance is
    // 0.5.
    if (presence >= 0.0)
        setSnappedSilently (balance, presence);
    else
        setSnappedSilently (balance, 1.0 - 0.5 * ZelvXmlReader::getFiniteDouble (preset, "CHANTERGAIN", 1.0));

    // Derived from the reference frequency as it stands, not read from the preset: 440.0005
    // switches it on, 441 does not.
    setBoolWithoutOwner (la440, std::abs (la3Frequency->getDoubleValue() - 440.0) <= 0.001);

    presetImage->setValue (preset.getStringAttribute ("IMAGE"), false);

    // Has to follow the child loop, because the choice depends on the chanter list's text after
    // the voices are read.
    if (presetImage->getText().isEmpty())
        presetImage->setValue (imageForChanter (chanterList->getValueText()), false);

    // Comes last, so the caller's value wins over whatever the steps above did to the flag.
    presetModified->setBoolValue (modified, false, false);
    return true;
}

void ZelvPresetXml::applyPresetInstruments (const juce::XmlElement& preset)
{
    for (auto* child : preset.getChildIterator())
    {
        if (! hasTagIgnoringCase (*child, "VOICE"))
            continue;

        if (child->getBoolAttribute ("ISCHANTER", true))
            engine.readChanterNotesXml (*child);
        else
            engine.readDronesNotesXml (*child);
    }

    // The order matters: the fundamental is matched first, the reference note is computed from the
    // chanter's frequency, and the drones are aligned last. A chanter reference of 400 with a
    // factor of 1.1 sets 440.
    engine.matchChanterFundamental();
    setSnappedSilently (fondTuning, engine.getChanterReferenceFrequency() * engine.getGlobalTuningFactor());
    engine.alignDronesToChanter();
    engine.setChanterMode (preset.getIntAttribute ("MODE", 0));
}

void ZelvPresetXml::applyPresetEffects (const juce::XmlElement& preset)
{
    const auto version = presetVersion (preset);

    // Unlike a full load, nothing is reset first. Voices are passed on too, so the engine's reader
    // has to tell effect elements from the rest.
    for (auto* child : preset.getChildIterator())
        engine.readEffectsXml (*child, version);

    readGainAndValve (preset);
}

void ZelvPresetXml::readGainAndValve (const juce::XmlElement& preset)
{
    // Missing attributes do not keep the current settings: they give gain 1.0, valve off and valve
    // volume 1.0.
    setSnappedSilently (gain, ZelvXmlReader::getFiniteDouble (preset, "GAIN", 1.0));
    setBoolWithoutOwner (valveOn, preset.getBoolAttribute ("VALVEON", false));
    setSnappedSilently (valveVolume, ZelvXmlReader::getFiniteDouble (preset, "VALVEVOLUME", 1.0));
}

juce::String ZelvPresetXml::imageForChanter (const juce::String& chanterName)
{
    juce::String image = "ghb.png";

    // In this order; a later match replaces an earlier one.
    const std::pair<const char*, const char*> rules[] = { { "uil", "uilleanpipe.png" },
                                                          { "gaita", "gaita.png" },
                                                          { "biniou", "biniou_koz.png" },
                                                          { "musette", "cornemuse_centre.png" } };

    // A name holding both "gaita" and "musette" ends with cornemuse_centre.png, and one matching
    // no rule keeps ghb.png.
    for (const auto& [part, picture] : rules)
        if (chanterName.containsIgnoreCase (part))
            image = picture;

    return image;
}

void ZelvPresetXml::setSnappedSilently (ZelvDoubleParameter* parameter, double value)
{
    parameter->setSnappedValue (value, true, false);
}

void ZelvPresetXml::setBoolWithoutOwner (ZelvBoolParameter* parameter, bool value)
{
    // The second voice switch and the modified flag pass false as the first flag, so they are set
    // directly and not through this helper.
    parameter->setBoolValue (value, true, false);
}
