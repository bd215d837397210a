/*
 * Checks the full set of parameters that one plugin instance creates, against a catalogue written
 * out as text. The fixture builds a new registry with a shared notation for each test, so the
 * starting values are untouched when a test begins. One test compares the registry with the
 * catalogue row by row, another reads starting values as the display text the user sees, and the
 * last confirms that new parameters have no owner and are not shown to the host. A change to a
 * parameter's id, range, default or position therefore has to be made in the catalogue too.
 */
#include "params/ZelvInstanceParameterManager.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "CatalogueRows.h"
#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Every parameter of one instance, in creation order (the row format is in CatalogueRows.h).
const char* const instanceCatalogue = R"(
VOLUME|D|_general|_volume|0|1|0.001|1|dB|1|dB|10
GAIN|D|_general|_gain|0|10|0.01|1|dB|1|dB|10
CPU|D|_general|_cpu|0|100|1|0|%|0|-|1
AUTOMATION_ON|B|_general|_automation_on|off
BALANCE|D|_drones|_balance|0.1|10|0.01|1|dB|1|dB|10
DRONE_ON_GEN|B|_drones|_drone_on|off
DRONE_ON|B|_drones|_drone_on_long|off
DRONE_ON_SHORT|B|_drones|_drone_on_short|off
DRONE_ON_PENDING|B|_drones|_drone_on_pending|off
FINETUNING|D|_tone_grp|_fine|0|2|0.01|1||2|-|100
LA3_FREQUENCY|D|_tone_grp|_la3_frequency|410|470|0.01|440|Hz|2|-|100
TONE|D|_tone_grp|_tone|-12|12|1|0|_1/2_tone|0|-|2
TEMPERED|B|_tone_grp|_tempered|off
OVERRIDE|B|_tone_grp|_override|off
LA440|B|_tone_grp|_la_440|off
LA3|N|_tone_grp|_la3|69
FONDAMENTAL|N|_tone_grp|_fondamental|70
FOND_TUNING|D|_tone_grp|_fond_tuning|1|3000|0.01|440|Hz|2|-|100
INSTBB3CORRESPONDANCE|N|_tone_grp|_instbb3Correspondance|70
PITCHBEND|D|_chanter|_pitchbend|0|2|0.000001|1||6|-|100
PITCHBEND_EMPHASIZER|D|_chanter|_pitchbend_emphasizer|-100|400|1|0|%|1|-|30
PITCHBENDUP|D|_chanter|_pitch_up|0|1|0.000001|0||6|-|100
PITCHBENDDOWN|D|_chanter|_pitch_down|0|1|0.000001|0||6|-|100
CHANTER_ATTACK|D|_chanter|_cht_attack|3|50|0.1|4.6|ms|1|-|10
CHANTER_RELEASE|D|_chanter|_cht_release|3|1000|0.1|4.6|ms|1|-|10
CHT_MUTE|B|_chanter|_cht_mute|off
CURRENT_NOTE|N|_chanter|_current_note|-1
NEXT_NOTE|N|_chanter|_next_note|-1
PRESET_NAME|S|_preset|_preset|preset courant
PRESET_IMAGE|S|_preset|_image|ghb.png
PRESET_FOLDER|S|_preset|_folder|folder courant
PRESET_MODIFIED|B|_preset|_preset_modified|off
PRESET_FACTORY|B|_preset|_preset_factory|off
PRESET_USER|B|_preset|_preset_user|off
PRESET_LIST|E|_preset|_preset_list|chooser
PRESET_LIST_PLUG|E|_preset|_preset_list_plug|chooser
PRESET_PC_LEARN|B|_preset|_preset_learn|off
PRESET_PC_TOGGLE|B|_preset|_preset_toggle|off
PRESET_PC_VALUE|D|_preset|_preset_pc_value|-1|127|1|-1||0|-|1
PRESET_FOLDER_CHOOSER_LIST|E|_preset|_preset_folder_chooser_list|chooser
PRESET_CHOOSER_LIST|E|_preset|_preset_chooser_list|chooser
EQ_DRO_ON|B|_eq_dro|_eq_dro_on|off
EQ_DRO_BASS|D|_eq_dro|_eq_dro_bass|0.1|2|0.01|1|%|2|x100-100|10
EQ_DRO_MID|D|_eq_dro|_eq_dro_mid|0.1|2|0.01|1|%|2|x100-100|10
EQ_DRO_TREB|D|_eq_dro|_eq_dro_treb|0.1|2|0.01|1|%|2|x100-100|10
EQ_CHT_ON|B|_eq_cht|_eq_cht_on|off
EQ_CHT_BASS|D|_eq_cht|_eq_cht_bass|0.1|2|0.01|1|%|2|x100-100|10
EQ_CHT_MID|D|_eq_cht|_eq_cht_mid|0.1|2|0.01|1|%|2|x100-100|10
EQ_CHT_TREB|D|_eq_cht|_eq_cht_treb|0.1|2|0.01|1|%|2|x100-100|10
REV_DRO_ON|B|_rev_dro|_rev_dro_on|off
REV_DRO_QTY|D|_rev_dro|_rev_dro_qty|0|1|0.01|0.85|%|2|x100|10
REV_DRO_WIDTH|D|_rev_dro|_rev_dro_width|0|2.5|0.01|1.9|%|2|x40|10
REV_DRO_SIZE|D|_rev_dro|_rev_dro_size|0|1|0.01|0.7|%|2|x100|10
REV_DRO_LIST|E|_rev_cht|_rev_cht_list|popup
REV_CHT_ON|B|_rev_cht|_rev_cht_on|off
REV_CHT_QTY|D|_rev_cht|_rev_cht_qty|0|1|0.01|0.85|%|2|x100|10
REV_CHT_WIDTH|D|_rev_cht|_rev_cht_width|0|2.5|0.01|1.9|%|2|x40|10
REV_CHT_SIZE|D|_rev_cht|_rev_cht_size|0|1|0.01|0.7|%|2|x100|10
REV_CHT_LIST|E|_rev_cht|_rev_cht_list|popup
HUMANIZE_ON|B|_humanize|_humanize_on|off
HUMANIZE_RATE|D|_humanize|_humanize_rate|0|100|0.1|0|%|1|-|10
HUMANIZE_TONE|D|_humanize|_humanize_tone|0|100|0.1|0|%|1|-|10
HUMANIZE_VOLUME|D|_humanize|_humanize_volume|0|100|0.1|0|%|1|-|10
HUMANIZE_LIST|E|_humanize|_humanize_list|popup
VALVE_ON|B|_valve|_valve_on|off
VALVE_VOLUME|D|_valve|_valve_volume|0|1|0.01|0|dB|2|dB|10
SPREAD_ON|B|_spreader|_spread_on|off
SPREAD_VOLUME|D|_spreader|_spread_volume|1|1.6|0.01|1.3|%|2|-|10
CHANTER_LIST|E|_chanter|_chanter_list|chooser
CHANTER_SIDE|D|_chanter|_chanter_side|-100|100|0.1|0|%|1|-|10
CHANTER_NOTE|NE|_chanter|_chanter_note
CHANTER_GAIN|D|_chanter|_chanter_gain|0|1|0.01|1|%|2|x100|10
CHANTER_TUNING|D|_chanter|_chanter_tuning|430|470|0.01|440|Hz|2|-|100
CHANTER_TUNING_CENT|S|_chanter|_chanter_tuning_cent|A3 +0 ct
CHANTER_SAMPLE|E|_chanter|_chanter_sample|chooser
CHANTER_SECOND_NOTE|NE|_second_voice|_chanter_second_note
CHANTER_SECOND_DETUNE|D|_second_voice|_chanter_second_detune|-12|12|1|0|_1/2_tone|0|-|2
CHANTER_SECOND_MUTE|B|_second_voice|_chanter_second_mute|off
CHANTER_SECOND_HARMONY|E|_second_voice|_chanter_second_harmony|chooser
CHANTER_SECOND_ACTIVE|B|_second_voice|_chanter_second_active|off
CHANTER_SECOND_PRESENCE|D|_second_voice|_chanter_second_presence|0.1|3|0.01|0.316228|dB|1|dB|10
DRONE_ON_DR_1|B|_drone_1|_drone_on|off
DRONE_PAN_1|D|_drone_1|_drone_pan|-1|1|0.01|0|%|2|x100|10
DRONE_DETUNE_1|D|_drone_1|_drone_detune|-12|12|1|0|_1/2_tone|0|-|2
DRONE_NOTE_1|N|_drone_1|_drone_note|69
DRONE_GAIN_1|D|_drone_1|_drone_gain|0|1|0.01|1|%|2|x100|10
DRONE_TUNING_1|D|_drone_1|_drone_tuning|430|470|0.01|440|Hz|2|-|100
DRONE_TUNING_CENT_1|S|_drone_1|_drone_tuning|A3 +0 ct
DRONE_SAMPLE_1|E|_drone_1|_drone_sample|chooser
DRONE_ON_DR_2|B|_drone_2|_drone_on|off
DRONE_PAN_2|D|_drone_2|_drone_pan|-1|1|0.01|0|%|2|x100|10
DRONE_DETUNE_2|D|_drone_2|_drone_detune|-12|12|1|0|_1/2_tone|0|-|2
DRONE_NOTE_2|N|_drone_2|_drone_note|69
DRONE_GAIN_2|D|_drone_2|_drone_gain|0|1|0.01|1|%|2|x100|10
DRONE_TUNING_2|D|_drone_2|_drone_tuning|430|470|0.01|440|Hz|2|-|100
DRONE_TUNING_CENT_2|S|_drone_2|_drone_tuning|A3 +0 ct
DRONE_SAMPLE_2|E|_drone_2|_drone_sample|chooser
DRONE_ON_DR_3|B|_drone_3|_drone_on|off
DRONE_PAN_3|D|_drone_3|_drone_pan|-1|1|0.01|0|%|2|x100|10
DRONE_DETUNE_3|D|_drone_3|_drone_detune|-12|12|1|0|_1/2_tone|0|-|2
DRONE_NOTE_3|N|_drone_3|_drone_note|69
DRONE_GAIN_3|D|_drone_3|_drone_gain|0|1|0.01|1|%|2|x100|10
DRONE_TUNING_3|D|_drone_3|_drone_tuning|430|470|0.01|440|Hz|2|-|100
DRONE_TUNING_CENT_3|S|_drone_3|_drone_tuning|A3 +0 ct
DRONE_SAMPLE_3|E|_drone_3|_drone_sample|chooser
LEVEL_LEFT|D|_general|_level_left|0|7|1|0|%|0|-|1
LEVEL_RIGHT|D|_general|_level_right|0|7|1|0|%|0|-|1
// the current MIDI chanter configuration
@midi
// after it
MIDI_CHANTER_TYPE_CURRENT|E|_midi|_midi_control_type_current|chooser
MIDI_CHANTER_ACTIVITY|D|_midi|_midi_control_activity|0|4|1|0||0|-|1
MIDI_KEYBOARD_ACTIVITY|D|_midi|_midi_control_activity|0|4|1|0||0|-|1
MIDI_CONTROL_ACTIVITY|D|_midi|_midi_control_activity|0|4|1|0||0|-|1
MIDI_LAST_INPUT|S|_midi|_midi_input|
MIDI_CONSOLE_ACTIVE|B|_midi|_midi_console_active|off
MIDI_GLISSANDO|B|_chanter|_midi_glissando|off
MIDI_LAST_IMPORT_EXPORT|S|_midi|_midi_last_import_export|
MIDI_LAST_EVENT|S|_midi|_midi_last_event|
DELAY_ON|B|_delay|_delay_on|off
DELAY_FEEDBACK|B|_delay|_delay_feedback|on
DELAY_MIX|D|_delay|_delay_mix|0|100|0.1|50|%|1|-|10
DELAY_TIME|D|_delay|_delay_time|0|2|0.001|1|s|3|-|10
DELAY_TEMPO|D|_delay|_delay_tempo|1|360|1|60|bpm|0|-|10
DELAY_LIST|E|_delay|_delay_list|popup
DELAY_SYNC_LIST|E|_delay|_delay_sync_list|popup
FLANGER_ON|B|_flanger|_flanger_on|off
FLANGER_MIX|D|_flanger|_flanger_mix|0|100|0.1|50|%|1|-|10
FLANGER_DELAY|D|_flanger|_flanger_delay|0.01|3|0.01|1|ms|2|-|10
FLANGER_FREQ|D|_flanger|_flanger_freq|0.01|1|0.01|0.1|Hz|2|-|10
FLANGER_REGEN|D|_flanger|_flanger_regen|0|100|0.1|10|%|1|-|10
FLANGER_LIST|E|_flanger_cht|_flanger_list|popup
VIBRATO_ON|B|_vibrato|_vibrato_on|off
VIBRATO_DELAY|D|_vibrato|_vibrato_delay|0|3|0.01|1|ms|2|-|10
VIBRATO_FREQ|D|_vibrato|_vibrato_freq|0|12|0.01|1|Hz|2|-|10
VIBRATO_REGEN|D|_vibrato|_vibrato_regen|0|100|0.1|10|%|1|-|10
VIBRATO_SHAPE|E|_vibrato|_vibrato_shape|chooser
VIBRATO_LIST|E|_vibrato|_vibrato_list|popup
PLAYER_LAST_FILE_NAME|S|_player|_player_last_file_name|
PLAYER_TITLE|S|_player|_player_title|
PLAYER_TYPE|S|_player|_player_type|
PLAYER_COMMENT_VERSION|D|_player|_player_comment_version|0|100000|1|0||1|-|1
PLAYER_ISRECORDING|B|_recorder|_player_isrecording|off
PLAYER_ISPLAYING|B|_player|_player_isplaying|off
PLAYER_REWIND|B|_player|_player_rewind|off
PLAYER_DURATION|D|_player|_player_duration|0|3600|0.1|0|sec|1|-|1
PLAYER_DURATION_MIN|S|_player|_player_duration_min|
PLAYER_POSITION|D|_player|_player_position|0|3600|0.00001|0||1|-|3
PLAYER_POSITION_SEC|D|_player|_player_position_sec|0|3600|0.00001|0|sec|1|-|3
PLAYER_POSITION_MIN|S|_player|_player_position_min|
PLAYER_FILE_LIST|E|_player|_player_file_list|chooser
AUDIO_RECORDER_ISRECORDING|B|_recorder|_recorder_isrecording|off
AUDIO_RECORDER_AUTO_STOP|B|_recorder|_recorder_auto_stop|off
MIDI_CHANTER_MODE|E|_midi_chanter|_midi_chanter_mode|chooser
MIDI_CHANTER_PITCHBEND|B|_midi_chanter|_midi_chanter_pitchbend|on
MIDI_CHANTER_ALTERATION|B|_chanter|_midi_chanter_alteration|on
MIDI_CHANTER_NOTE|NE|_midi_chanter|_midi_chanter_note
MIDI_CHANTER_DETUNE|D|_midi_chanter|_midi_chanter_detune|-12|12|1|0|_1/2_tone|0|-|2
MIDI_CHANTER_IN_NOTE|NE|_midi_chanter|_midi_chanter_in_note
MIDI_CHANTER_OUT_NOTE|NE|_midi_chanter|_midi_chanter_out_note
MIDI_CURRENT_BB3_EQUIV|N|_midi|_midi_current_bb3_equiv|69
MIDI_CURRENT_MIDI_CONFIGURATION|E|_midi_chanter|_midi_current_midi_configuration|chooser
MIDI_CONTROLER_DEFAULT_TYPE|E|_midi|_midi_controler_default_type|chooser
DRONE_AUTO_ON_OFF|B|_drone|_drone_auto_on_off|off
MIDI_CHANTER_LEARN|B|_midi|_midi_chanter_learn|off
MIDI_CHANTER_LEARN_TIMER|S|_midi|_midi_control_learn_timer|
DUMMY|D|_general|_volume|0|1|0.001|1|dB|1|dB|10
MOVE_FILE|B|_divers|_move_preset_to_folder|off
UNUSED1|B|_unused|_unused|on
UNUSED2|B|_unused|_unused|on
UNUSED3|B|_unused|_unused|on
ADDITIONAL_INSTRUMENTS|E|_ipad|_additional_instruments|chooser
ADDITIONAL_INSTRUMENT_STATUS|S|_ipad|_additional_instrument_status|_not_loaded
)";

// GoogleTest creates this fixture anew for each test, so the change one test makes to BALANCE
// cannot reach another.
class ZelvInstanceParameterManagerTest : public ::testing::Test
{
protected:
    // Must stay above registry: members are initialised in the order they are declared, and the
    // registry's initialiser reads shared.notation. Destruction runs the other way round, so the
    // notation outlives the registry that was given it.
    zelvtest::SharedNotation shared;
    ZelvInstanceParameterManager registry { nullptr, shared.notation };
};

// Ids identify the parameters, while name keys may repeat: DRONE_TUNING_1 and DRONE_TUNING_CENT_1
// share _drone_tuning, and DUMMY shares _volume with VOLUME. Because the order of the rows is part
// of the test, a new parameter needs its row at the place where it is created, not at the end.
TEST_F (ZelvInstanceParameterManagerTest, HoldsEveryParameterOnceInCreationOrderAsTheCatalogueGivesIt)
{
    // The catalogue is a raw string, so its lines starting with // and the @midi line are part of
    // the text handed over here, not comments to the compiler. The rows of the MIDI chanter
    // configuration belong where @midi stands.
    zelvtest::expectRegistryHolds (registry, instanceCatalogue);
}

// Covers the path from stored value to shown text: conversion, number of decimals and unit. The
// second half checks the way back, from a display value to a stored one.
TEST_F (ZelvInstanceParameterManagerTest, StartingValuesReadAsTheInstrumentShowsThem)
{
    // Texts follow from the catalogue rows. CHANTER_SECOND_PRESENCE stores 0.316228, and 20 *
    // log10 of that is -10.0 dB. REV_DRO_WIDTH stores 1.9, which x40 turns into 76.00 %.
    // EQ_DRO_BASS stores 1, which x100-100 turns into 0.00 %. VALVE_VOLUME stores 0, which has no
    // logarithm, so the floor of -40.00 dB is shown. A note of -1 reads "-", 69 reads "A3" and 70
    // reads "Bb3". PRESET_LIST has no text because nothing is selected in it yet.
    const std::pair<const char*, const char*> texts[] = {
        { "VOLUME", "0.0 dB" },        { "GAIN", "0.0 dB" },           { "BALANCE", "0.0 dB" },
        { "LA3_FREQUENCY", "440.00 Hz" }, { "LA3", "A3" },              { "FONDAMENTAL", "Bb3" },
        { "CURRENT_NOTE", "-" },       { "NEXT_NOTE", "-" },            { "EQ_DRO_BASS", "0.00 %" },
        { "REV_DRO_WIDTH", "76.00 %" }, { "VALVE_VOLUME", "-40.00 dB" }, { "CHANTER_SECOND_PRESENCE", "-10.0 dB" },
        { "DRONE_NOTE_2", "A3" },      { "DRONE_TUNING_CENT_3", "A3 +0 ct" }, { "DELAY_TIME", "1.000 s" },
        { "DELAY_TEMPO", "60 bpm" },   { "FLANGER_FREQ", "0.10 Hz" },   { "DUMMY", "0.0 dB" },
        { "PRESET_NAME", "preset courant" }, { "ADDITIONAL_INSTRUMENT_STATUS", "_not_loaded" },
        { "LEVEL_LEFT", "0 %" },       { "PRESET_LIST", "" },
    };

    for (const auto& [id, text] : texts)
    {
        // Looked up by id, since several parameters share a name.
        auto* p = registry.findParameter (id);
        // Stops the whole test when an id is unknown, because the next line uses the pointer; a
        // wrong text only marks a failure and the loop goes on.
        ASSERT_NE (p, nullptr) << id;
        EXPECT_EQ (p->getValueText(), text) << id;
    }

    auto* balance = registry.getDoubleParameter ("BALANCE");
    // The stored minimum is 0.1, and 20 * log10(0.1) is -20 dB. The tolerance allows for rounding
    // in the logarithm.
    EXPECT_NEAR (balance->getDisplayMinimum(), -20.0, 1e-9);  // the floor (-40 dB) lies below its minimum
    // -30 dB would be 10^(-30/20), about 0.032, which is below the minimum of 0.1, so the stored
    // value stops at that minimum.
    balance->setDisplayValue (-30, false);
    // An exact comparison works because the result is the limit itself and not a converted number.
    EXPECT_EQ (balance->getDoubleValue(), 0.1);

    // DUMMY has the same row as VOLUME apart from its id, so the name and the display range have
    // to agree.
    auto* dummy = registry.getDoubleParameter ("DUMMY");
    auto* volume = registry.getDoubleParameter ("VOLUME");
    // 64 is the greatest length asked for, the same for both, so any shortening would affect them
    // alike.
    EXPECT_EQ (dummy->getName (64), volume->getName (64));
    EXPECT_EQ (dummy->getDisplayMinimum(), volume->getDisplayMinimum());
}

// Describes a parameter as it leaves the constructor: no owner, visible, enabled, and not offered
// to the host. Code that relies on an owner or on host visibility has to set these up after the
// registry is built.
TEST_F (ZelvInstanceParameterManagerTest, NothingIsBoundAtCreation)
{
    // Goes by index rather than by catalogue row, so the parameters of the MIDI chanter
    // configuration are covered as well. How many there should be is left to the catalogue test.
    for (int i = 0; i < registry.getNumParameters(); ++i)
    {
        auto* p = registry.getParameter (i);
        // The id is added to the message because the loop would otherwise not tell which parameter
        // failed.
        EXPECT_EQ (p->getOwner(), nullptr) << p->getId();
        EXPECT_FALSE (p->isHidden()) << p->getId();
        EXPECT_TRUE (p->isEnabled()) << p->getId();
        // Separate from isHidden(): a new parameter is not hidden, yet it is not visible to the
        // host either.
        EXPECT_FALSE (p->isHostVisible()) << p->getId();
    }
}
}
