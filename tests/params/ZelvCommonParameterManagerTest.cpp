/*
 * These tests drive the shared settings manager from outside: they put a preferences file in a
 * temporary folder, start the manager, change parameters and then look at the parameters, the file
 * on disk or the notices shown. The manager is counted by reference, so a test that wants the file
 * read afresh has to release it before starting it again. Saving takes two routes, at once inside
 * the setter or later from the message loop, which is why some tests pump messages before they
 * look and others deliberately do not. The fixture supplies the translation and notation services
 * and replaces the version source before a manager exists.
 */
#include "params/ZelvCommonParameterManager.h"

#include "platform/ZelvAudioThread.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvMidiConfigurationWriter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvVersionSource.h"

#include "CatalogueRows.h"
#include "LoopbackHttpServer.h"
#include "ParameterTestSupport.h"
#include "RealTimeCheck.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <memory>
#include <thread>

namespace
{
// Every global setting, in creation order (the row format is in CatalogueRows.h).
const char* const globalSettings = R"(
AUDIO_DRIVER_LIST|E|_audio|_audio_driver_list|popup
AUDIO_DEVICE_LIST|E|_audio|_audio_device_list|popup
SAMPLE_RATE_LIST|E|_audio|_sample_rate_list|popup
BUFFER_SIZE_LIST|E|_audio|_buffer_size_list|chooser
MIDI_OUTPUT_LIST|E|_audio|_midi_output_list|chooser
AUDIO_CHANNEL_LIST|E|_audio|_audio_channel_list|popup
METRONOME_TEMPO|D|_metronome|_metronome_tempo|1|360|1|60|bpm|0|-|10
METRONOME_ON|B|_metronome|_metronome_on|off
METRONOME_VOLUME|D|_metronome|_metronome_volume|0|8|0.01|1|dB|2|dB|10
METRONOME_SYNC|E|_metronome|_metronome_sync|popup
METRONOME_BEAT|D|_metronome|_metronome_beat|0|16|1|16||0|-|1
METRONOME_MEASURE|E|_metronome|_metronome_measure|popup
PLAYER_ARTICULATION|D|_player|_player_articulation|32|128|0.1|90||1|-|10
PLAYER_LAST_FILE|S|_player|_player_last_file|
PLAYER_DETUNE|D|_player|_player_detune|-36|36|1|0|_1/2_tone|0|-|2
PLAYER_TEMPO|D|_player|_player_tempo|1|360|1|60|bpm|0|-|10
AUDIO_RECORDER_LAST_FOLDER|S|_recorder|_recorder_last_folder|
LANGUAGE|E|_pref|_language|popup
NOTATION|E|_pref|_notation|popup
BACKGROUND_ALLOWED|B|_audio|_background_allowed|on
AUDIO_OUTPUT_TYPE|E|_audio|_audio_output_type|popup
NEED_INIT|B|_general|_need_init|on
TOUCH_SCREEN|B|_general|_touch_screen|off
PRESET_LAST_IMPORT_EXPORT|S|_preset|_preset_last_import_export|
@midi _1
@midi _2
@midi _3
@midi _4
@midi _5
@midi _6
@midi _7
@midi _8
@midi _9
@midi _10
MIDI_CONTROL_SWITCH_TYPE|E|_midi|_midi_control_switch_type|popup
MIDI_CONTROL_INVERSED|B|_midi|_midi_control_inversed|off
MIDI_CONTROL_PARAMETER|E|_midi|_midi_control_parameter|chooser
MIDI_CONTROL_VALUE|N|_midi|_midi_control_value|1
MIDI_CONTROL_CC_NOTE|E|_midi|_midi_control_cc_note|popup
MIDI_CONTROL_LEARN|B|_midi|_midi_control_learn|off
MIDI_CONTROL_CHANNEL|E|_midi|_midi_control_channel|chooser
)";

// Answers the version question with a fixed text, or through a real server.
class VersionSourceDouble final : public ZelvVersionSource
{
public:
    // The request is counted before the branch, so a fetch that fails counts as well. A non-empty
    // server address takes precedence over the fixed answer.
    juce::String readVersionText() override
    {
        ++asked;
        return server.isNotEmpty() ? fetch (server, 1000) : answer;
    }

    // Both can be changed between managers, because the text is looked up at the moment of the
    // request; a change after a manager has started is seen by the next one.
    juce::String answer, server;
    int asked = 0;
};

// Notes for each call whether the preferences file was already on disk at that moment, so one
// joined string shows both the order of the two calls and their order relative to the save.
class RecordingMidiWriter final : public ZelvMidiConfigurationWriter
{
public:
    explicit RecordingMidiWriter (juce::File prefs) : preferences (std::move (prefs)) {}

    // The file is checked during the call. Checking it after the test step could not tell a file
    // written before the call from one written after it.
    void writeConfig() override { calls.add (preferences.existsAsFile() ? "config after prefs" : "config"); }
    void writeProgramChangeList() override
    {
        calls.add (preferences.existsAsFile() ? "program changes after prefs" : "program changes");
    }

    juce::File preferences;
    juce::StringArray calls;
};

// Owns everything the manager is given from outside. Its members are still alive while the
// destructor body releases the manager, so the manager goes before the services it was started
// with.
class ZelvCommonParameterManagerTest : public zelvtest::TempFoldersTest
{
protected:
    // The two dictionaries give LANGUAGE its two items, english as 1 and français as 2. They are
    // written before the services are built on that folder, and that is why the services are
    // created here in the body and not as an initialised member.
    ZelvCommonParameterManagerTest()
    {
        zelvtest::writeDictionary (folders.factoryLibrary(), "a.ZVD", "english", { { "_general", "General" } });
        zelvtest::writeDictionary (folders.factoryLibrary(), "b.ZVD", "français", { { "_general", "Général" } });
        services = std::make_unique<zelvtest::SharedTextServices> (folders.factoryLibrary());
    }

    // Tests may end with the manager still held, also when an ASSERT leaves them early. The loop
    // gives back every remaining reference, as one left over would hand this test's manager to the
    // next test.
    ~ZelvCommonParameterManagerTest() override
    {
        while (ZelvCommonParameterManager::getReferenceCount() > 0)
            ZelvCommonParameterManager::releaseInstance();
    }

    // Takes one more reference on each call. While a manager exists the same one comes back, so a
    // preferences file written in between is not loaded by this call.
    ZelvCommonParameterManager& start()
    {
        return *ZelvCommonParameterManager::getInstance (folders.userData(), services->translation, services->notation);
    }

    // A manager as a fresh process would see it.
    ZelvCommonParameterManager& restart()
    {
        // Leads to a new manager only if this was the last reference. References to the old
        // manager, and parameters obtained from it, must not be used afterwards, so tests copy the
        // values they want to compare first.
        ZelvCommonParameterManager::releaseInstance();
        return start();
    }

    juce::File prefs() const { return folders.userData().getChildFile ("zv_local_prefs.xml"); }

    void writePrefs (const juce::String& xml) const { prefs().replaceWithText (xml); }

    // Leaves the first run behind, as the set-up page does.
    ZelvCommonParameterManager& startWithPrefs()
    {
        // A bare root element is enough: that the file exists is what turns NEED_INIT off, and the
        // missing attributes take their defaults.
        writePrefs ("<ZELV_CONFIG/>");
        auto& manager = start();
        // Lets messages posted during the start be delivered now, so that they do not mix with
        // what the test does next.
        zelvtest::pumpMessages (20);
        return manager;
    }

    // Parses the file anew on each call, so it can be polled while waiting for a save. The result
    // is null when the text is not well-formed XML.
    std::unique_ptr<juce::XmlElement> readPrefs() const { return juce::parseXML (prefs()); }

    // Must stay above the override that refers to it: members are built in this order and
    // destroyed in reverse, so the override is gone before the object it points to.
    VersionSourceDouble version;
    ZelvVersionSource::ScopedOverride versionInstalled { version };
    zelvtest::RecordingNotices notices;
    // Held by pointer because it can be built only after the dictionaries exist. It outlives
    // single managers, so a restarted manager gets the same translation and notation objects.
    std::unique_ptr<zelvtest::SharedTextServices> services;
};

// Two starts need two releases. After the first release the same object must still be registered;
// after the second there is none.
TEST_F (ZelvCommonParameterManagerTest, OneManagerIsSharedUntilTheLastUserReleasesIt)
{
    auto* first = &start();
    auto* second = &start();

    EXPECT_EQ (first, second);
    EXPECT_EQ (ZelvCommonParameterManager::getReferenceCount(), 2);
    EXPECT_EQ (version.asked, 1);  // asked once per process

    ZelvCommonParameterManager::releaseInstance();
    EXPECT_EQ (ZelvCommonParameterManager::instance(), first);
    ZelvCommonParameterManager::releaseInstance();
    EXPECT_EQ (ZelvCommonParameterManager::instance(), nullptr);
}

TEST_F (ZelvCommonParameterManagerTest, HoldsEveryGlobalSettingInCreationOrder)
{
    auto& manager = start();
    // Compares the manager's parameters with the table at the top, so a setting added, removed or
    // moved in the manager needs the same change there.
    zelvtest::expectRegistryHolds (manager, globalSettings);

    // The selected number is an item's id, not its position: METRONOME_SYNC has three items, yet 4
    // is one of its ids and 1 is not. A list still without items reports -1, nothing selected.
    struct Selection { const char* id; int selected; int items; };
    for (const auto& s : { Selection { "METRONOME_SYNC", 2, 3 }, Selection { "METRONOME_MEASURE", 4, 5 },
                           Selection { "AUDIO_OUTPUT_TYPE", 1, 3 }, Selection { "LANGUAGE", 1, 2 },
                           Selection { "NOTATION", 1, 3 }, Selection { "AUDIO_DRIVER_LIST", -1, 0 },
                           Selection { "MIDI_CONTROL_SWITCH_TYPE", -1, 0 } })
    {
        auto* e = manager.getStringEnumParameter (s.id);
        EXPECT_EQ (e->getSelectedValue(), s.selected) << s.id;
        EXPECT_EQ (e->getNumItems(), s.items) << s.id;
    }

    EXPECT_EQ (manager.getStringEnumParameter ("METRONOME_MEASURE")->getItemText (4), "6:8");
    EXPECT_EQ (manager.getStringEnumParameter ("METRONOME_SYNC")->getItemText (2), "X 1/2");
    // These two belong to the services, so a change goes to them first and the manager hears of it
    // indirectly. That is the reason a language switch is saved later than the manager's own
    // settings.
    EXPECT_EQ (manager.getStringEnumParameter ("LANGUAGE")->getOwner(), services->translation);
    EXPECT_EQ (manager.getStringEnumParameter ("NOTATION")->getOwner(), services->notation);

    // For these the manager is the owner and is told of a change directly, which lets it save
    // TOUCH_SCREEN or end the first run inside the setter call.
    for (const char* id : { "BACKGROUND_ALLOWED", "AUDIO_OUTPUT_TYPE", "NEED_INIT", "TOUCH_SCREEN",
                            "PRESET_LAST_IMPORT_EXPORT" })
        EXPECT_EQ (manager.findParameter (id)->getOwner(), &manager) << id;

    for (const char* id : { "AUDIO_DRIVER_LIST", "METRONOME_TEMPO", "MIDI_CONTROL_VALUE", "MIDI_VELOCITY_3" })
        EXPECT_EQ (manager.findParameter (id)->getOwner(), nullptr) << id;
}

// With no file on disk NEED_INIT starts on, and while it is on changes stay in memory. The three
// changes cover the three kinds of ownership: none, the manager and a service.
TEST_F (ZelvCommonParameterManagerTest, NothingIsWrittenDuringTheFirstRun)
{
    auto& manager = start();
    EXPECT_TRUE (manager.getBoolParameter ("NEED_INIT")->getBoolValue());

    manager.getDoubleParameter ("METRONOME_TEMPO")->setDoubleValue (100, false, false);
    manager.getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);
    manager.getStringEnumParameter ("LANGUAGE")->setSelectedValue (2, false);
    // Gives a deferred save the chance to happen; without the wait the check below would pass even
    // if one were queued.
    zelvtest::pumpMessages (50);

    EXPECT_FALSE (prefs().exists());
}

TEST_F (ZelvCommonParameterManagerTest, EndingTheFirstRunWritesThePreferencesThenTheMidiFiles)
{
    auto& manager = start();
    RecordingMidiWriter midi (prefs());
    manager.setMidiConfigurationWriter (&midi);

    // Ends the first run. No messages are pumped after it, so both the save and the two writer
    // calls have to happen inside this setter.
    manager.getBoolParameter ("NEED_INIT")->setBoolValue (false, false, false);

    EXPECT_TRUE (prefs().existsAsFile());
    // The program changes first: the configuration writes a missing list itself, which would be
    // a second write.
    EXPECT_EQ (midi.calls.joinIntoString ("|"), "program changes after prefs|config after prefs");
    // The writer lives on this test's stack while the manager lives until the fixture's
    // destructor, so the pointer has to be withdrawn before the writer goes.
    manager.setMidiConfigurationWriter (nullptr);
}

// Changes settings through their public setters, lets them be saved and compares them in a second
// manager. The values differ from the defaults, so a setting that was not stored would show up as
// its default.
TEST_F (ZelvCommonParameterManagerTest, WrittenSettingsReadBackInAFreshManager)
{
    auto& manager = startWithPrefs();
    manager.getStringEnumParameter ("LANGUAGE")->setSelectedValue (2, false);
    manager.getStringEnumParameter ("NOTATION")->setSelectedValue (3, false);
    manager.getStringEnumParameter ("AUDIO_OUTPUT_TYPE")->setSelectedValue (3, false);
    manager.getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);
    manager.getStringParameter ("PRESET_LAST_IMPORT_EXPORT")->setValue ("/home/piper/sets/reel.PST", false);
    manager.getStringParameter ("AUDIO_RECORDER_LAST_FOLDER")->setValue ("/home/piper/recordings", false);
    // Set as shown in decibels but stored as the linear value behind it, roughly 0.501 for -6 dB.
    // The comparison further down is therefore made with the value read back here, not with -6.
    manager.getDoubleParameter ("METRONOME_VOLUME")->setDisplayValue (-6, false);
    manager.getDoubleParameter ("METRONOME_TEMPO")->setDoubleValue (97, false, false);
    manager.getStringEnumParameter ("METRONOME_SYNC")->setSelectedValue (4, false);
    manager.getStringEnumParameter ("METRONOME_MEASURE")->setSelectedValue (2, false);
    // The fraction is there on purpose: articulation is read back as a whole number by cutting,
    // not rounding, so 75.6 becomes 75 and not 76.
    manager.getDoubleParameter ("PLAYER_ARTICULATION")->setDoubleValue (75.6, false, false);
    manager.getDoubleParameter ("PLAYER_DETUNE")->setDoubleValue (-5, false, false);
    manager.getStringParameter ("PLAYER_LAST_FILE")->setValue (juce::CharPointer_UTF8 ("/home/piper/tunes/Écossaise.bww"), false);
    manager.skipThisVersion();
    manager.remindLater();
    // The language, metronome and player settings are saved from the message loop, so it has to
    // run before the manager is released.
    zelvtest::pumpMessages (50);
    // Copied now because the restart destroys the manager that holds them.
    const auto volume = manager.getDoubleParameter ("METRONOME_VOLUME")->getDoubleValue();
    const auto remind = manager.getRemindDate();

    auto& fresh = restart();

    EXPECT_FALSE (fresh.getBoolParameter ("NEED_INIT")->getBoolValue());
    EXPECT_EQ (fresh.getStringEnumParameter ("LANGUAGE")->getSelectedValue(), 2);
    EXPECT_EQ (services->translation->getCurrentLanguage(), juce::CharPointer_UTF8 ("français"));
    EXPECT_EQ (fresh.getStringEnumParameter ("NOTATION")->getSelectedValue(), 3);
    // The service counts notations from 0 and the parameter from 1, so item 3 is index 2.
    EXPECT_EQ (services->notation->getNotationIndex(), 2);
    EXPECT_EQ (fresh.getStringEnumParameter ("AUDIO_OUTPUT_TYPE")->getSelectedValue(), 3);
    EXPECT_TRUE (fresh.getBoolParameter ("TOUCH_SCREEN")->getBoolValue());
    EXPECT_EQ (fresh.getStringParameter ("PRESET_LAST_IMPORT_EXPORT")->getText(), "/home/piper/sets/reel.PST");
    EXPECT_EQ (fresh.getStringParameter ("AUDIO_RECORDER_LAST_FOLDER")->getText(), "/home/piper/recordings");
    EXPECT_EQ (fresh.getDoubleParameter ("METRONOME_VOLUME")->getDoubleValue(), volume);
    EXPECT_EQ (fresh.getDoubleParameter ("METRONOME_TEMPO")->getDoubleValue(), 97);
    EXPECT_EQ (fresh.getStringEnumParameter ("METRONOME_SYNC")->getSelectedValue(), 4);
    EXPECT_EQ (fresh.getStringEnumParameter ("METRONOME_MEASURE")->getSelectedValue(), 2);
    EXPECT_EQ (fresh.getDoubleParameter ("PLAYER_ARTICULATION")->getDoubleValue(), 75);  // the whole part
    EXPECT_EQ (fresh.getDoubleParameter ("PLAYER_DETUNE")->getDoubleValue(), -5);
    EXPECT_EQ (fresh.getStringParameter ("PLAYER_LAST_FILE")->getText(),
               juce::CharPointer_UTF8 ("/home/piper/tunes/Écossaise.bww"));
    EXPECT_TRUE (fresh.isSkippingVersion());
    EXPECT_EQ (fresh.getRemindDate(), remind);
    EXPECT_EQ (fresh.getLatestVersion(), "04010599");
}

TEST_F (ZelvCommonParameterManagerTest, TheFileIsTheDefaultXmlTextWithItsAttributesInOrder)
{
    auto& manager = startWithPrefs();
    // The file written by the fixture has only a bare root. A changed tempo makes the content
    // differ and so brings about the full save that is examined here.
    manager.getDoubleParameter ("METRONOME_TEMPO")->setDoubleValue (61, false, false);
    zelvtest::pumpMessages (50);

    juce::MemoryBlock bytes;
    // Loaded as raw bytes, since the line ends are part of what is checked.
    ASSERT_TRUE (prefs().loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZELV_CONFIG currentVersion=\"04010599\""))
        << text;
    // Once the CR LF pairs are taken out, a newline still left would be a bare LF, so this finds
    // mixed line ends.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.contains ("tempo=\"61.0\""));

    const auto root = readPrefs();
    ASSERT_NE (root, nullptr);
    juce::StringArray attributes;
    for (int i = 0; i < root->getNumAttributes(); ++i)
        attributes.add (root->getAttributeName (i));
    // The joined names pin both the set of attributes and their order; a new attribute in the file
    // has to be added here at its place.
    EXPECT_EQ (attributes.joinIntoString (" "), "currentVersion latestVersion skipVersion remindDate language source "
                                                "notation audioChannelSplit touchScreen lastPresetFile audioLastFolder");
    EXPECT_EQ (root->getStringAttribute ("source"), "pc_mac");
    ASSERT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "METRONOME");
    EXPECT_EQ (root->getChildElement (1)->getTagName(), "MUSICREADER");
    // The metronome lists are stored by item id as they are, so the default sync item 2 is written
    // as 2. Language, notation and output are stored counting from 0 instead.
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("sync"), "2");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("articulation"), "90.0");
}

TEST_F (ZelvCommonParameterManagerTest, StoredValuesAreReadWithTheirRulesAndDefaults)
{
    // One stored file and what a manager started on it must show. An absent METRONOME or
    // MUSICREADER element leaves the parameters at their defaults, measure 4 and articulation 90.
    // An element that is present without the attribute gives other values: measure 1 and
    // articulation 64.
    struct Case
    {
        const char* xml;
        // Language, notation and output are stored one lower than the item, so notation 2 selects
        // item 3 and notation 3 asks for item 4, which does not exist, and gives 1. A stored -2
        // would become -1, the mark for nothing selected, and also gives 1. A LANGUAGE child
        // outranks the attribute: français wins over 0, and an unknown name gives english although
        // the attribute says 1. Sync values without an item, such as 0, 1 or 9, give 2.
        int language, notation, output, sync, measure;
        // The stored number is cut to its whole part, so 100.9 gives 100.
        double articulation;
    };

    // An absent choice, or one that names no item, takes the default item: English, the first
    // notation and output (the file is then written with real values, never "nothing selected").
    const Case cases[] = {
        { "<ZELV_CONFIG/>", 1, 1, 1, 2, 4, 90 },
        { "<ZELV_CONFIG language=\"1\" notation=\"2\" audioChannelSplit=\"1\"><METRONOME sync=\"0\"/></ZELV_CONFIG>", 2, 3, 2, 2, 1, 90 },
        { "<ZELV_CONFIG notation=\"7\"><METRONOME sync=\"1\" mesure=\"5\"/><MUSICREADER/></ZELV_CONFIG>", 1, 1, 1, 2, 5, 64 },
        { "<ZELV_CONFIG language=\"0\"><LANGUAGE language=\"français\"/></ZELV_CONFIG>", 2, 1, 1, 2, 4, 90 },
        { "<ZELV_CONFIG language=\"1\"><LANGUAGE language=\"klingon\"/></ZELV_CONFIG>", 1, 1, 1, 2, 4, 90 },
        { "<ZELV_CONFIG><MUSICREADER articulation=\"100.9\" transposition=\"-3.7\"/></ZELV_CONFIG>", 1, 1, 1, 2, 4, 100 },
        { "<ZELV_CONFIG language=\"-2\" notation=\"-2\" audioChannelSplit=\"9\"><METRONOME sync=\"9\" mesure=\"0\"/></ZELV_CONFIG>", 1, 1, 1, 2, 1, 90 },
        { "<ZELV_CONFIG language=\"5\" notation=\"3\"/>", 1, 1, 1, 2, 4, 90 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        // Has to come before the start, because the values checked below are loaded while the
        // manager is created.
        writePrefs (juce::CharPointer_UTF8 (c.xml));
        auto& manager = start();

        EXPECT_FALSE (manager.getBoolParameter ("NEED_INIT")->getBoolValue());
        EXPECT_EQ (manager.getStringEnumParameter ("LANGUAGE")->getSelectedValue(), c.language);
        EXPECT_EQ (manager.getStringEnumParameter ("NOTATION")->getSelectedValue(), c.notation);
        EXPECT_EQ (manager.getStringEnumParameter ("AUDIO_OUTPUT_TYPE")->getSelectedValue(), c.output);
        EXPECT_EQ (manager.getStringEnumParameter ("METRONOME_SYNC")->getSelectedValue(), c.sync);
        EXPECT_EQ (manager.getStringEnumParameter ("METRONOME_MEASURE")->getSelectedValue(), c.measure);
        EXPECT_EQ (manager.getDoubleParameter ("PLAYER_ARTICULATION")->getDoubleValue(), c.articulation);

        // Without this the next round would get the same manager back and its file would not be
        // loaded.
        ZelvCommonParameterManager::releaseInstance();
    }
}

// The watch timer must tell a file changed by someone else from one the manager has just saved.
// The test makes memory and file differ on purpose, so that an unwanted read becomes visible.
TEST_F (ZelvCommonParameterManagerTest, AnotherProcessesEditIsPickedUpButOurOwnWriteIsNotReadBack)
{
    auto& manager = startWithPrefs();
    auto* output = manager.getStringEnumParameter ("AUDIO_OUTPUT_TYPE");
    manager.getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);  // written at once
    // The second argument keeps the owner from being told, so nothing is saved: the file still
    // holds output 0, item 1, while memory holds item 3. Reading the manager's own file again
    // would put item 1 back.
    output->setSelectedValue (3, true);                                           // in memory only

    // Longer than one watch interval, so the timer has had its turn before the check.
    zelvtest::pumpMessages (ZelvCommonParameterManager::watchIntervalMilliseconds + 300);
    EXPECT_EQ (output->getSelectedValue(), 3);  // our own file was not read again

    auto edited = readPrefs();
    // Stored 1 means item 2, a value that neither memory nor the earlier file had, so it can come
    // only from this edit.
    edited->setAttribute ("audioChannelSplit", 1);
    edited->setAttribute ("touchScreen", 0);
    prefs().replaceWithText (edited->toString());

    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return output->getSelectedValue() == 2; },
                                      ZelvCommonParameterManager::watchIntervalMilliseconds + 1000));
    // The second edited attribute shows that the file as a whole was taken over, not just the
    // output.
    EXPECT_FALSE (manager.getBoolParameter ("TOUCH_SCREEN")->getBoolValue());
}

// A change can ask for a save, but the file is replaced only when its content would differ. This
// matters for values that change constantly while playing.
TEST_F (ZelvCommonParameterManagerTest, ChangesThatLeaveTheContentAloneDoNotRewriteTheFile)
{
    auto& manager = startWithPrefs();
    manager.getDoubleParameter ("METRONOME_TEMPO")->setDoubleValue (120, false, false);
    zelvtest::pumpMessages (50);
    // Taken after a first real save, so the stamp belongs to a complete file and not to the bare
    // root from the fixture.
    const auto written = ZelvFileStamp::of (prefs());

    auto* beat = manager.getDoubleParameter ("METRONOME_BEAT");
    // Runs through beats 0 to 3 twice, as a playing metronome would. The beat is not among the
    // stored values, so none of the eight changes may touch the file.
    for (int b = 0; b < 8; ++b)
    {
        beat->setDoubleValue (b % 4, false, false);
        zelvtest::pumpMessages (5);
    }
    // This one belongs to the manager, so it is told at once, yet the setting is not stored and
    // the content stays the same.
    manager.getBoolParameter ("BACKGROUND_ALLOWED")->setBoolValue (false, false, false);
    zelvtest::pumpMessages (20);

    EXPECT_EQ (ZelvFileStamp::of (prefs()), written);

    // The counter-check: a stored value that changes must still produce a new file, otherwise the
    // test would also pass with saving switched off.
    manager.getDoubleParameter ("METRONOME_TEMPO")->setDoubleValue (121, false, false);
    zelvtest::pumpMessages (50);
    EXPECT_NE (ZelvFileStamp::of (prefs()), written);
}

TEST_F (ZelvCommonParameterManagerTest, LanguageSwitchesAreWrittenLaterAndOwnedSettingsAtOnce)
{
    auto& manager = startWithPrefs();

    manager.getStringEnumParameter ("LANGUAGE")->setSelectedValue (2, false);
    // Item 2 is stored as 1. The wait is needed because the save is made from the message loop
    // after the translation service has switched.
    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return readPrefs()->getIntAttribute ("language") == 1; }));

    manager.getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);
    EXPECT_EQ (readPrefs()->getIntAttribute ("touchScreen"), 1);  // no message needed
}

// File access and locks can stall audio, so a change made there may only leave a mark for the
// timer on the message thread, which does the saving later.
TEST_F (ZelvCommonParameterManagerTest, ASettingChangedOnTheAudioThreadIsWrittenByTheWatchTimer)
{
    auto& manager = startWithPrefs();
    // Starts at -1, a count that cannot occur, so a thread body that did not get as far as the
    // measurement is not mistaken for zero locks.
    int locks = -1;

    std::thread audio ([&]
    {
        // Marks this thread as the audio thread for as long as the scope lasts, so it has to exist
        // before the parameter is set.
        const ZelvAudioThread::Scope audioThread;
        const zelvtest::ScopedRealTimeCheck check;
        manager.getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);
        // Read while the check is still alive, because it ends with this block.
        locks = check.getLocks();
    });
    // After the join the thread has finished, so the lock count can be read here without a race.
    audio.join();

    // The count means something only where the check is supported; elsewhere just the file
    // behaviour is tested.
    if (zelvtest::ScopedRealTimeCheck::isAvailable())
    {
        EXPECT_EQ (locks, 0);
    }
    // No message has been pumped since the change, so the timer cannot have run yet. A 1 here
    // could come only from a save made on the audio thread itself.
    EXPECT_EQ (readPrefs()->getIntAttribute ("touchScreen"), 0) << "no file is written on the audio thread";
    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return readPrefs()->getIntAttribute ("touchScreen") == 1; },
                                      3 * ZelvCommonParameterManager::watchIntervalMilliseconds));
}

// A file that cannot be parsed still means that the program has run before, so NEED_INIT stays off
// and the settings take their defaults. The old text is moved to a file of its own before a save
// can replace it.
TEST_F (ZelvCommonParameterManagerTest, AnUnreadableFileIsKeptAsideAndTheUserToldOnce)
{
    const juce::String unreadable ("zv_local_prefs: language = 1");
    writePrefs (unreadable);
    auto& manager = start();
    // Covers a turn of the watch timer, which must not report the same file a second time.
    zelvtest::pumpMessages (ZelvCommonParameterManager::watchIntervalMilliseconds + 300);

    EXPECT_FALSE (manager.getBoolParameter ("NEED_INIT")->getBoolValue());
    EXPECT_EQ (manager.getStringEnumParameter ("LANGUAGE")->getSelectedValue(), 1);
    // An ASSERT, because the next line takes the first notice and there has to be one.
    ASSERT_EQ (notices.notices().size(), 1u);
    EXPECT_TRUE (notices.notices()[0].text.contains ("zv_local_prefs.xml"));

    const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_prefs.xml.bad-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), unreadable);

    // Saves a new, readable file under the usual name. The copy kept aside must keep its text, and
    // no further notice may appear.
    manager.getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);
    EXPECT_NE (readPrefs(), nullptr);
    EXPECT_EQ (aside[0].loadFileAsString(), unreadable);
    EXPECT_EQ (notices.notices().size(), 1u);
}

// Separates text that is unusual but valid from text that is damaged or belongs to something else.
// touchScreen is the witness: it is off by default and 1 in these files, so it is on only if the
// file was accepted.
TEST_F (ZelvCommonParameterManagerTest, WellFormedPreferencesAreReadAndDamagedOrForeignOnesKeptAsideIntact)
{
    struct Case { const char* what; juce::String text; bool readable; };
    const juce::String body = "<METRONOME tempo=\"97.0\"/>";

    const Case cases[] = {
        { "a blank in the closing tag", "<ZELV_CONFIG touchScreen=\"1\">" + body + "</ZELV_CONFIG >", true },
        { "a comment after the root", "<ZELV_CONFIG touchScreen=\"1\">" + body + "</ZELV_CONFIG>\r\n<!-- mine -->", true },
        { "cut inside the closing tag", "<ZELV_CONFIG touchScreen=\"1\">" + body + "</ZELV_CONF", false },
        { "another root", "<MYPLUGINSETTINGS touchScreen=\"1\">" + body + "</MYPLUGINSETTINGS>", false },
        { "a NaN tempo", "<ZELV_CONFIG touchScreen=\"1\"><METRONOME tempo=\"nan\"/></ZELV_CONFIG>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new recorder for each case, so the count starts at zero and a notice cannot be taken
        // for one of an earlier case.
        const zelvtest::RecordingNotices told;
        // Copies kept aside in earlier rounds would otherwise be counted for this one.
        for (const auto& aside : folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_prefs.xml.bad-*"))
            aside.deleteFile();
        writePrefs (c.text);

        auto& manager = start();
        // Searched directly after the start, without pumping messages, so a bad file has to be put
        // aside during the start itself.
        const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_prefs.xml.bad-*");

        EXPECT_EQ (manager.getBoolParameter ("TOUCH_SCREEN")->getBoolValue(), c.readable);
        // A tempo that is not a number costs only that value: it falls back to 60 while the rest
        // of the file is used, as the touch screen check shows.
        EXPECT_EQ (manager.getDoubleParameter ("METRONOME_TEMPO")->getDoubleValue(),
                   c.readable && ! c.text.contains ("nan") ? 97.0 : 60.0);
        EXPECT_EQ (aside.size(), c.readable ? 0 : 1);
        EXPECT_EQ (told.notices().size(), c.readable ? 0u : 1u);

        if (! c.readable)
        {
            EXPECT_EQ (aside[0].loadFileAsString(), c.text);
            EXPECT_TRUE (told.notices()[0].text.contains (prefs().getFullPathName()));
        }

        ZelvCommonParameterManager::releaseInstance();
    }
}

// Ending the first run, changing a stored setting and a turn of the watch timer each give the
// manager a reason to use the path. One notice has to do for all of them, and the folder must not
// be removed to make room.
TEST_F (ZelvCommonParameterManagerTest, AFolderWhereThePreferencesShouldBeIsToldOnceAndLeftAlone)
{
    ASSERT_TRUE (prefs().createDirectory());
    auto& manager = start();
    manager.getBoolParameter ("NEED_INIT")->setBoolValue (false, false, false);
    manager.getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);
    zelvtest::pumpMessages (ZelvCommonParameterManager::watchIntervalMilliseconds + 300);

    EXPECT_TRUE (prefs().isDirectory());
    ASSERT_EQ (notices.notices().size(), 1u);
    EXPECT_TRUE (notices.notices()[0].text.contains (prefs().getFullPathName()));
}

TEST_F (ZelvCommonParameterManagerTest, AFileSpoiltByAnotherProgramIsKeptAsideBeforeTheNextSave)
{
    auto& manager = startWithPrefs();
    // Written behind the manager's back after a good start. No message is pumped before the next
    // change, so the timer cannot find the damage first and it has to be noticed by the save
    // itself.
    writePrefs ("<ZELV_CONFIG language=\"1\"");  // cut off by a program that crashed while writing it

    manager.getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);

    const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_prefs.xml.bad-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), "<ZELV_CONFIG language=\"1\"");
    // The spoilt text was put aside and the save still went through, so the new setting is not
    // lost.
    ASSERT_NE (readPrefs(), nullptr);
    EXPECT_EQ (readPrefs()->getIntAttribute ("touchScreen"), 1);
    EXPECT_EQ (notices.notices().size(), 1u);
}

// Each case starts from a stored release equal to the current one and lets the manager ask a real
// local server. An answer counts only if it is eight digits and newer than what is known;
// otherwise the stored state stays.
TEST_F (ZelvCommonParameterManagerTest, VersionAnswersOfARealServerUpdateTheNewestKnownRelease)
{
    zelvtest::LoopbackHttpServer server;
    version.server = server.address();

    struct Case
    {
        const char* description;
        int status;  // 0: the server stays silent; -1: nothing listens
        const char* answer;
        bool storedSkip;
        const char* expectedLatest;
        bool expectedSkip;
    };

    // The eight letters case has the right length, six characters and a line end, so length alone
    // must not be enough. A newer release clears a stored skip, while an equal one keeps it. The
    // error page carries a valid number that must be ignored because of its status.
    const Case cases[] = {
        { "newer", 200, "04010600", true, "04010600", false },
        { "equal", 200, "04010599", true, "04010599", true },
        { "older", 200, "04010500", false, "04010599", false },
        { "dotted", 200, "4.1.6", false, "04010599", false },
        { "eight letters", 200, "<html>\r\n", false, "04010599", false },
        { "too long", 200, "040106000", false, "04010599", false },
        { "error page", 404, "04010600", false, "04010599", false },
        { "silent", 0, "", false, "04010599", false },
        { "unreachable", -1, "", false, "04010599", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        writePrefs (juce::String ("<ZELV_CONFIG latestVersion=\"04010599\" skipVersion=\"") + (c.storedSkip ? "1" : "0")
                    + "\"/>");
        server.answer (c.status, c.answer);
        // Comes after the answer is set, as this case is about a connection on which no reply
        // arrives.
        if (c.status == 0)
            server.staySilent();
        version.server = c.status == -1 ? "http://127.0.0.1:1" : server.address();

        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto& manager = start();
        // The question is asked while the manager starts, so a silent or absent server must not
        // hold up the program for longer than this.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2500.0);

        EXPECT_EQ (manager.getLatestVersion(), c.expectedLatest);
        EXPECT_EQ (manager.isSkippingVersion(), c.expectedSkip);
        // True only for the newer case: elsewhere the latest known release is the running one, and
        // there is nothing to announce.
        EXPECT_EQ (manager.shouldShowNewVersion(), juce::String (c.expectedLatest) == "04010600" && ! c.expectedSkip);
        ZelvCommonParameterManager::releaseInstance();
    }
}

TEST_F (ZelvCommonParameterManagerTest, TheNoticeWaitsForTheNextDayOrANewerReleaseAfterSkipping)
{
    // JUCE counts months from 0, so 11 is December. The late hour lets a few minutes decide
    // between the same day and the next.
    zelvtest::FixedClock clock (juce::Time (2024, 11, 31, 23, 50));  // 31 December, late
    // Set before the start because the manager asks once, while it is created.
    version.answer = "04010600";
    auto& manager = startWithPrefs();
    ASSERT_TRUE (manager.shouldShowNewVersion());

    manager.remindLater();
    // A day is numbered as year times 370 plus the day of the year from 0, here 748880 + 365 =
    // 749245. As 370 is more than the days of any year, 1 January 2025, 749250, is still higher,
    // and a plain comparison works across the new year.
    EXPECT_EQ (manager.getRemindDate(), 2024 * 370 + 365);
    EXPECT_FALSE (manager.shouldShowNewVersion());
    clock.advance (juce::RelativeTime::minutes (5));
    EXPECT_FALSE (manager.shouldShowNewVersion());
    clock.advance (juce::RelativeTime::minutes (10));  // 1 January
    EXPECT_TRUE (manager.shouldShowNewVersion());

    manager.skipThisVersion();
    EXPECT_FALSE (manager.shouldShowNewVersion());
    // No messages are pumped before this check, so skipping has to save at once.
    EXPECT_EQ (readPrefs()->getIntAttribute ("skipVersion"), 1);

    auto& again = restart();  // the same answer: still skipped
    EXPECT_FALSE (again.shouldShowNewVersion());
    // Skipping applies to the release known at that time; a higher number cancels it at the next
    // start.
    version.answer = "04010700";
    auto& newer = restart();
    EXPECT_TRUE (newer.shouldShowNewVersion());
    EXPECT_EQ (ZelvCommonParameterManager::getCurrentVersionText(), "4.1.5");
    EXPECT_EQ (ZelvCommonParameterManager::getCurrentVersionCode(), "04010599");
}

TEST_F (ZelvCommonParameterManagerTest, TheDeviceManagerBindsItsListsAndTheBackgroundSwitchStaysOurs)
{
    // Stands for the standalone program's device manager: it owns the five device lists and only
    // keeps a pointer to the background switch.
    struct DeviceManagerStandIn final : public ZelvParameterOwner
    {
        // Takes over the five lists and fills them with two items each. The switch is only looked
        // up, and its owner is left as it is.
        void initialise (ZelvAbstractParameterManager& global)
        {
            for (const char* id : { "AUDIO_DRIVER_LIST", "AUDIO_DEVICE_LIST", "AUDIO_CHANNEL_LIST", "SAMPLE_RATE_LIST",
                                    "BUFFER_SIZE_LIST" })
            {
                auto* list = global.getStringEnumParameter (id);
                // From here on changes to the list are reported to this object.
                list->setOwner (this);
                list->addItem (1, "first");
                list->addItem (2, "second");
                list->notifyItemsChanged();
            }
            background = global.getBoolParameter ("BACKGROUND_ALLOWED");
        }

        void parameterChanged (ZelvParameter*) override { ++changes; }

        ZelvBoolParameter* background = nullptr;
        int changes = 0;
    };

    auto& manager = startWithPrefs();
    // Brings the file to its full form first, so the stamp taken below cannot change merely
    // because a first complete save was still due.
    manager.getDoubleParameter ("METRONOME_TEMPO")->setDoubleValue (70, false, false);
    zelvtest::pumpMessages (50);
    DeviceManagerStandIn devices;
    devices.initialise (manager);
    const auto stamp = ZelvFileStamp::of (prefs());

    manager.getStringEnumParameter ("AUDIO_DEVICE_LIST")->setSelectedValue (2, false);
    devices.background->setBoolValue (false, false, false);
    zelvtest::pumpMessages (50);

    // Exactly one: the device selection. Filling the lists was not reported as a change, and the
    // background switch was reported to the manager.
    EXPECT_EQ (devices.changes, 1);
    EXPECT_EQ (devices.background->getOwner(), &manager);
    EXPECT_EQ (ZelvFileStamp::of (prefs()), stamp);  // neither is stored in the file
}
}
