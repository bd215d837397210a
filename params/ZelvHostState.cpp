/*
 * Writes the preset choice and the room adjustments as a small XML document and applies such a
 * document in a fixed order: room settings, named preset, embedded modified preset, tuning
 * override. The local file and the pending snapshot both go through this same pair of methods. The
 * initialised flag is down while a document is applied, so that saveLocalAdjustments cannot write
 * a half-applied state. The deferred save is a single atomic deadline, set by scheduleSave and
 * used up by saveIfDue.
 */
#include "params/ZelvHostState.h"

#include "platform/ZelvDeliverable.h"
#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "platform/ZelvClock.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetEngine.h"
#include "params/PresetGroup.h"
#include "params/ZelvPresetList.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvPresetXml.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvOwnFiles.h"
#include "platform/ZelvXmlReader.h"

#include <cmath>

namespace
{
constexpr const char* configTag = "ZELV_CONFIG";
constexpr const char* localAdjustmentsWhat = "file of local adjustments";

void setBoolFrom (const juce::XmlElement& config, const char* attribute, ZelvBoolParameter* parameter)
{
    // Without this test a missing attribute would read as false and switch the parameter off; this
    // way it keeps its value.
    if (config.hasAttribute (attribute))
        parameter->setBoolValue (config.getBoolAttribute (attribute), false, false);
}

juce::int64 nowMilliseconds() { return ZelvClock::now().toMilliseconds(); }
}

ZelvHostState::ZelvHostState (ZelvAbstractParameterManager& registry, ZelvPresetEngine& presetEngine,
                              ZelvPresetSelection& presetSelection, juce::File folder)
    : engine (presetEngine),
      selection (presetSelection),
      userFolder (std::move (folder)),
      presetModified (registry.getBoolParameter (ZelvIds::PRESET_MODIFIED)),
      presetName (registry.getStringParameter (ZelvIds::PRESET_NAME)),
      volume (registry.getDoubleParameter (ZelvIds::VOLUME)),
      override (registry.getBoolParameter (ZelvIds::OVERRIDE)),
      la440 (registry.getBoolParameter (ZelvIds::LA440)),
      tempered (registry.getBoolParameter (ZelvIds::TEMPERED)),
      la3Frequency (registry.getDoubleParameter (ZelvIds::LA3_FREQUENCY)),
      fondamental (registry.getNoteParameter (ZelvIds::FONDAMENTAL))
{
    // The pointers are used without further tests, so the registry must already hold these ids,
    // each with the kind asked for. The assertion acts in debug builds only.
    jassert (presetModified != nullptr && presetName != nullptr && volume != nullptr && override != nullptr
             && la440 != nullptr && tempered != nullptr && la3Frequency != nullptr && fondamental != nullptr);
}

juce::File ZelvHostState::getLocalAdjustmentsFile() const
{
    // An empty folder path gives an empty File, which the save and load methods take as having
    // nowhere to keep the file.
    return userFolder.getFullPathName().isEmpty() ? juce::File() : userFolder.getChildFile (localAdjustmentsFileName);
}

std::unique_ptr<juce::XmlElement> ZelvHostState::createStateXml() const
{
    auto state = std::make_unique<juce::XmlElement> (stateTag);
    const bool modified = presetModified->getBoolValue();

    state->setAttribute ("Modified", modified ? 1 : 0);

    // The parent element takes ownership of the child, hence the release. An unmodified preset is
    // recorded by its name alone.
    if (modified)
        state->addChildElement (selection.getPresetXml().createPresetXml().release());

    auto* config = state->createNewChildElement (configTag);
    config->setAttribute ("LastPresetName", presetName->getText());
    config->setAttribute ("Volume", volume->getDoubleValue());
    config->setAttribute ("OverrideA3", override->getBoolValue() ? 1 : 0);
    config->setAttribute ("La440", la440->getBoolValue() ? 1 : 0);
    config->setAttribute ("Tempered", tempered->getBoolValue() ? 1 : 0);
    config->setAttribute ("A3", la3Frequency->getDoubleValue());

    return state;
}

bool ZelvHostState::setStateFromXml (const juce::XmlElement* state)
{
    // Read before anything changes: it is the way back both for an unlisted preset and for an
    // embedded one that cannot be read.
    const auto rememberedId = selection.getCurrentPresetId();
    initialised = false;
    bool result = false;
    const juce::XmlElement* config = nullptr;

    if (state != nullptr)
    {
        const juce::XmlElement* modifiedPreset = nullptr;

        for (auto* child : state->getChildIterator())
        {
            // The first match of each kind wins. The configuration tag is matched in any letter
            // case, the preset tag exactly.
            if (config == nullptr && child->getTagName().equalsIgnoreCase (configTag))
                config = child;

            if (modifiedPreset == nullptr && child->getTagName() == PresetGroup::presetTag)
                modifiedPreset = child;
        }

        // An embedded preset counts only when the document also says it was modified.
        if (! state->getBoolAttribute ("Modified", false))
            modifiedPreset = nullptr;

        if (config != nullptr)
        {
            // A number that is not finite counts as absent: the volume stays.
            volume->setSnappedValue (ZelvXmlReader::getFiniteDouble (*config, "Volume", volume->getDoubleValue()), false,
                                     false);

            setBoolFrom (*config, "Tempered", tempered);
            setBoolFrom (*config, "La440", la440);
            setBoolFrom (*config, "OverrideA3", override);

            const auto& list = selection.getList();
            const auto lastName = config->getStringAttribute ("LastPresetName");
            // A name, when given, decides alone: if it is not listed, the number in LastPreset is
            // not tried. With neither attribute the id is -1.
            auto id = lastName.isNotEmpty() ? list.findPresetIdByName (lastName)
                                            : config->getIntAttribute ("LastPreset", -1);

            // An id that names no listed preset leaves the current one.
            if (list.getEntry (id) == nullptr)
                id = rememberedId;
            else
                result = true;

            selection.loadPreset (id);
        }

        // The result is left as it is here: it tells whether a listed preset was named, not
        // whether the embedded one could be read.
        if (modifiedPreset != nullptr && ! selection.getPresetXml().readPresetXml (*modifiedPreset, true))
            selection.loadPreset (rememberedId);
    }

    // Outside the null test on purpose of the order: a null document still gets this step, with A3
    // at 440, and it comes after the preset loads so that the override has the last word.
    if (override->getBoolValue())
    {
        la3Frequency->setSnappedValue (config != nullptr ? ZelvXmlReader::getFiniteDouble (*config, "A3", 440.0) : 440.0, false, false);

        // A3 is read back because the parameter has clamped and snapped it. With fondamental at 70
        // and a chanter reference of 466.16 Hz, an A3 of 440 gives (440 / 466.16) / 2^(-1/12) = 1,
        // and 442 gives about 1.0045.
        const auto factor = (la3Frequency->getDoubleValue() / engine.getChanterReferenceFrequency())
                            / std::pow (2.0, (69 - fondamental->getNote()) / 12.0);
        engine.applyTuning (factor, true);
    }

    initialised = true;
    return result;
}

bool ZelvHostState::saveLocalAdjustments()
{
    if (ZelvDeliverable::isPlugin() || ! initialised)
        return false;

    const auto file = getLocalAdjustmentsFile();

    if (file == juce::File())
        return false;

    // What another program left there and this one cannot read is kept, never written over.
    if (file.existsAsFile() && file.getSize() > 0)
        if (const auto problem = problemWith (file); problem.isNotEmpty() && ! setAside (file, problem))
            return false;

    return ZelvOwnFiles::write (file, createStateXml()->toString(), localAdjustmentsWhat);
}

bool ZelvHostState::loadLocalAdjustments()
{
    if (ZelvDeliverable::isPlugin())
        return false;

    const auto file = getLocalAdjustmentsFile();

    if (file == juce::File())
        return false;

    // Tested before existsAsFile, which is false for a folder too and would end the load without a
    // word to the user.
    if (file.isDirectory())
    {
        ZelvOwnFiles::tellFolderInTheWay (file, localAdjustmentsWhat);
        return false;
    }

    if (! file.existsAsFile())
        return false;

    // An empty file holds nothing to keep.
    auto read = ZelvXmlReader::parseFile (file);

    // Dropping the document puts a wrong root element on the same path as unreadable XML: the file
    // is set aside and a null state is applied.
    if (read.document != nullptr && ! isStateDocument (*read.document))
    {
        read.document.reset();
        read.problem = "it is not a state document";
    }

    if (read.document == nullptr && file.getSize() > 0)
        setAside (file, read.problem);

    // Called even without a document, as this also raises the initialised flag that
    // saveLocalAdjustments requires.
    return setStateFromXml (read.document.get());
}

bool ZelvHostState::isStateDocument (const juce::XmlElement& document)
{
    return document.getTagName() == stateTag;
}

juce::String ZelvHostState::problemWith (const juce::File& file)
{
    const auto read = ZelvXmlReader::parseFile (file);

    if (read.document == nullptr)
        return read.problem;

    return isStateDocument (*read.document) ? juce::String() : juce::String ("it is not a state document");
}

bool ZelvHostState::setAside (const juce::File& file, const juce::String& problem)
{
    return ZelvOwnFiles::setAside (file, localAdjustmentsWhat, problem,
                                   "the volume and tuning adjustments start from the preset's.");
}

void ZelvHostState::scheduleSave()
{
    // Each call moves the deadline, so changes at 0 ms and 300 ms lead to one save, due after 800
    // ms.
    saveDeadline = nowMilliseconds() + saveDelayMilliseconds;
}

void ZelvHostState::saveIfDue()
{
    auto deadline = saveDeadline.load();

    // The exchange succeeds only if the deadline is still the one just read. If another thread has
    // moved it meanwhile, nothing is written now and the later deadline stands; -1 means no save
    // is waiting.
    if (deadline > 0 && deadline < nowMilliseconds() && saveDeadline.compare_exchange_strong (deadline, -1))
        saveLocalAdjustments();
}

void ZelvHostState::markStateChanged()
{
    pendingStateXml = createStateXml();
}

void ZelvHostState::applyPendingSnapshot()
{
    // Moving the snapshot out empties the member before the state is applied, so one snapshot is
    // applied once.
    if (auto snapshot = std::move (pendingStateXml))
        setStateFromXml (snapshot.get());
}

void ZelvHostState::markPresetModified()
{
    // From here on createStateXml embeds the whole preset as well as its name.
    presetModified->setBoolValue (true, false, false);
}
