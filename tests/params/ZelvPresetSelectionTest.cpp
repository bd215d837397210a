/*
 * Drives a preset selection against list files in temporary folders, with an engine that records
 * its calls and a clock moved by hand. A test writes its lists, calls start() to scan the library
 * and load a first preset, then acts on the selection and compares ids, parameter values, engine
 * calls and the stored file. A preset id is the group's position times 1000 plus the entry's
 * position, both counted from 1, so 2001 is the first entry of the second group. Ids therefore
 * shift when groups or entries move, and several tests follow a preset through such a shift.
 */
#include "params/ZelvPresetSelection.h"

#include "platform/ZelvDeliverable.h"
#include "engine/ZelvLibrary.h"
#include "params/ZelvParameterIds.h"

#include "LibraryFixtures.h"
#include "PresetFixtures.h"
#include "TempFolders.h"
#include "TestDoubles.h"

using namespace zelvtest;

namespace
{
class ZelvPresetSelectionTest : public PresetSelectionTest
{
protected:
    ZelvPresetSelectionTest()
    {
        // Completes the reload path: a tick that sees a changed list file asks the engine to
        // reload, and this handler reads the lists again and requests the preset whose name is
        // still in PRESET_NAME.
        engine.onReload = [this] (bool rescan)
        {
            // The rescan comes before the lists are read, because they are read from the library
            // it refreshes.
            if (rescan)
                library->rescan();
            selection.readListsAndRequestStartPreset (*library, text (ZelvIds::PRESET_NAME).getText());
        };
    }

    // Packs one list as the single member of a zip archive. The file name decides the group's
    // position, not the list name: 1.ZVL with Zeta becomes group 3000 and 2.ZVL with Acorn 4000 in
    // the first test.
    void addFactoryList (const juce::String& fileName, const juce::String& listName, const juce::String& body)
    {
        writeBytes (folders.factoryLibrary().getChildFile (fileName),
                    zipBytes ({ { listName + ".PST", textBytes (listText (body, listName)) } }));
    }

    // Lists must be written before this call to be part of the start. The default name is in none
    // of them, so a call without an argument takes the fallback to the default factory preset.
    // Recorded calls are cleared last, which leaves a test with only what happens after the
    // start-up load.
    void start (const juce::String& presetName = "no_preset_loaded")
    {
        scanLibrary();
        selection.readListsAndRequestStartPreset (*library, presetName);
        selection.runStartupLoad();
        engine.calls.clear();
    }

    // A request carried out as the render and the timer would.
    void renderAndWait()
    {
        // The block is reported before the clock moves, as the wait does not count time that
        // passed before a block was rendered. 100 ms is exactly enough; 99 ms is not.
        selection.renderBlockStarted();
        clock.advance (juce::RelativeTime::milliseconds (100));
        selection.tick();
    }

    // Joins value and label in display order, so that one comparison checks ids, names and sorting
    // together.
    juce::StringArray items (const char* id)
    {
        auto& list = choice (id);
        juce::StringArray result;
        for (int i = 0; i < list.getNumItems(); ++i)
            result.add (juce::String (list.getItemValue (i)) + " " + list.getItemLabelKey (i));
        return result;
    }

    // Being a member of the derived class, this takes effect after the base fixture is constructed
    // and ends before that is destroyed.
    ZelvDeliverable::ScopedForce plugin { ZelvDeliverable::Kind::plugin };
};

TEST_F (ZelvPresetSelectionTest, ListParametersShowUserThenFactoryGroupsByNameWithTheirEntriesByName)
{
    // zb is stored before Za, so ids follow the file (zb 3001, Za 3002) while the list shows Za
    // first.
    addFactoryList ("1.ZVL", "Zeta", presetText ("zb") + presetText ("Za"));
    addFactoryList ("2.ZVL", "Acorn", presetText ("Highland Pipes"));
    // The group without entries still takes a position: Empty sorts before Mine and uses up 1000,
    // so Mine starts at 2000. The lists below leave Empty out.
    writeText (userList(), listText (groupText ("Mine", presetText ("y") + presetText ("X")) + groupText ("Empty", {})));

    start();

    // presetGroups: Empty, Mine (user, by name), Zeta, Acorn (factory, reading order)
    EXPECT_EQ (items (ZelvIds::PRESET_LIST),
               juce::StringArray ({ "2000 Mine", "2002 X", "2001 y", "4000 Acorn", "4001 Highland Pipes", "3000 Zeta",
                                    "3002 Za", "3001 zb" }));
    // The plug-in list carries the same entries without the group headings, whose ids end in 000.
    EXPECT_EQ (items (ZelvIds::PRESET_LIST_PLUG),
               juce::StringArray ({ "2002 X", "2001 y", "4001 Highland Pipes", "3002 Za", "3001 zb" }));
    EXPECT_EQ (items (ZelvIds::PRESET_CHOOSER_LIST), items (ZelvIds::PRESET_LIST_PLUG));
    EXPECT_EQ (items (ZelvIds::PRESET_FOLDER_CHOOSER_LIST), juce::StringArray ({ "2000 Mine", "4000 Acorn", "3000 Zeta" }));

    // The start-up preset is the default factory one when the name is not listed.
    EXPECT_EQ (selection.getCurrentPresetId(), 4001);
    EXPECT_EQ (choice (ZelvIds::PRESET_LIST).getSelectedValue(), 4001);
    EXPECT_EQ (text (ZelvIds::PRESET_FOLDER).getText(), "Acorn");
    EXPECT_TRUE (flag (ZelvIds::PRESET_FACTORY).getBoolValue());
    EXPECT_FALSE (flag (ZelvIds::PRESET_USER).getBoolValue());

    choice (ZelvIds::PRESET_FOLDER_CHOOSER_LIST).setSelectedValue (3000, true);
    // With true the chooser is narrowed to the folder selected above; with false it goes back to
    // the entries of all groups.
    selection.fillPresetChooserList (true);
    EXPECT_EQ (items (ZelvIds::PRESET_CHOOSER_LIST), juce::StringArray ({ "3002 Za", "3001 zb" }));
    selection.fillPresetChooserList (false);
    EXPECT_EQ (items (ZelvIds::PRESET_CHOOSER_LIST).size(), 5);
}

TEST_F (ZelvPresetSelectionTest, NextAndPreviousStepAcrossGroupsAndWrap)
{
    writeText (userList(), listText (groupText ("A", presetText ("a1") + presetText ("a2")) + groupText ("B", presetText ("b1"))));
    start ("a1");
    ASSERT_EQ (selection.getCurrentPresetId(), 1001);

    // Each row is start, direction, expected id. Stepping on from 1002 gives 2001 because group A
    // has no third entry, and stepping on from 2001, the last preset, wraps to 1001.
    const std::tuple<int, bool, int> steps[] = { { 1001, true, 1002 }, { 1002, true, 2001 }, { 2001, true, 1001 },
                                                 { 1001, false, 2001 }, { 2001, false, 1002 } };

    for (const auto& [from, next, expected] : steps)
    {
        selection.loadPreset (from);
        next ? selection.selectNextPreset() : selection.selectPreviousPreset();
        EXPECT_EQ (selection.getPendingPresetId(), expected) << from << (next ? " next" : " previous");
        // Carries the request out, so that no pending id is left over when the next row loads its
        // own start preset.
        renderAndWait();
    }
}

TEST_F (ZelvPresetSelectionTest, RequestIsCarriedOutOnlyAfterARenderedBlockAndTheWait)
{
    writeText (userList(), listText (groupText ("A", presetText ("a1") + presetText ("a2", "GAIN=\"2\""))));
    start ("a1");

    selection.requestPreset (1001);
    EXPECT_EQ (selection.getPendingPresetId(), -1);  // already current

    selection.requestPreset (1002);
    // A full second passes here without effect, since time alone does not release a request. It is
    // not credited later either: after the block below, 99 ms are still too short.
    clock.advance (juce::RelativeTime::seconds (1));
    selection.tick();
    EXPECT_EQ (selection.getCurrentPresetId(), 1001);  // no block rendered yet

    selection.renderBlockStarted();
    clock.advance (juce::RelativeTime::milliseconds (99));
    selection.tick();
    EXPECT_EQ (selection.getCurrentPresetId(), 1001);

    clock.advance (juce::RelativeTime::milliseconds (1));
    selection.tick();
    EXPECT_EQ (selection.getCurrentPresetId(), 1002);
    EXPECT_EQ (selection.getPendingPresetId(), -1);
    EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "a2");
    EXPECT_FALSE (selection.isRenderSilent());
}

TEST_F (ZelvPresetSelectionTest, RequestByNameIsResolvedOnTheMessageThread)
{
    writeText (userList(), listText (groupText ("A", presetText ("a1") + presetText ("a2"))));
    start ("a1");

    selection.requestPresetByName ("unknown");
    renderAndWait();
    EXPECT_EQ (selection.getCurrentPresetId(), 1001);

    selection.requestPresetByName ("a2");
    selection.renderBlockStarted();
    // No time has passed since the block, so this tick turns the name into a pending id but does
    // not load it. The block already rendered still counts, and the next tick needs only the 100
    // ms.
    selection.tick();  // resolves the name
    EXPECT_EQ (selection.getPendingPresetId(), 1002);
    clock.advance (juce::RelativeTime::milliseconds (100));
    selection.tick();
    EXPECT_EQ (selection.getCurrentPresetId(), 1002);
}

TEST_F (ZelvPresetSelectionTest, FailedLoadRestoresThePreviousPreset)
{
    writeText (userList(), listText (groupText ("A", presetText ("a1") + presetText ("a2", "", "<VOICE INSTRUMENT=\"gone\"/>"))));
    start ("a1");
    engine.missingInstruments.add ("gone");

    // One preset with a missing instrument, then ids that name no preset: past the end of group 1,
    // in a group that does not exist, a group heading, and no id at all. In each case a1 must be
    // current again, in id and in name.
    for (int id : { 1002, 1009, 5001, 1000, -1 })
    {
        selection.loadPreset (id);
        EXPECT_EQ (selection.getCurrentPresetId(), 1001) << id;
        EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "a1") << id;
    }
}

TEST_F (ZelvPresetSelectionTest, SavingUnderAFactoryNameReplacesItUntilTheUserCopyIsDeleted)
{
    addFactoryList ("f.ZVL", "Pipes", presetText ("Highland Pipes", "GAIN=\"1\"") + presetText ("Other"));
    start();
    ASSERT_EQ (selection.getCurrentPresetId(), 1001);
    engine.programChange = 5;

    parameters.registry.getDoubleParameter (ZelvIds::GAIN)->setDoubleValue (4, true, true);
    ASSERT_TRUE (selection.saveCurrentPreset());

    // The user copy takes the place of the factory entry instead of being added beside it, so the
    // id stays 1001 and both the factory and the user flag are on.
    EXPECT_EQ (selection.getCurrentPresetId(), 1001);
    EXPECT_TRUE (flag (ZelvIds::PRESET_FACTORY).getBoolValue());
    EXPECT_TRUE (flag (ZelvIds::PRESET_USER).getBoolValue());
    EXPECT_TRUE (engine.called ("program Highland Pipes 5"));

    const auto written = PresetGroup::readFile (userList());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->name, "Pipes");
    // Only the replaced entry is stored; Other stays in the factory archive alone. The stored copy
    // keeps its factory mark.
    ASSERT_EQ (written->entries.size(), 1);
    EXPECT_DOUBLE_EQ (written->entries[0]->getDoubleAttribute ("GAIN"), 4.0);
    EXPECT_TRUE (PresetGroup::isFactoryEntry (*written->entries[0]));

    selection.deleteCurrentPreset (true);

    // The id does not change, but the factory entry is behind it again: read-only, with the gain
    // of 1 from the archive instead of the saved 4.
    EXPECT_EQ (selection.getCurrentPresetId(), 1001);
    EXPECT_TRUE (selection.getList().isPresetReadOnly (1001));
    EXPECT_DOUBLE_EQ (parameters.registry.getDoubleParameter (ZelvIds::GAIN)->getDoubleValue(), 1.0);
    EXPECT_FALSE (flag (ZelvIds::PRESET_USER).getBoolValue());
    EXPECT_TRUE (engine.called ("program cleared"));
    EXPECT_EQ (PresetGroup::readFile (userList()), nullptr);  // nothing writable left
}

TEST_F (ZelvPresetSelectionTest, SavingIntoANewGroupSortsItAmongTheUserGroupsAndLoadsIt)
{
    addFactoryList ("f.ZVL", "Pipes", presetText ("Highland Pipes"));
    writeText (userList(), listText (groupText ("beta", presetText ("b1"))));
    start();

    // Group index -1 together with a name asks for a new group. Alpha sorts before beta and
    // becomes group 1, so the new preset gets 1001, an id that belonged to b1 until now.
    ASSERT_TRUE (selection.savePreset ("fresh", -1, "Alpha", false, false));

    EXPECT_EQ (selection.getList().getGroup (0)->name, "Alpha");
    EXPECT_EQ (selection.getCurrentPresetId(), 1001);
    EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "fresh");
    EXPECT_EQ (text (ZelvIds::PRESET_FOLDER).getText(), "Alpha");
    EXPECT_TRUE (items (ZelvIds::PRESET_LIST).contains ("1001 fresh"));
    EXPECT_EQ (choice (ZelvIds::PRESET_LIST).getSelectedValue(), 1001);
}

TEST_F (ZelvPresetSelectionTest, AFailedLoadAfterSavingIntoANewGroupBringsBackThePresetThatWasPlaying)
{
    writeText (userList(), listText (groupText ("beta", presetText ("b1") + presetText ("b2", "GAIN=\"2\""))));
    start ("b2");
    ASSERT_EQ (selection.getCurrentPresetId(), 1002);
    const auto file = writeText (folders.temp().getChildFile ("in.PST"),
                                 listText (presetText ("Broken", "", "<VOICE INSTRUMENT=\"gone\"/>"), "Broken"));
    engine.missingInstruments.add ("gone");
    // The check keeps the file as the import candidate, which the save below picks up through its
    // last argument.
    ASSERT_EQ (selection.getList().checkPresetFileToImport (file), -1);

    // The new group sorts in front of the one playing; its preset cannot load.
    selection.savePreset ("Broken", -1, "Alpha", false, true);

    EXPECT_EQ (selection.getList().getGroup (0)->name, "Alpha");
    // b2 was 1002, but Alpha has pushed beta to second place, so it is now 2002. Going back by the
    // old id would miss it, as 1002 would be a second entry of Alpha, which has one.
    EXPECT_EQ (selection.getCurrentPresetId(), 2002);
    EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "b2");
    EXPECT_EQ (text (ZelvIds::PRESET_FOLDER).getText(), "beta");
    EXPECT_DOUBLE_EQ (real (ZelvIds::GAIN).getDoubleValue(), 2.0);
}

TEST_F (ZelvPresetSelectionTest, TheThousandthPresetOfAGroupIsRefusedAndTheListStaysAsItIs)
{
    juce::String full;
    // Fills the group to its limit of 999, named p000 to p998. One more entry would need the id
    // 1000 + 1000 = 2000, which is the heading of the group Next.
    for (int i = 0; i < ZelvPresetList::maxEntriesPerGroup; ++i)
        full << presetText ("p" + juce::String (i).paddedLeft ('0', 3));
    writeText (userList(), listText (groupText ("Full", full) + groupText ("Next", presetText ("n1"))));
    start ("p000");
    const auto before = userList().loadFileAsString();

    EXPECT_FALSE (selection.savePreset ("one too many", 0, "Full", false, false));

    ASSERT_EQ (notices.notices().size(), 1u);
    EXPECT_TRUE (notices.notices()[0].text.contains ("\"Full\""));
    EXPECT_EQ (userList().loadFileAsString(), before);
    EXPECT_EQ (selection.getList().getGroup (0)->entries.size(), ZelvPresetList::maxEntriesPerGroup);
    EXPECT_EQ (selection.getList().findPresetIdByName ("one too many"), -1);
    EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "p000");
    EXPECT_EQ (selection.getList().findPresetIdByName ("n1"), 2001);

    // Saving over a preset of the full group, or renaming one, adds none: both go through.
    EXPECT_TRUE (selection.savePreset ("p005", 0, "Full", false, false));
    // The save before made p005 the current preset, so that is the one renamed here.
    EXPECT_TRUE (selection.savePreset ("renamed", 0, "Full", true, false));
    EXPECT_EQ (selection.getList().getGroup (0)->entries.size(), ZelvPresetList::maxEntriesPerGroup);
    EXPECT_EQ (notices.notices().size(), 1u);
}

TEST_F (ZelvPresetSelectionTest, EntriesPastTheLastIdOfAGroupAreKeptButNeverListedOrFound)
{
    juce::String big;
    for (int i = 0; i < ZelvPresetList::maxEntriesPerGroup + 2; ++i)
        big << presetText ("p" + juce::String (i).paddedLeft ('0', 4));
    writeText (userList(), listText (groupText ("Big", big) + groupText ("Next", presetText ("n1"))));
    start ("p0000");

    // The heading Big, its 999 entries that can have an id, then the heading Next and n1: 1002
    // items for 1003 headings and presets in the file.
    EXPECT_EQ (items (ZelvIds::PRESET_LIST).size(), 1 + ZelvPresetList::maxEntriesPerGroup + 2);
    EXPECT_FALSE (items (ZelvIds::PRESET_LIST).contains ("2000 p0999"));
    EXPECT_EQ (selection.getList().findPresetIdByName ("p0999"), -1);
    EXPECT_EQ (selection.getList().findPresetIdByName ("n1"), 2001);

    // Writing the list back must not cut it down to what can be listed: all 1001 entries of Big
    // have to survive.
    ASSERT_TRUE (selection.getList().writePresetList());
    EXPECT_EQ (PresetGroup::readFile (userList())->entries.size(), ZelvPresetList::maxEntriesPerGroup + 2);
}

TEST_F (ZelvPresetSelectionTest, WithNoPresetLeftTheEngineDefaultsPlayAndTheRenderIsNotHeldBack)
{
    writeText (userList(), listText (groupText ("A", presetText ("a1"))));
    start ("a1");

    // This test has no factory list either, so the reload finds nothing to request. A pending
    // request left here would keep the render silent with no load to end it.
    userList().deleteFile();
    selection.tick();  // the watch sees the list gone and reloads

    EXPECT_EQ (selection.getPendingPresetId(), -1);
    EXPECT_TRUE (engine.called ("chanter voice"));
    EXPECT_FALSE (selection.isRenderSilent());
    EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "DEFAULT");
}

TEST_F (ZelvPresetSelectionTest, RenamingOntoALaterEntryOfTheGroupReplacesIt)
{
    writeText (userList(), listText (groupText ("A", presetText ("one") + presetText ("two") + presetText ("three"))));
    start ("one");

    // The fourth argument makes this a rename of the current preset. The old three goes and one
    // takes over its name, leaving two and three, so the current id moves from 1001 to 1002.
    ASSERT_TRUE (selection.savePreset ("three", 0, "A", true, false));

    const auto* group = selection.getList().getGroup (0);
    ASSERT_EQ (group->entries.size(), 2);
    EXPECT_EQ (PresetGroup::entryName (*group->entries[0]), "two");
    EXPECT_EQ (PresetGroup::entryName (*group->entries[1]), "three");
    EXPECT_EQ (selection.getCurrentPresetId(), 1002);
}

TEST_F (ZelvPresetSelectionTest, ImportedPresetIsStoredUnderItsNewName)
{
    writeText (userList(), listText (groupText ("A", presetText ("one"))));
    start ("one");
    const auto file = writeText (folders.temp().getChildFile ("in.PST"),
                                 listText (presetText ("Theirs", "FACTORY=\"1\" READONLY=\"1\" GAIN=\"3\""), "Theirs"));

    EXPECT_FALSE (selection.savePreset ("x", 0, "A", false, true));  // no candidate yet
    ASSERT_EQ (selection.getList().checkPresetFileToImport (file), -1);
    ASSERT_TRUE (selection.savePreset ("Mine now", 0, "A", false, true));

    // The imported entry is appended as 1002. It keeps its gain, but the read-only mark from the
    // file is dropped, so the user can change it.
    const auto* entry = selection.getList().getEntry (1002);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (PresetGroup::entryName (*entry), "Mine now");
    EXPECT_FALSE (PresetGroup::isReadOnly (*entry));
    EXPECT_EQ (entry->getIntAttribute ("GAIN"), 3);
    EXPECT_EQ (PresetGroup::readFile (userList())->entries.size(), 2);
}

TEST_F (ZelvPresetSelectionTest, FailedSaveIsReportedAsAFailure)
{
    writeText (userList(), listText (groupText ("A", presetText ("one"))));
    start ("one");
    userList().deleteFile();
    // A folder at the path of the list file makes writing fail.
    userList().createDirectory();

    EXPECT_FALSE (selection.saveCurrentPreset());
    EXPECT_FALSE (selection.savePreset ("x", 7, "nowhere", false, false));
}

TEST_F (ZelvPresetSelectionTest, ChangesOfTheUserListFromOutsideReloadTheInstruments)
{
    addFactoryList ("f.ZVL", "Pipes", presetText ("Highland Pipes"));
    start();
    selection.tick();
    EXPECT_TRUE (engine.calls.isEmpty());

    writeText (userList(), listText (groupText ("New", presetText ("n"))));
    selection.tick();
    // A file that appears or disappears asks for a library rescan as well; a file whose content
    // changed, further down, asks for a plain reload.
    EXPECT_EQ (engine.calls, juce::StringArray ({ "message _zelv_preset_file_added _instruments_are_reloaded", "reload rescan" }));
    EXPECT_EQ (selection.getList().findPresetIdByName ("n"), 1001);

    engine.calls.clear();
    selection.tick();
    EXPECT_TRUE (engine.calls.isEmpty());

    writeText (userList(), listText (groupText ("New", presetText ("n") + presetText ("m"))));
    selection.tick();
    EXPECT_EQ (engine.calls, juce::StringArray ({ "message _zelv_preset_file_modified _instruments_are_reloaded", "reload" }));

    engine.calls.clear();
    userList().deleteFile();
    selection.tick();
    EXPECT_EQ (engine.calls, juce::StringArray ({ "message _zelv_preset_file_deleted _instruments_are_reloaded", "reload rescan" }));

    // Its own writes cause no reload.
    engine.calls.clear();
    ASSERT_TRUE (selection.saveCurrentPreset());
    // Saving can record engine calls of its own, such as the program assignment, so they are
    // cleared before the tick is judged.
    engine.calls.clear();
    selection.tick();
    EXPECT_TRUE (engine.calls.isEmpty());
}

TEST_F (ZelvPresetSelectionTest, NoteSoundingDuringALoadIsResumed)
{
    writeText (userList(), listText (groupText ("A", presetText ("a1") + presetText ("a2"))));
    start ("a1");
    engine.soundingNote = 67;

    // Loads directly, without a request or a rendered block. The note held before the load has to
    // be taken up again once it is done.
    selection.loadPreset (1002);

    EXPECT_TRUE (engine.called ("resume 67"));
    EXPECT_FALSE (selection.isPresetLoading());
}
}
