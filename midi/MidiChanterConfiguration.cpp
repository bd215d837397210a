/*
 * Ties one set of registry parameters together as a MIDI chanter configuration and moves it to and
 * from XML. The constructor looks the parameters up by id plus suffix, names their owner and fills
 * choice lists; readXml and writeXml load and save the set. copyFrom links this set to a stored
 * configuration and remembers it as source, which revert and setForcedFundamental use later.
 * forcedFundamental is a plain number beside the linked parameters, so the code carries it along
 * by hand. Values set while building or loading are set silently, so the owner is not told.
 */
#include "midi/MidiChanterConfiguration.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include <cmath>

namespace
{
template <typename ParameterType>
ParameterType* bind (ParameterType* parameter, ZelvParameterOwner* owner)
{
    jassert (parameter != nullptr);  // the registry lacks this configuration's parameters

    if (parameter != nullptr)
        parameter->setOwner (owner);

    return parameter;
}

// Value 1 is all channels and value n + 1 is channel n, up to value 16 for channel 15. The file
// stores the value minus one, so there 0 means all and 1 to 15 are the channel numbers themselves.
void addChannelItems (ZelvStringEnumParameter& channels)
{
    channels.addItem (1, "_all");

    for (int n = 1; n <= 15; ++n)
        channels.addItem (n + 1, juce::String (n));
}

// Values count up from 1 in the order of the keys. The file stores these positions, so reordering
// keys or inserting one before the end would change the meaning of saved files. The selection
// comes last because the item must be in the list first.
void addItems (ZelvStringEnumParameter& list, std::initializer_list<const char*> keys, int selected)
{
    int value = 1;

    for (const char* key : keys)
        list.addItem (value++, key);

    list.setSelectedValue (selected, true);
}

// Reals of the file go onto the parameter's step grid; what is not a number keeps the default.
void readReal (ZelvDoubleParameter& parameter, const juce::XmlElement& element, const char* name, double fallback)
{
    const double x = element.getDoubleAttribute (name, fallback);
    parameter.setSnappedValue (std::isfinite (x) ? x : fallback, true, false);
}

// An enum stored as its value minus one. A number that names no item takes the fallback's item
// (the absent value), and is noted in the corrections.
void readChoice (ZelvStringEnumParameter& parameter, const juce::XmlElement& element, const char* name, int fallback,
                 juce::StringArray* corrections)
{
    // A file number of 16 for ChanterMidiChannel asks for value 17, which the list lacks: the note
    // ChanterMidiChannel="16" is added and value 1, _all, is selected. A missing attribute reads
    // as the fallback and is not noted.
    const int number = element.getIntAttribute (name, fallback);

    if (parameter.getValues().contains (number + 1))
    {
        parameter.setSelectedValue (number + 1, true);
        return;
    }

    if (corrections != nullptr)
        corrections->add (juce::String (name) + "=" + juce::String (number).quoted());

    parameter.setSelectedValue (fallback + 1, true);
}
}

MidiChanterConfiguration::MidiChanterConfiguration (const juce::String& name, const juce::String& suffix,
                                                    ZelvParameterOwner* parameterOwner,
                                                    ZelvAbstractParameterManager* parameterRegistry)
    : idSuffix (suffix), owner (parameterOwner), registry (parameterRegistry)
{
    // The registry must not be null here, and it must already hold every parameter under its
    // suffixed id, since nothing is created. The suffix lets several configurations keep separate
    // parameters in one registry.
    auto& r = *registry;
    const auto id = [this] (const char* base) { return base + idSuffix; };

    confName = bind (r.getStringParameter (id (ZelvIds::MIDI_CONF_NAME)), owner);
    chanterOn = bind (r.getBoolParameter (id (ZelvIds::MIDI_CHANTER_ON)), owner);
    chanterType = bind (r.getStringEnumParameter (id (ZelvIds::MIDI_CHANTER_TYPE_DEFAULT)), owner);
    bb3Equivalent = bind (r.getNoteParameter (id (ZelvIds::MIDI_BB3_EQUIV)), owner);
    bb3Forced = bind (r.getBoolParameter (id (ZelvIds::MIDI_BB3_FORCED)), owner);
    chanterChannel = bind (r.getStringEnumParameter (id (ZelvIds::MIDI_CHANTER_CHANNEL)), owner);
    modeManagement = bind (r.getBoolParameter (id (ZelvIds::MIDI_CHANTER_MODE_MGT_ON)), owner);
    keyboardOn = bind (r.getBoolParameter (id (ZelvIds::MIDI_KEYBOARD_ON)), owner);
    keyboardChannel = bind (r.getStringEnumParameter (id (ZelvIds::MIDI_KEYBOARD_CHANNEL)), owner);
    keyboardDetune = bind (r.getDoubleParameter (id (ZelvIds::MIDI_KEYBOARD_DETUNE)), owner);
    velocity = bind (r.getBoolParameter (id (ZelvIds::MIDI_VELOCITY)), owner);
    holdTime = bind (r.getDoubleParameter (id (ZelvIds::MIDI_HOLDTIME)), owner);
    pitchBendRange = bind (r.getDoubleParameter (id (ZelvIds::MIDI_PITCHBEND_RANGE)), owner);
    aftertouchRange = bind (r.getDoubleParameter (id (ZelvIds::MIDI_AFTERTOUCH_RANGE)), owner);
    aftertouch = bind (r.getBoolParameter (id (ZelvIds::MIDI_AFTERTOUCH)), owner);
    aftertouchSpeed = bind (r.getStringEnumParameter (id (ZelvIds::MIDI_AFTERTOUCH_SPEED)), owner);
    droneChannel = bind (r.getStringEnumParameter (id (ZelvIds::MIDI_DRONE_CHANNEL)), owner);
    droneStartMode = bind (r.getStringEnumParameter (id (ZelvIds::MIDI_DRONE_START_MODE)), owner);
    droneNote = bind (r.getNoteParameter (id (ZelvIds::MIDI_DRONE_NOTE)), owner);
    droneStartLength = bind (r.getStringEnumParameter (id (ZelvIds::MIDI_DRONE_START_LENGTH)), owner);

    for (auto* channels : { chanterChannel, keyboardChannel, droneChannel })
        addChannelItems (*channels);

    // Value 2 is channel 1 and value 1 is _all. These are the choices of a new configuration; a
    // file lacking an attribute gets the fallback of readXml instead, which for the aftertouch
    // speed is linear while the constructor selects fast.
    chanterChannel->setSelectedValue (2, true);
    keyboardChannel->setSelectedValue (1, true);
    droneChannel->setSelectedValue (1, true);

    addItems (*droneStartMode, { "_drone_start_mode_manual", "_drone_start_mode_automatic",
                                 "_drone_start_mode_bass_drone", "_drone_start_mode_specific" }, 3);
    addItems (*droneStartLength, { "_drone_start_length_short", "_drone_start_length_long" }, 2);
    addItems (*aftertouchSpeed, { "_aftertouch_slow", "_aftertouch_linear", "_aftertouch_fast" }, 3);

    forcedFundamental = 70;
    confName->setValue (name, true);
}

// The stored configuration must get the number too: it is not a parameter, so no link carries it,
// and revert would otherwise bring the old one back.
void MidiChanterConfiguration::setForcedFundamental (int note)
{
    forcedFundamental = note;

    if (source != nullptr)
        source->forcedFundamental = note;
}

// Links each parameter to its counterpart, so the two sets stay tied after the call instead of
// being copied once. Only the address of stored is kept, so it has to outlive this use. A
// parameter added to the class needs a line here as well as in the constructor, readXml and
// writeXml.
void MidiChanterConfiguration::copyFrom (MidiChanterConfiguration& stored)
{
    source = &stored;
    forcedFundamental = stored.forcedFundamental;

    confName->linkTo (stored.confName);
    chanterOn->linkTo (stored.chanterOn);
    chanterType->linkTo (stored.chanterType);
    bb3Equivalent->linkTo (stored.bb3Equivalent);
    bb3Forced->linkTo (stored.bb3Forced);
    chanterChannel->linkTo (stored.chanterChannel);
    modeManagement->linkTo (stored.modeManagement);
    keyboardOn->linkTo (stored.keyboardOn);
    keyboardChannel->linkTo (stored.keyboardChannel);
    keyboardDetune->linkTo (stored.keyboardDetune);
    velocity->linkTo (stored.velocity);
    holdTime->linkTo (stored.holdTime);
    pitchBendRange->linkTo (stored.pitchBendRange);
    aftertouchRange->linkTo (stored.aftertouchRange);
    aftertouch->linkTo (stored.aftertouch);
    aftertouchSpeed->linkTo (stored.aftertouchSpeed);
    droneChannel->linkTo (stored.droneChannel);
    droneStartMode->linkTo (stored.droneStartMode);
    droneNote->linkTo (stored.droneNote);
    droneStartLength->linkTo (stored.droneStartLength);

    // Giving the controller's own fundamental back is offered only while a learned one is forced.
    bb3Forced->setEnabled (bb3Forced->getBoolValue());
}

void MidiChanterConfiguration::revert()
{
    if (source != nullptr)
        copyFrom (*source);
}

void MidiChanterConfiguration::readXml (const juce::XmlElement& e, bool legacyDroneFlag, juce::StringArray* corrections)
{
    confName->setValue (e.getStringAttribute ("name", "DEFAULT CONFIG"), true);
    keyboardDetune->setSnappedValue (e.getIntAttribute ("transpose", 0), true, false);

    // A channel the list does not offer (16 and above) takes "_all": a wrong number must not
    // switch the chanter off without a word.
    readChoice (*chanterChannel, e, "ChanterMidiChannel", 0, corrections);
    // Back to the file's numbering, for use as the keyboard's fallback: with chanter number 3 and
    // no keyboard attribute, the keyboard also gets channel 3. The chanter must therefore be read
    // first.
    const int chanterNumber = chanterChannel->getSelectedValue() - 1;
    chanterOn->setBoolValue (e.getBoolAttribute ("ChanterMidiON", true), true, false);
    readChoice (*keyboardChannel, e, "KeyboardMidiChannel", chanterNumber, corrections);
    keyboardOn->setBoolValue (e.getBoolAttribute ("KeyboardMidiON", true), true, false);

    if (e.hasAttribute ("controlerType"))
    {
        // Stored as the value itself, without the minus one of the other choices. An unknown value
        // leaves the selection at -1, so the one from before is put back. An absent attribute
        // leaves it untouched.
        const int before = chanterType->getSelectedValue();
        chanterType->setSelectedValue (e.getIntAttribute ("controlerType"), true);

        if (chanterType->getSelectedValue() == -1)
            chanterType->setSelectedValue (before, true);
    }

    // Older files kept the learned fundamental alone, in "chanterFondamental".
    const bool legacyFundamental = e.hasAttribute ("chanterFondamental");
    // The old attribute wins when present and also means forced, as it has no flag of its own.
    // writeXml writes only the newer pair, so saving converts such a file.
    forcedFundamental = legacyFundamental ? e.getIntAttribute ("chanterFondamental")
                                          : e.getIntAttribute ("chanterFondamentalForced", 70);
    const bool forced = legacyFundamental || e.getBoolAttribute ("chanterFondamentalIsForced", false);
    bb3Equivalent->setNote (forcedFundamental, true);
    bb3Forced->setBoolValue (forced, true, false);
    bb3Forced->setEnabled (forced);

    modeManagement->setBoolValue (e.getBoolAttribute ("ChanterModeMgtOn", true), true, false);
    velocity->setBoolValue (e.getBoolAttribute ("Velocity", false), true, false);
    readReal (*holdTime, e, "Holdtime", 0.1);
    readReal (*pitchBendRange, e, "PitchbendRange", 1.0);
    aftertouch->setBoolValue (e.getBoolAttribute ("AftertouchActive", false), true, false);
    readReal (*aftertouchRange, e, "AftertouchRange", 0.2);
    readChoice (*aftertouchSpeed, e, "AftertouchSpeed", 1, corrections);

    // Without a start mode, or with -1, the old flag decides: true gives 1 and so value 2,
    // automatic; false gives 0 and value 1, manual. The same mode is the fallback for a number the
    // list lacks.
    const int legacyStartMode = legacyDroneFlag ? 1 : 0;

    if (e.getIntAttribute ("DroneMidiStartMode", -1) == -1)
        droneStartMode->setSelectedValue (legacyStartMode + 1, true);
    else
        readChoice (*droneStartMode, e, "DroneMidiStartMode", legacyStartMode, corrections);

    readChoice (*droneChannel, e, "DroneMidiChannel", 0, corrections);
    droneNote->setNote (e.getIntAttribute ("DroneMidiNote", 46), true);
    readChoice (*droneStartLength, e, "DroneMidiStartLength", 0, corrections);
}

// The names must match those readXml asks for, or the setting falls back to its default on
// loading.
void MidiChanterConfiguration::writeXml (juce::XmlElement& e) const
{
    const auto flag = [] (bool on) { return on ? 1 : 0; };

    e.setAttribute ("name", confName->getText());
    e.setAttribute ("chanterFondamentalForced", bb3Equivalent->getNote());
    e.setAttribute ("transpose", keyboardDetune->getDoubleValue());
    // Undoes the shift of readChoice: value 4, channel 3, is written as 3.
    e.setAttribute ("ChanterMidiChannel", chanterChannel->getSelectedValue() - 1);
    e.setAttribute ("ChanterMidiON", flag (chanterOn->getBoolValue()));
    e.setAttribute ("KeyboardMidiChannel", keyboardChannel->getSelectedValue() - 1);
    e.setAttribute ("KeyboardMidiON", flag (keyboardOn->getBoolValue()));
    e.setAttribute ("controlerType", chanterType->getSelectedValue());
    e.setAttribute ("chanterFondamentalIsForced", flag (bb3Forced->getBoolValue()));
    e.setAttribute ("ChanterModeMgtOn", flag (modeManagement->getBoolValue()));
    e.setAttribute ("Velocity", flag (velocity->getBoolValue()));
    e.setAttribute ("Holdtime", holdTime->getDoubleValue());
    e.setAttribute ("PitchbendRange", pitchBendRange->getDoubleValue());
    e.setAttribute ("AftertouchActive", flag (aftertouch->getBoolValue()));
    e.setAttribute ("AftertouchRange", aftertouchRange->getDoubleValue());
    e.setAttribute ("AftertouchSpeed", aftertouchSpeed->getSelectedValue() - 1);
    e.setAttribute ("DroneMidiStartMode", droneStartMode->getSelectedValue() - 1);
    e.setAttribute ("DroneMidiChannel", droneChannel->getSelectedValue() - 1);
    e.setAttribute ("DroneMidiNote", droneNote->getNote());
    e.setAttribute ("DroneMidiStartLength", droneStartLength->getSelectedValue() - 1);
}
