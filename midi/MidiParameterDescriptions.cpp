/*
 * Builds one set of "_midi" parameters and hands them to the registry as newly allocated objects.
 * Five local helpers, one per parameter class, fill in what the whole set shares: the group, the
 * translation and the suffix on the id. The suffix goes on the id but not on the label, so sets
 * with different suffixes show the same label keys. The calls below run from top to bottom, and
 * their order is the order of registration.
 */
#include "midi/MidiParameterDescriptions.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

// The ids of two sets differ by the suffix alone, so two calls on one registry need different
// suffixes.
void addMidiParameterDescriptions (const juce::String& suffix, ZelvAbstractParameterManager& registry,
                                   Translation* t, NotationManager* n)
{
    using namespace ZelvIds;
    const juce::String group ("_midi");

    const auto text = [&] (const char* id, const char* label, const char* initial)
    { registry.addParameter (new ZelvStringParameter (id + suffix, label, group, t, initial)); };
    const auto flag = [&] (const char* id, const char* label, bool on)
    { registry.addParameter (new ZelvBoolParameter (id + suffix, label, group, t, on)); };
    // No items are passed here, so the parameter has no choices from this call.
    const auto choice = [&] (const char* id, const char* label, bool standardPopup)
    { registry.addParameter (new ZelvStringEnumParameter (id + suffix, label, group, t, standardPopup)); };
    const auto note = [&] (const char* id, const char* label, int initial)
    { registry.addParameter (new ZelvNoteParameter (id + suffix, label, group, t, initial, n)); };
    // The arguments run minimum, maximum, step, default; the two range limits come before the
    // step.
    const auto number = [&] (const char* id, const char* label, double minimum, double maximum, double step,
                             double defaultValue, int decimals, double drag, const char* unit)
    {
        registry.addParameter (new ZelvDoubleParameter (id + suffix, label, group, t, minimum, maximum, step,
                                                        defaultValue, decimals, drag, unit, false, 1.0, 0.0));
    };

    text (MIDI_CONF_NAME, "_midi_conf_name", "conf name");
    flag (MIDI_CHANTER_ON, "_midi_chanter_on", false);
    choice (MIDI_CHANTER_TYPE_DEFAULT, "_midi_control_type_default", false);
    note (MIDI_BB3_EQUIV, "_midi_bb3_equiv", 70);
    flag (MIDI_BB3_FORCED, "_midi_bb3_forced", false);
    choice (MIDI_CHANTER_CHANNEL, "_midi_chanter_channel", false);
    flag (MIDI_CHANTER_MODE_MGT_ON, "_midi_chanter_mode_mgt_on", false);
    choice (MIDI_KEYBOARD_CHANNEL, "_midi_keyboard_channel", false);
    // Whole half tones, up to three octaves either way; 0 leaves the pitch as it is.
    number (MIDI_KEYBOARD_DETUNE, "_midi_keyboard_detune", -36, 36, 1, 0, 0, 2, "_1/2_tone");
    flag (MIDI_KEYBOARD_ON, "_midi_keyboard_on", true);
    flag (MIDI_VELOCITY, "_midi_velocity", false);
    // The 0.005 step needs the three decimals; with two, neighbouring values would look alike.
    number (MIDI_HOLDTIME, "_midi_holdtime", 0.005, 2, 0.005, 0.1, 3, 10, "s");
    number (MIDI_PITCHBEND_RANGE, "_midi_pitchbend_range", 1, 12, 1, 1, 0, 2, "_1/2_tone");
    flag (MIDI_AFTERTOUCH, "_midi_aftertouch", false);
    number (MIDI_AFTERTOUCH_RANGE, "_midi_aftertouch_range", 0, 2, 0.05, 0.2, 2, 5, "_1/2_tone");
    choice (MIDI_AFTERTOUCH_SPEED, "_midi_aftertouch_speed", true);
    choice (MIDI_DRONE_CHANNEL, "_midi_drone_channel", false);
    choice (MIDI_DRONE_START_MODE, "_midi_drone_start_mode", true);
    note (MIDI_DRONE_NOTE, "_midi_drone_note", 70);
    choice (MIDI_DRONE_START_LENGTH, "_midi_drone_start_length", true);
}
