/*
 * Creates the parameters of one instance at construction, as three tables of create calls with the
 * MIDI descriptions added before the last. A numeric row gives the id, group, caption, minimum,
 * maximum, step, default, decimals, drag divisor and unit, optionally followed by the decibel
 * flag, scale and offset. The group comes before the caption here, the reverse of the
 * ZelvDoubleParameter constructor. Ranges, steps and defaults are in stored units, which the
 * display mapping may turn into quite different numbers, so a change to a row has to be worked out
 * in both.
 */
#include "params/ZelvInstanceParameterManager.h"

#include "midi/MidiParameterDescriptions.h"
#include "params/ZelvParameterIds.h"

namespace
{
// Names for the bare boolean arguments in the tables: the first two choose the popup kind of a
// list, the third the decibel display, the last two the start value of a switch.
constexpr bool standardPopup = true;
constexpr bool chooserPanel = false;
constexpr bool decibels = true;
constexpr bool on = true;
constexpr bool off = false;
}

ZelvInstanceParameterManager::ZelvInstanceParameterManager (Translation* translationService,
                                                            NotationManager* notationService)
    : ZelvAbstractParameterManager (translationService, notationService)
{
    addGeneralAndPresetParameters();
    addEffectAndVoiceParameters();
    // At this point the parameters of the two calls above exist and those of the call below do
    // not, so anything this step looks up in the manager has to come from the first two tables.
    addMidiParameterDescriptions ({}, *this, translationService, notationService);
    addMidiPlayerAndOtherParameters();
}

// ZelvHostState looks up VOLUME, LA3_FREQUENCY, TEMPERED, OVERRIDE, LA440, FONDAMENTAL,
// PRESET_NAME and PRESET_MODIFIED by id and kind. Changing one of these from a switch to a number,
// for example, means changing that class too.
void ZelvInstanceParameterManager::addGeneralAndPresetParameters()
{
    using namespace ZelvIds;

    // In decibel rows the step also sets the floor: 20·log10(0.001) = -60 dB here, but
    // 20·log10(0.01) = -40 dB for GAIN, whose top factor of 10 is +20 dB. Making a step finer
    // therefore also lowers the bottom of the display.
    createDouble (VOLUME, "_general", "_volume", 0, 1, 0.001, 1, 1, 10, "dB", decibels);
    createDouble (GAIN, "_general", "_gain", 0, 10, 0.01, 1, 1, 10, "dB", decibels);
    createDouble (CPU, "_general", "_cpu", 0, 100, 1, 0, 0, 1, "%");
    createBool (AUTOMATION_ON, "_general", "_automation_on", off);
    // The range is symmetric in decibels, not in the factor: 0.1 is -20 dB, 10 is +20 dB and the
    // default of 1 is 0 dB.
    createDouble (BALANCE, "_drones", "_balance", 0.1, 10, 0.01, 1, 1, 10, "dB", decibels);
    createBool (DRONE_ON_GEN, "_drones", "_drone_on", off);
    createBool (DRONE_ON, "_drones", "_drone_on_long", off);
    createBool (DRONE_ON_SHORT, "_drones", "_drone_on_short", off);
    createBool (DRONE_ON_PENDING, "_drones", "_drone_on_pending", off);

    createDouble (FINETUNING, "_tone_grp", "_fine", 0, 2, 0.01, 1, 2, 100, "");
    // These limits also bound a restored state: a stored A3 of 480 ends up as 470. The grid has 60
    // / 0.01 = 6000 intervals.
    createDouble (LA3_FREQUENCY, "_tone_grp", "_la3_frequency", 410, 470, 0.01, 440, 2, 100, "Hz");
    createDouble (TONE, "_tone_grp", "_tone", -12, 12, 1, 0, 0, 2, "_1/2_tone");
    createBool (TEMPERED, "_tone_grp", "_tempered", off);
    createBool (OVERRIDE, "_tone_grp", "_override", off);
    createBool (LA440, "_tone_grp", "_la_440", off);
    createNote (LA3, "_tone_grp", "_la3", 69);
    // ZelvHostState subtracts this note from 69 when it works out the tuning factor, so the
    // default of 70 contributes 2^(-1/12), about 0.944.
    createNote (FONDAMENTAL, "_tone_grp", "_fondamental", 70);
    createDouble (FOND_TUNING, "_tone_grp", "_fond_tuning", 1, 3000, 0.01, 440, 2, 100, "Hz");
    createNote (INSTBB3CORRESPONDANCE, "_tone_grp", "_instbb3Correspondance", 70);

    // Six decimals go with the step of 0.000001; with fewer, neighbouring grid values would show
    // the same text.
    createDouble (PITCHBEND, "_chanter", "_pitchbend", 0, 2, 0.000001, 1, 6, 100, "");
    createDouble (PITCHBEND_EMPHASIZER, "_chanter", "_pitchbend_emphasizer", -100, 400, 1, 0, 1, 30, "%");
    createDouble (PITCHBENDUP, "_chanter", "_pitch_up", 0, 1, 0.000001, 0, 6, 100, "");
    createDouble (PITCHBENDDOWN, "_chanter", "_pitch_down", 0, 1, 0.000001, 0, 6, 100, "");
    createDouble (CHANTER_ATTACK, "_chanter", "_cht_attack", 3, 50, 0.1, 4.6, 1, 10, "ms");
    createDouble (CHANTER_RELEASE, "_chanter", "_cht_release", 3, 1000, 0.1, 4.6, 1, 10, "ms");
    createBool (CHT_MUTE, "_chanter", "_cht_mute", off);
    // -1 lies outside the MIDI notes 0..127, so the start value cannot be mistaken for a note.
    createNote (CURRENT_NOTE, "_chanter", "_current_note", -1);
    createNote (NEXT_NOTE, "_chanter", "_next_note", -1);

    // ZelvHostState saves this text as LastPresetName, so a state taken before a preset name is
    // set carries the start text.
    createString (PRESET_NAME, "_preset", "_preset", "preset courant");
    createString (PRESET_IMAGE, "_preset", "_image", "ghb.png");
    createString (PRESET_FOLDER, "_preset", "_folder", "folder courant");
    createBool (PRESET_MODIFIED, "_preset", "_preset_modified", off);
    createBool (PRESET_FACTORY, "_preset", "_preset_factory", off);
    createBool (PRESET_USER, "_preset", "_preset_user", off);
    createStringEnum (PRESET_LIST, "_preset", "_preset_list", chooserPanel);
    createStringEnum (PRESET_LIST_PLUG, "_preset", "_preset_list_plug", chooserPanel);
    createBool (PRESET_PC_LEARN, "_preset", "_preset_learn", off);
    createBool (PRESET_PC_TOGGLE, "_preset", "_preset_toggle", off);
    // The range adds -1, the default, below the 7-bit values 0..127, which makes 129 whole values.
    createDouble (PRESET_PC_VALUE, "_preset", "_preset_pc_value", -1, 127, 1, -1, 0, 1, "");
    createStringEnum (PRESET_FOLDER_CHOOSER_LIST, "_preset", "_preset_folder_chooser_list", chooserPanel);
    createStringEnum (PRESET_CHOOSER_LIST, "_preset", "_preset_chooser_list", chooserPanel);
}

void ZelvInstanceParameterManager::addEffectAndVoiceParameters()
{
    using namespace ZelvIds;

    // Equalisers: factors 0.1..2 shown as -90..100 %.
    createBool (EQ_DRO_ON, "_eq_dro", "_eq_dro_on", off);
    // The default of 1 shows as 1 × 100 - 100 = 0 %, and one step of 0.01 as 1 %. The decibel flag
    // has to be written out as false because the scale and offset come after it.
    createDouble (EQ_DRO_BASS, "_eq_dro", "_eq_dro_bass", 0.1, 2, 0.01, 1, 2, 10, "%", false, 100, -100);
    createDouble (EQ_DRO_MID, "_eq_dro", "_eq_dro_mid", 0.1, 2, 0.01, 1, 2, 10, "%", false, 100, -100);
    createDouble (EQ_DRO_TREB, "_eq_dro", "_eq_dro_treb", 0.1, 2, 0.01, 1, 2, 10, "%", false, 100, -100);
    createBool (EQ_CHT_ON, "_eq_cht", "_eq_cht_on", off);
    createDouble (EQ_CHT_BASS, "_eq_cht", "_eq_cht_bass", 0.1, 2, 0.01, 1, 2, 10, "%", false, 100, -100);
    createDouble (EQ_CHT_MID, "_eq_cht", "_eq_cht_mid", 0.1, 2, 0.01, 1, 2, 10, "%", false, 100, -100);
    createDouble (EQ_CHT_TREB, "_eq_cht", "_eq_cht_treb", 0.1, 2, 0.01, 1, 2, 10, "%", false, 100, -100);

    // Reverbs; the drones' preset list shares the caption of the chanter's.
    createBool (REV_DRO_ON, "_rev_dro", "_rev_dro_on", off);
    createDouble (REV_DRO_QTY, "_rev_dro", "_rev_dro_qty", 0, 1, 0.01, 0.85, 2, 10, "%", false, 100);
    // A scale of 40 maps 0..2.5 onto 0..100 %, so the default of 1.9 shows as 76 %. If the maximum
    // changes, the scale must change with it to keep 100 % at the top.
    createDouble (REV_DRO_WIDTH, "_rev_dro", "_rev_dro_width", 0, 2.5, 0.01, 1.9, 2, 10, "%", false, 40);
    createDouble (REV_DRO_SIZE, "_rev_dro", "_rev_dro_size", 0, 1, 0.01, 0.7, 2, 10, "%", false, 100);
    createStringEnum (REV_DRO_LIST, "_rev_cht", "_rev_cht_list", standardPopup);
    createBool (REV_CHT_ON, "_rev_cht", "_rev_cht_on", off);
    createDouble (REV_CHT_QTY, "_rev_cht", "_rev_cht_qty", 0, 1, 0.01, 0.85, 2, 10, "%", false, 100);
    createDouble (REV_CHT_WIDTH, "_rev_cht", "_rev_cht_width", 0, 2.5, 0.01, 1.9, 2, 10, "%", false, 40);
    createDouble (REV_CHT_SIZE, "_rev_cht", "_rev_cht_size", 0, 1, 0.01, 0.7, 2, 10, "%", false, 100);
    createStringEnum (REV_CHT_LIST, "_rev_cht", "_rev_cht_list", standardPopup);

    createBool (HUMANIZE_ON, "_humanize", "_humanize_on", off);
    // No scale here: the stored value is itself the percentage, so half is 50, whereas half in
    // REV_CHT_QTY is stored as 0.5. The three amounts start at 0, so switching HUMANIZE_ON on does
    // not raise them.
    createDouble (HUMANIZE_RATE, "_humanize", "_humanize_rate", 0, 100, 0.1, 0, 1, 10, "%");
    createDouble (HUMANIZE_TONE, "_humanize", "_humanize_tone", 0, 100, 0.1, 0, 1, 10, "%");
    createDouble (HUMANIZE_VOLUME, "_humanize", "_humanize_volume", 0, 100, 0.1, 0, 1, 10, "%");
    createStringEnum (HUMANIZE_LIST, "_humanize", "_humanize_list", standardPopup);
    createBool (VALVE_ON, "_valve", "_valve_on", off);
    // The default factor of 0 has no finite logarithm; the display takes the floor of
    // 20·log10(0.01) = -40 dB for it.
    createDouble (VALVE_VOLUME, "_valve", "_valve_volume", 0, 1, 0.01, 0, 2, 10, "dB", decibels);
    createBool (SPREAD_ON, "_spreader", "_spread_on", off);
    createDouble (SPREAD_VOLUME, "_spreader", "_spread_volume", 1, 1.6, 0.01, 1.3, 2, 10, "%");

    createStringEnum (CHANTER_LIST, "_chanter", "_chanter_list", chooserPanel);
    createDouble (CHANTER_SIDE, "_chanter", "_chanter_side", -100, 100, 0.1, 0, 1, 10, "%");
    createNoteEnum (CHANTER_NOTE, "_chanter", "_chanter_note");
    createDouble (CHANTER_GAIN, "_chanter", "_chanter_gain", 0, 1, 0.01, 1, 2, 10, "%", false, 100);
    createDouble (CHANTER_TUNING, "_chanter", "_chanter_tuning", 430, 470, 0.01, 440, 2, 100, "Hz");
    // This text agrees with the 440 Hz default of CHANTER_TUNING in the row above. The two are
    // given separately, so a new default frequency needs a new text as well.
    createString (CHANTER_TUNING_CENT, "_chanter", "_chanter_tuning_cent", "A3 +0 ct");
    createStringEnum (CHANTER_SAMPLE, "_chanter", "_chanter_sample", chooserPanel);
    createNoteEnum (CHANTER_SECOND_NOTE, "_second_voice", "_chanter_second_note");
    // Whole semitones, one octave either way.
    createDouble (CHANTER_SECOND_DETUNE, "_second_voice", "_chanter_second_detune", -12, 12, 1, 0, 0, 2, "_1/2_tone");
    createBool (CHANTER_SECOND_MUTE, "_second_voice", "_chanter_second_mute", off);
    createStringEnum (CHANTER_SECOND_HARMONY, "_second_voice", "_chanter_second_harmony", chooserPanel);
    createBool (CHANTER_SECOND_ACTIVE, "_second_voice", "_chanter_second_active", off);
    // The default is 10^(-10/20) = 0.316228, that is -10 dB. The range runs from -20 dB at 0.1 to
    // about +9.5 dB at 3.
    createDouble (CHANTER_SECOND_PRESENCE, "_second_voice", "_chanter_second_presence", 0.1, 3, 0.01, 0.316228, 1, 10,
                  "dB", decibels);

    // Counts from 1 because the number goes straight into the group key, "_drone_1" to "_drone_3",
    // and into droneId. Eight parameters for each of three drones make 24; captions are shared, so
    // only id and group tell the drones apart.
    for (int drone = 1; drone <= 3; ++drone)
    {
        const auto group = "_drone_" + juce::String (drone);
        createBool (droneId (DRONE_ON_DR_, drone), group, "_drone_on", off);
        // Stored as -1..1 and shown as -100..100 %. CHANTER_SIDE shows the same range but also
        // stores -100..100, so code that handles both must not treat the two values alike.
        createDouble (droneId (DRONE_PAN_, drone), group, "_drone_pan", -1, 1, 0.01, 0, 2, 10, "%", false, 100);
        createDouble (droneId (DRONE_DETUNE_, drone), group, "_drone_detune", -12, 12, 1, 0, 0, 2, "_1/2_tone");
        createNote (droneId (DRONE_NOTE_, drone), group, "_drone_note", 69);
        createDouble (droneId (DRONE_GAIN_, drone), group, "_drone_gain", 0, 1, 0.01, 1, 2, 10, "%", false, 100);
        createDouble (droneId (DRONE_TUNING_, drone), group, "_drone_tuning", 430, 470, 0.01, 440, 2, 100, "Hz");
        createString (droneId (DRONE_TUNING_CENT_, drone), group, "_drone_tuning", "A3 +0 ct");
        createStringEnum (droneId (DRONE_SAMPLE_, drone), group, "_drone_sample", chooserPanel);
    }

    createDouble (LEVEL_LEFT, "_general", "_level_left", 0, 7, 1, 0, 0, 1, "%");
    createDouble (LEVEL_RIGHT, "_general", "_level_right", 0, 7, 1, 0, 0, 1, "%");
}

void ZelvInstanceParameterManager::addMidiPlayerAndOtherParameters()
{
    using namespace ZelvIds;

    createStringEnum (MIDI_CHANTER_TYPE_CURRENT, "_midi", "_midi_control_type_current", chooserPanel);
    // These three rows differ in their id alone; group, caption and range are the same. Each takes
    // the five whole values 0 to 4.
    createDouble (MIDI_CHANTER_ACTIVITY, "_midi", "_midi_control_activity", 0, 4, 1, 0, 0, 1, "");
    createDouble (MIDI_KEYBOARD_ACTIVITY, "_midi", "_midi_control_activity", 0, 4, 1, 0, 0, 1, "");
    createDouble (MIDI_CONTROL_ACTIVITY, "_midi", "_midi_control_activity", 0, 4, 1, 0, 0, 1, "");
    createString (MIDI_LAST_INPUT, "_midi", "_midi_input", {});
    createBool (MIDI_CONSOLE_ACTIVE, "_midi", "_midi_console_active", off);
    createBool (MIDI_GLISSANDO, "_chanter", "_midi_glissando", off);
    createString (MIDI_LAST_IMPORT_EXPORT, "_midi", "_midi_last_import_export", {});
    createString (MIDI_LAST_EVENT, "_midi", "_midi_last_event", {});

    // The delay, flanger and vibrato start switched off, but their amounts, times and rates have
    // defaults above zero, so turning one on does not require raising a value from zero first.
    createBool (DELAY_ON, "_delay", "_delay_on", off);
    createBool (DELAY_FEEDBACK, "_delay", "_delay_feedback", on);
    createDouble (DELAY_MIX, "_delay", "_delay_mix", 0, 100, 0.1, 50, 1, 10, "%");
    createDouble (DELAY_TIME, "_delay", "_delay_time", 0, 2, 0.001, 1, 3, 10, "s");
    // At the default of 60 bpm a beat lasts 60 / 60 = 1 s, the same as the default DELAY_TIME;
    // nothing in this table ties the two together. The minimum of 1 keeps a beat length of 60 /
    // bpm finite.
    createDouble (DELAY_TEMPO, "_delay", "_delay_tempo", 1, 360, 1, 60, 0, 10, "bpm");
    createStringEnum (DELAY_LIST, "_delay", "_delay_list", standardPopup);
    createStringEnum (DELAY_SYNC_LIST, "_delay", "_delay_sync_list", standardPopup);

    createBool (FLANGER_ON, "_flanger", "_flanger_on", off);
    createDouble (FLANGER_MIX, "_flanger", "_flanger_mix", 0, 100, 0.1, 50, 1, 10, "%");
    createDouble (FLANGER_DELAY, "_flanger", "_flanger_delay", 0.01, 3, 0.01, 1, 2, 10, "ms");
    // The minimum above zero keeps the period finite: 0.01 Hz is one cycle in 100 s. VIBRATO_FREQ,
    // by contrast, may be 0.
    createDouble (FLANGER_FREQ, "_flanger", "_flanger_freq", 0.01, 1, 0.01, 0.1, 2, 10, "Hz");
    createDouble (FLANGER_REGEN, "_flanger", "_flanger_regen", 0, 100, 0.1, 10, 1, 10, "%");
    createStringEnum (FLANGER_LIST, "_flanger_cht", "_flanger_list", standardPopup);

    createBool (VIBRATO_ON, "_vibrato", "_vibrato_on", off);
    createDouble (VIBRATO_DELAY, "_vibrato", "_vibrato_delay", 0, 3, 0.01, 1, 2, 10, "ms");
    createDouble (VIBRATO_FREQ, "_vibrato", "_vibrato_freq", 0, 12, 0.01, 1, 2, 10, "Hz");
    createDouble (VIBRATO_REGEN, "_vibrato", "_vibrato_regen", 0, 100, 0.1, 10, 1, 10, "%");
    createStringEnum (VIBRATO_SHAPE, "_vibrato", "_vibrato_shape", chooserPanel);
    createStringEnum (VIBRATO_LIST, "_vibrato", "_vibrato_list", standardPopup);

    createString (PLAYER_LAST_FILE_NAME, "_player", "_player_last_file_name", {});
    createString (PLAYER_TITLE, "_player", "_player_title", {});
    createString (PLAYER_TYPE, "_player", "_player_type", {});
    // A value above 100000 is clamped, and a clamped value that does not change sends no message,
    // so whoever counts upwards here has to start again before the top.
    createDouble (PLAYER_COMMENT_VERSION, "_player", "_player_comment_version", 0, 100000, 1, 0, 1, 1, "");
    createBool (PLAYER_ISRECORDING, "_recorder", "_player_isrecording", off);
    createBool (PLAYER_ISPLAYING, "_player", "_player_isplaying", off);
    createBool (PLAYER_REWIND, "_player", "_player_rewind", off);
    // The maximum is one hour; a longer duration is held at 3600 s.
    createDouble (PLAYER_DURATION, "_player", "_player_duration", 0, 3600, 0.1, 0, 1, 1, "sec");
    createString (PLAYER_DURATION_MIN, "_player", "_player_duration_min", {});
    // The step of 0.00001 makes 360,000,000 intervals, which still fits a 32-bit int. The
    // normalised float is coarser, about 0.0002 near the top of the range, so an exact position
    // has to be read with getDoubleValue.
    createDouble (PLAYER_POSITION, "_player", "_player_position", 0, 3600, 0.00001, 0, 1, 3, "");
    createDouble (PLAYER_POSITION_SEC, "_player", "_player_position_sec", 0, 3600, 0.00001, 0, 1, 3, "sec");
    createString (PLAYER_POSITION_MIN, "_player", "_player_position_min", {});
    createStringEnum (PLAYER_FILE_LIST, "_player", "_player_file_list", chooserPanel);
    createBool (AUDIO_RECORDER_ISRECORDING, "_recorder", "_recorder_isrecording", off);
    createBool (AUDIO_RECORDER_AUTO_STOP, "_recorder", "_recorder_auto_stop", off);

    createStringEnum (MIDI_CHANTER_MODE, "_midi_chanter", "_midi_chanter_mode", chooserPanel);
    createBool (MIDI_CHANTER_PITCHBEND, "_midi_chanter", "_midi_chanter_pitchbend", on);
    createBool (MIDI_CHANTER_ALTERATION, "_chanter", "_midi_chanter_alteration", on);
    createNoteEnum (MIDI_CHANTER_NOTE, "_midi_chanter", "_midi_chanter_note");
    createDouble (MIDI_CHANTER_DETUNE, "_midi_chanter", "_midi_chanter_detune", -12, 12, 1, 0, 0, 2, "_1/2_tone");
    createNoteEnum (MIDI_CHANTER_IN_NOTE, "_midi_chanter", "_midi_chanter_in_note");
    createNoteEnum (MIDI_CHANTER_OUT_NOTE, "_midi_chanter", "_midi_chanter_out_note");
    createNote (MIDI_CURRENT_BB3_EQUIV, "_midi", "_midi_current_bb3_equiv", 69);
    createStringEnum (MIDI_CURRENT_MIDI_CONFIGURATION, "_midi_chanter", "_midi_current_midi_configuration", chooserPanel);
    createStringEnum (MIDI_CONTROLER_DEFAULT_TYPE, "_midi", "_midi_controler_default_type", chooserPanel);
    createBool (DRONE_AUTO_ON_OFF, "_drone", "_drone_auto_on_off", off);
    createBool (MIDI_CHANTER_LEARN, "_midi", "_midi_chanter_learn", off);
    createString (MIDI_CHANTER_LEARN_TIMER, "_midi", "_midi_control_learn_timer", {});
    // Has the same range, caption and decibel display as VOLUME under its own id; setting one does
    // not change the other here.
    createDouble (DUMMY, "_general", "_volume", 0, 1, 0.001, 1, 1, 10, "dB", decibels);
    createBool (MOVE_FILE, "_divers", "_move_preset_to_folder", off);
    createBool (UNUSED1, "_unused", "_unused", on);
    createBool (UNUSED2, "_unused", "_unused", on);
    createBool (UNUSED3, "_unused", "_unused", on);
    createStringEnum (ADDITIONAL_INSTRUMENTS, "_ipad", "_additional_instruments", chooserPanel);
    // Before the first update a reader finds the text "_not_loaded" here, not an empty string as
    // in PLAYER_TITLE.
    createString (ADDITIONAL_INSTRUMENT_STATUS, "_ipad", "_additional_instrument_status", "_not_loaded");
}
