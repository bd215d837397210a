/*
 * Tests how the plugin's state is written to XML and applied again, and how the standalone program
 * keeps the same kind of document in a local file. Tests call start(), which forces the kind of
 * program, writes a small preset list and runs the startup load; they then change parameters,
 * apply XML or move the fake clock. Preset ids, parameter values, recorded engine calls and the
 * files on disk show the outcome. A document names a preset, may embed a modified copy of it and
 * carries adjustments such as volume and reference pitch.
 */
#include "params/ZelvHostState.h"

#include "platform/ZelvDeliverable.h"
#include "engine/ZelvLibrary.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"

#include "LibraryFixtures.h"
#include "PresetFixtures.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <cmath>

using namespace zelvtest;

namespace
{
class ZelvHostStateTest : public PresetSelectionTest
{
protected:
    // Brings the fixture to a running state with preset a1 loaded. Ids are 1000 times the group's
    // position plus the preset's position in it: a2 is 1002 and b3 is 2003. Files that the startup
    // load should find must be written before this call, and files meant for a later load after
    // it.
    void start (ZelvDeliverable::Kind kind = ZelvDeliverable::Kind::plugin)
    {
        // Comes first because the startup load further down already depends on the kind:
        // standalone reads the local adjustments, a plugin does not.
        deliverable = std::make_unique<ZelvDeliverable::ScopedForce> (kind);
        writeText (userList(),
                   listText (groupText ("A", presetText ("a1", "GAIN=\"1\"") + presetText ("a2", "GAIN=\"2\""))
                             + groupText ("B", presetText ("b1") + presetText ("b2") + presetText ("b3", "GAIN=\"3\""))));
        scanLibrary();
        selection.readListsAndRequestStartPreset (*library, "a1");
        selection.runStartupLoad();
        state().setInitialised (true);
        // Drops the calls made during startup, so tests see only those they cause.
        engine.calls.clear();
    }

    ZelvHostState& state() { return selection.getHostState(); }

    // Text that does not parse reaches setStateFromXml as a null document, which it answers with
    // false.
    bool apply (const juce::String& xml) { return state().setStateFromXml (juce::parseXML (xml)); }

    juce::File adjustments() const { return folders.userData().getChildFile ("zv_local_adjust.xml"); }

    // True only for a file that parses and has the root tag the program writes. A missing or
    // damaged file gives a null document, so that test has to come first.
    static bool isStateFile (const juce::File& file)
    {
        const auto document = juce::parseXML (file);
        return document != nullptr && document->getTagName() == "MYPLUGINSETTINGS";
    }

    // Keeps the forced kind in place until the fixture is destroyed.
    std::unique_ptr<ZelvDeliverable::ScopedForce> deliverable;
};

TEST_F (ZelvHostStateTest, StateWrittenAppliedAndWrittenAgainGivesTheSameBytes)
{
    start();

    for (bool modified : { false, true })
    {
        selection.loadPreset (1002);
        real (ZelvIds::VOLUME).setDoubleValue (0.734, true, true);
        flag (ZelvIds::TEMPERED).setBoolValue (true, true, true);
        flag (ZelvIds::OVERRIDE).setBoolValue (true, true, true);
        real (ZelvIds::LA3_FREQUENCY).setDoubleValue (442.17, true, true);
        flag (ZelvIds::LA440).setBoolValue (false, true, true);
        // The engine here is a test double, so the factor is put in by hand: 442.17 / 440 is about
        // 1.0049, and dividing by 2^(-1/12), about 0.9439, gives about 1.0647.
        engine.tuningFactor = (442.17 / 440.0) / std::pow (2.0, (69 - 70) / 12.0);  // what the override gives
        real (ZelvIds::GAIN).setDoubleValue (2.5, true, true);
        // Set last, so the flag has this case's value whatever the changes above did to it.
        flag (ZelvIds::PRESET_MODIFIED).setBoolValue (modified, true, true);

        const auto first = state().createStateXml()->toString();
        // Writing must not alter the state: a second document taken straight away is the same
        // text.
        EXPECT_EQ (state().createStateXml()->toString(), first);

        // Moves the preset, the volume and the temperament away from the written state, so the
        // match below cannot come from values that were simply left alone.
        selection.loadPreset (2001);
        real (ZelvIds::VOLUME).setDoubleValue (0.2, true, true);
        flag (ZelvIds::TEMPERED).setBoolValue (false, true, true);

        EXPECT_TRUE (apply (first));
        EXPECT_EQ (state().createStateXml()->toString(), first) << (modified ? "modified" : "not modified");
        EXPECT_EQ (flag (ZelvIds::PRESET_MODIFIED).getBoolValue(), modified);
    }

    const auto document = state().createStateXml();
    const auto* config = document->getChildByName ("ZELV_CONFIG");
    ASSERT_NE (config, nullptr);
    juce::StringArray attributes;
    for (int i = 0; i < config->getNumAttributes(); ++i)
        attributes.add (config->getAttributeName (i));
    // The order counts as well as the names, since the comparison above is made on the whole text.
    EXPECT_EQ (attributes.joinIntoString (" "), "LastPresetName Volume OverrideA3 La440 Tempered A3");
}

TEST_F (ZelvHostStateTest, NamedPresetIsLoadedAndAnEmbeddedModifiedPresetAppliedOverIt)
{
    start();

    // With Modified at 0 the embedded preset is ignored: the gain is 3 from b3 in the list, not 7.
    // The lower-case tag shows that the case of zelv_config does not matter.
    EXPECT_TRUE (apply ("<MYPLUGINSETTINGS Modified=\"0\"><PRESET NAME=\"x\" GAIN=\"7\"/><zelv_config LastPresetName=\"b3\"/></MYPLUGINSETTINGS>"));
    EXPECT_EQ (selection.getCurrentPresetId(), 2003);
    EXPECT_DOUBLE_EQ (real (ZelvIds::GAIN).getDoubleValue(), 3.0);
    EXPECT_FALSE (flag (ZelvIds::PRESET_MODIFIED).getBoolValue());

    // With Modified at 1, a2 is loaded with its gain of 2 and the embedded values go on top,
    // giving 7. Neither the root's name nor the order of the two children matters here.
    EXPECT_TRUE (apply ("<ANY Modified=\"1\"><ZELV_CONFIG LastPresetName=\"a2\"/><PRESET NAME=\"a2\" GAIN=\"7\"/></ANY>"));
    EXPECT_EQ (selection.getCurrentPresetId(), 1002);
    EXPECT_DOUBLE_EQ (real (ZelvIds::GAIN).getDoubleValue(), 7.0);
    EXPECT_TRUE (flag (ZelvIds::PRESET_MODIFIED).getBoolValue());
}

TEST_F (ZelvHostStateTest, PresetIsChosenByNameThenByIdElseTheCurrentOneStays)
{
    start();
    selection.loadPreset (1002);

    // The cases build on each other, each starting from the preset the one before left. An empty
    // name lets the id decide, but an unknown name fails even though 2001 exists, and 2009 fails
    // because group B has three presets. After a failure 2003 stays loaded.
    const std::tuple<const char*, bool, int> cases[] = {
        { "LastPresetName=\"\" LastPreset=\"2003\"", true, 2003 },
        { "LastPresetName=\"unknown\" LastPreset=\"2001\"", false, 2003 },
        { "LastPreset=\"2009\"", false, 2003 },
        { "LastPreset=\"1001\"", true, 1001 },
    };

    for (const auto& [attributes, result, id] : cases)
    {
        EXPECT_EQ (apply (juce::String ("<MYPLUGINSETTINGS><ZELV_CONFIG ") + attributes + "/></MYPLUGINSETTINGS>"), result)
            << attributes;
        EXPECT_EQ (selection.getCurrentPresetId(), id) << attributes;
    }

    // Without ZELV_CONFIG nothing is loaded and no adjustment changes.
    real (ZelvIds::VOLUME).setDoubleValue (0.3, true, true);
    EXPECT_FALSE (apply ("<MYPLUGINSETTINGS/>"));
    EXPECT_FALSE (state().setStateFromXml (nullptr));
    EXPECT_DOUBLE_EQ (real (ZelvIds::VOLUME).getDoubleValue(), 0.3);
    EXPECT_EQ (selection.getCurrentPresetId(), 1001);
}

TEST_F (ZelvHostStateTest, EmbeddedPresetThatCannotLoadGivesBackThePreviousPreset)
{
    start();
    selection.loadPreset (2003);
    // Makes the embedded preset below fail to load, while the a2 it names is in the list.
    engine.missingInstruments.add ("gone");

    apply ("<MYPLUGINSETTINGS Modified=\"1\"><ZELV_CONFIG LastPresetName=\"a2\"/>"
           "<PRESET NAME=\"a2\"><VOICE INSTRUMENT=\"gone\"/></PRESET></MYPLUGINSETTINGS>");

    // The result is the preset from before the call, with its gain of 3, and not the a2 from the
    // list with its gain of 2.
    EXPECT_EQ (selection.getCurrentPresetId(), 2003);
    EXPECT_DOUBLE_EQ (real (ZelvIds::GAIN).getDoubleValue(), 3.0);
}

TEST_F (ZelvHostStateTest, OverriddenReferencePitchSetsTheTuningFactor)
{
    start();
    engine.chanterReference = 440.0;

    apply ("<MYPLUGINSETTINGS><ZELV_CONFIG OverrideA3=\"1\" A3=\"442\"/></MYPLUGINSETTINGS>");

    EXPECT_DOUBLE_EQ (real (ZelvIds::LA3_FREQUENCY).getDoubleValue(), 442.0);
    const auto expected = (442.0 / 440.0) / std::pow (2.0, (69 - 70) / 12.0);  // reference note 70
    // 442 / 440 is about 1.004545; divided by 2^(-1/12) it gives 1.064279 at the six decimals the
    // engine's log uses.
    EXPECT_TRUE (engine.called ("adjust tuning " + juce::String (expected, 6)));

    // Without this the call from the first document would still be found below.
    engine.calls.clear();
    apply ("<MYPLUGINSETTINGS><ZELV_CONFIG OverrideA3=\"0\" A3=\"450\"/></MYPLUGINSETTINGS>");
    // With the override off the 450 is not taken over, and the 442 set before remains.
    EXPECT_DOUBLE_EQ (real (ZelvIds::LA3_FREQUENCY).getDoubleValue(), 442.0);
    EXPECT_FALSE (engine.calls.joinIntoString ("|").contains ("adjust tuning"));
}

TEST_F (ZelvHostStateTest, StandaloneWritesTheLocalAdjustmentsOnceTheDeadlinePassesAndReadsThemBack)
{
    start (ZelvDeliverable::Kind::standalone);

    // Every load writes them at once.
    selection.loadPreset (2003);
    ASSERT_TRUE (adjustments().existsAsFile());
    // Removed so that the file's return shows when the delayed save takes place.
    adjustments().deleteFile();

    real (ZelvIds::VOLUME).setDoubleValue (0.5, true, true);
    state().scheduleSave();
    clock.advance (juce::RelativeTime::milliseconds (300));
    real (ZelvIds::VOLUME).setDoubleValue (0.4, true, true);
    state().scheduleSave();  // the deadline moves
    clock.advance (juce::RelativeTime::milliseconds (300));
    // This is 600 ms after the first request but 300 ms after the second. The save that follows at
    // 501 ms shows that the first deadline would have passed by now had it not moved.
    selection.tick();
    EXPECT_FALSE (adjustments().exists());

    clock.advance (juce::RelativeTime::milliseconds (201));
    selection.tick();
    ASSERT_TRUE (adjustments().existsAsFile());
    // -1 means that no save is waiting.
    EXPECT_EQ (state().getSaveDeadline(), -1);
    EXPECT_TRUE (adjustments().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    // Changes the value in memory only, so the 0.4 read back must come from the file.
    real (ZelvIds::VOLUME).setDoubleValue (0.9, true, true);
    ASSERT_TRUE (state().loadLocalAdjustments());
    EXPECT_EQ (selection.getCurrentPresetId(), 2003);
    EXPECT_DOUBLE_EQ (real (ZelvIds::VOLUME).getDoubleValue(), 0.4);
}

TEST_F (ZelvHostStateTest, UnreadableLocalAdjustmentsAreKeptAsideAndNothingIsLoaded)
{
    start (ZelvDeliverable::Kind::standalone);
    // Written after start(), as the startup load would otherwise have met the damaged file first.
    writeText (adjustments(), "<MYPLUGINSETTINGS><ZELV_CONFIG LastPresetName=\"b3\"/></MYPLUGINS");

    EXPECT_FALSE (state().loadLocalAdjustments());

    EXPECT_EQ (selection.getCurrentPresetId(), 1001);
    EXPECT_EQ (notices.notices().size(), 1u);
    EXPECT_EQ (folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_adjust.xml.bad-*").size(), 1);
}

TEST_F (ZelvHostStateTest, LocalAdjustmentsAreReadWhateverTheirSpacingAndDamagedOnesAreKeptAsideIntact)
{
    // what names the case in failure messages; readable is the result expected from
    // loadLocalAdjustments().
    struct Case { const char* what; juce::String text; bool readable; };
    const juce::String config = "<ZELV_CONFIG LastPresetName=\"b3\" Volume=\"0.25\"/>";

    const Case cases[] = {
        { "as written", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MYPLUGINSETTINGS Modified=\"0\">\r\n  " + config + "\r\n</MYPLUGINSETTINGS>\r\n", true },
        { "blank in the closing tag", "<MYPLUGINSETTINGS>" + config + "</MYPLUGINSETTINGS >", true },
        { "comment after the root", "<MYPLUGINSETTINGS>" + config + "</MYPLUGINSETTINGS>\n<!-- saved by hand -->", true },
        { "cut inside the closing tag", "<MYPLUGINSETTINGS>" + config + "</MYPLUGINSETTINGS", false },
        { "another program's document", "<ZELV_CONFIG><MIDI/></ZELV_CONFIG>", false },
        { "not XML", "Volume=0.25", false },
        { "a NaN volume", "<MYPLUGINSETTINGS><ZELV_CONFIG LastPresetName=\"b3\" Volume=\"nan\"/></MYPLUGINSETTINGS>", true },
    };

    start (ZelvDeliverable::Kind::standalone);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new recorder for each case, so notices from one case do not add to the count of the
        // next.
        RecordingNotices told;
        for (const auto& aside : folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_adjust.xml.bad-*"))
            aside.deleteFile();
        // In the standalone program a load writes the adjustments file at once, so the case's text
        // has to be written after this.
        selection.loadPreset (1001);
        real (ZelvIds::VOLUME).setDoubleValue (0.5, true, true);
        writeText (adjustments(), c.text);

        EXPECT_EQ (state().loadLocalAdjustments(), c.readable);

        const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_adjust.xml.bad-*");

        if (c.readable)
        {
            EXPECT_EQ (selection.getCurrentPresetId(), 2003);
            EXPECT_TRUE (told.notices().empty());
            EXPECT_TRUE (aside.isEmpty());
            // A volume of NaN is skipped and the 0.5 set above stays, while the rest of that
            // document still applies, as the change to preset 2003 shows.
            EXPECT_DOUBLE_EQ (real (ZelvIds::VOLUME).getDoubleValue(), c.text.contains ("nan") ? 0.5 : 0.25);
        }
        else
        {
            EXPECT_EQ (selection.getCurrentPresetId(), 1001);
            EXPECT_DOUBLE_EQ (real (ZelvIds::VOLUME).getDoubleValue(), 0.5);
            ASSERT_EQ (aside.size(), 1);
            // The file set aside keeps the user's text exactly as it was, so nothing in it is
            // lost.
            EXPECT_EQ (aside[0].loadFileAsString(), c.text);
            ASSERT_EQ (told.notices().size(), 1u);
            EXPECT_TRUE (told.notices()[0].text.contains (adjustments().getFullPathName()));
        }

        // Damaged or not, the next save writes a readable file (and only a readable one is kept).
        ASSERT_TRUE (state().saveLocalAdjustments());
        EXPECT_TRUE (isStateFile (adjustments()));
    }
}

TEST_F (ZelvHostStateTest, ADocumentThatAppearedSinceTheLoadIsKeptAsideBeforeTheSave)
{
    start (ZelvDeliverable::Kind::standalone);
    writeText (adjustments(), "<SOMETHING_ELSE/>");

    // The save looks at what is on disk before it replaces it: a document with a foreign root is
    // moved aside and reported, and the save still succeeds.
    ASSERT_TRUE (state().saveLocalAdjustments());

    const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "zv_local_adjust.xml.bad-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), "<SOMETHING_ELSE/>");
    EXPECT_TRUE (isStateFile (adjustments()));
    EXPECT_EQ (notices.notices().size(), 1u);
}

TEST_F (ZelvHostStateTest, PluginNeitherWritesNorReadsLocalAdjustments)
{
    start (ZelvDeliverable::Kind::plugin);
    // A readable file, so the false below is due to the kind of program and not to the content.
    writeText (adjustments(), "<MYPLUGINSETTINGS><ZELV_CONFIG LastPresetName=\"b3\"/></MYPLUGINSETTINGS>");

    EXPECT_FALSE (state().loadLocalAdjustments());
    EXPECT_EQ (selection.getCurrentPresetId(), 1001);

    adjustments().deleteFile();
    EXPECT_FALSE (state().saveLocalAdjustments());
    // The same step writes the file at once in the standalone program; here it must leave none.
    selection.loadPreset (1002);
    EXPECT_FALSE (adjustments().exists());
}

TEST_F (ZelvHostStateTest, StartupInTheStandaloneProgramPrefersTheLocalAdjustments)
{
    // Has to exist before start(), which asks for a1; the b1 in this file wins.
    writeText (adjustments(), "<MYPLUGINSETTINGS><ZELV_CONFIG LastPresetName=\"b1\" Volume=\"0.25\"/></MYPLUGINSETTINGS>");
    start (ZelvDeliverable::Kind::standalone);

    EXPECT_EQ (selection.getCurrentPresetId(), 2001);
    EXPECT_DOUBLE_EQ (real (ZelvIds::VOLUME).getDoubleValue(), 0.25);
}

TEST_F (ZelvHostStateTest, SnapshotTakenBeforeAReloadIsAppliedWithTheNextPendingLoad)
{
    start();
    selection.loadPreset (2003);
    real (ZelvIds::VOLUME).setDoubleValue (0.6, true, true);
    // Takes the snapshot here, with preset 2003 and volume 0.6; the 0.1 set next is not part of
    // it.
    state().markStateChanged();

    real (ZelvIds::VOLUME).setDoubleValue (0.1, true, true);
    selection.requestPreset (1001);
    selection.renderBlockStarted();
    clock.advance (juce::RelativeTime::milliseconds (100));
    // This tick carries out the pending load. The snapshot is applied with it, so 2003 and 0.6
    // replace the requested 1001 and the 0.1, and it is then used up.
    selection.tick();

    EXPECT_EQ (selection.getCurrentPresetId(), 2003);
    EXPECT_DOUBLE_EQ (real (ZelvIds::VOLUME).getDoubleValue(), 0.6);
    EXPECT_FALSE (state().hasPendingSnapshot());
}
}
