/*
 * Drives the save dialog as a user would and checks where the preset ends up in the list. Each
 * test calls prepare, which fills in the name and the folder and shows the dialog, then sets both
 * fields and taps save. Messages and the overwrite question appear in the confirmation dialog of
 * the open editor, not in the save dialog itself. A dialog built with a file path imports that
 * file, and one with an empty path saves the current preset.
 */
#include "EditorFixtures.h"
#include "MessagePump.h"
#include "LibraryFixtures.h"
#include "WidgetFixtures.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringParameter.h"
#include "params/Translation.h"
#include "ui/ZelvSavePreset.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::EditorWorld;
using zelvtest::Finger;

// An instance with its editor open (whose dialog shows the save dialog's messages).
struct SaveBench
{
    // The world is declared last, but it is complete before this body runs. The editor must be
    // open before hubDialog is used, because that dialog belongs to its frame.
    SaveBench() { world.openEditor(); }

    ZelvPresetSelection& presets() { return world.source().getPresetSelection(); }
    ZelvPresetList& list() { return presets().getList(); }
    ZelvBoolParameter& moveFile() { return *world.presets().getBoolParameter (ZelvIds::MOVE_FILE); }
    juce::String presetName() { return world.presets().getStringParameter (ZelvIds::PRESET_NAME)->getText(); }
    ConfirmationDialog& hubDialog() { return world.frame().getConfirmationDialog(); }

    // The index of the first group with exactly this name, or -1. The folder box uses the index
    // plus one as its item id.
    int groupNamed (const juce::String& name)
    {
        for (int g = 0; g < list().getNumGroups(); ++g)
            if (list().getGroup (g)->name == name)
                return g;

        return -1;
    }

    // Counts instead of stopping at the first match, which shows whether saving created a folder a
    // second time.
    int groupsNamed (const juce::String& name)
    {
        int count = 0;

        for (int g = 0; g < list().getNumGroups(); ++g)
            count += list().getGroup (g)->name == name ? 1 : 0;

        return count;
    }

    // The group of the preset of that name, or -1.
    int groupOfPreset (const juce::String& name)
    {
        // The group can be worked out from the id alone, but -1 means no such preset and must not
        // be passed on.
        const auto id = list().findPresetIdByName (name);
        return id == -1 ? -1 : ZelvPresetList::groupOf (id);
    }

    // User folders: "Mine" with "Tune A" (the current preset at the end), "Other" with "Reel",
    // "Third" with "Jig".
    void makeUserFolders()
    {
        // Saving makes a preset the current one, so the order matters: "Mine" comes last to leave
        // "Tune A" current.
        for (const auto& [folder, name] : { std::pair { "Other", "Reel" }, std::pair { "Third", "Jig" },
                                            std::pair { "Mine", "Tune A" } })
            ASSERT_TRUE (presets().savePreset (name, -1, folder, false, false));

        ASSERT_EQ (presetName(), "Tune A");
    }

    // Types the name and the folder as the user would and presses save.
    void saveAs (ZelvSavePreset& dialog, const juce::String& name, const juce::String& folder)
    {
        // Neither field announces its change, so the dialog has to read both when save is tapped.
        // A folder that is in the box becomes its selected item; other text stands as typed.
        dialog.getNameEditor().setText (name, false);
        dialog.getFolderBox().setText (folder, juce::dontSendNotification);

        Finger (dialog.getSaveButton()).tap();
    }

    juce::String translated (const char* key) { return world.context().getTranslation()->translate (key); }

    EditorWorld world;
};

// Inherits the bench so that tests can call its helpers directly. Tests that loop over cases make
// a new bench each time instead, since every save changes the list.
class ZelvSavePresetTest : public ::testing::Test, protected SaveBench {};

TEST_F (ZelvSavePresetTest, SavingAFactoryPresetAsANewOneOffersACopyInItsFolder)
{
    ASSERT_TRUE (list().isPresetFactory (presets().getCurrentPresetId()));
    // Switched on beforehand, so finding it off below proves that prepare resets it. A factory
    // preset can't be moved, so the switch is disabled too.
    moveFile().setBoolValue (true, true, false);
    ZelvSavePreset dialog ({}, world.context());

    ASSERT_TRUE (dialog.prepare());
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getNameEditor().getText(), presetName() + " CPY");
    EXPECT_FALSE (moveFile().getBoolValue());
    EXPECT_FALSE (moveFile().isEnabled());
    // Item ids are the group index plus one, as JUCE keeps 0 for no selection.
    EXPECT_EQ (dialog.getFolderBox().getSelectedId(), presets().getCurrentGroup() + 1);
    EXPECT_EQ (dialog.getFolderBox().getText(), list().getGroup (presets().getCurrentGroup())->name);
}

TEST_F (ZelvSavePresetTest, AUserPresetMayBeMovedUnderItsOwnName)
{
    makeUserFolders();
    ZelvSavePreset dialog ({}, world.context());
    ASSERT_TRUE (dialog.prepare());
    EXPECT_TRUE (moveFile().isEnabled());
    EXPECT_FALSE (moveFile().getBoolValue());

    // The switch also changes the proposed name: a move keeps "Tune A", and going back to a copy
    // proposes "Tune A CPY" again.
    Finger (dialog.getMoveButton()).tap();
    EXPECT_TRUE (moveFile().getBoolValue());
    EXPECT_EQ (dialog.getNameEditor().getText(), "Tune A");
    Finger (dialog.getMoveButton()).tap();
    EXPECT_EQ (dialog.getNameEditor().getText(), "Tune A CPY");
}

TEST (ZelvSavePresetCasesTest, SavingKeepsTheListFreeOfClashes)
{
    struct Case
    {
        const char* what;
        const char* name;
        const char* folder;
        bool move;
        const char* messageKey;   // the message shown instead of storing, if any
        const char* storedIn;     // the folder the name then lies in ("" nowhere)
    };

    // A name may exist only once in the whole list. "Jig" lies in "Third", so saving it in "Mine"
    // is refused and it stays where it was. "Tune A" can't be copied to "Other" under its own
    // name, but with the move switched on it goes there. The empty name shows no message, and its
    // last check is skipped.
    const Case cases[] {
        { "a new name in the current folder", "Tune B", "Mine", false, nullptr, "Mine" },
        { "a typed new folder", "Tune C", "Fresh", false, nullptr, "Fresh" },
        { "a typed folder that exists", "Tune D", "Other", false, nullptr, "Other" },
        { "a name of a third folder", "Jig", "Mine", false,
          "_A_preset_with_the_same_name_already_exists_in_other_folder", "Third" },
        { "a copy elsewhere under a name of the current folder", "Tune A", "Other", false,
          "_You_cant_make_a_copy_of_a_preset_with_the_same_name", "Mine" },
        { "moved under its own name", "Tune A", "Other", true, nullptr, "Other" },
        { "an empty name", "", "Mine", false, nullptr, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SaveBench bench;
        bench.makeUserFolders();
        ZelvSavePreset dialog ({}, bench.world.context());
        ASSERT_TRUE (dialog.prepare());

        if (c.move)
            Finger (dialog.getMoveButton()).tap();

        bench.saveAs (dialog, c.name, c.folder);

        // The dialog closes in every case, even when a message appears and nothing is stored.
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_EQ (bench.hubDialog().isVisible(), c.messageKey != nullptr);

        if (c.messageKey != nullptr)
        {
            EXPECT_EQ (bench.hubDialog().getTextLabel().getText(), bench.translated (c.messageKey));
        }

        if (juce::String (c.storedIn).isNotEmpty())
        {
            EXPECT_EQ (bench.groupOfPreset (c.name), bench.groupNamed (c.storedIn));
            // A folder typed under an existing name must be reused, and a new one made just once.
            EXPECT_EQ (bench.groupsNamed (c.storedIn), 1);
        }
    }
}

TEST (ZelvSavePresetCasesTest, ANameAlreadyInTheChosenFolderIsOverwrittenOnlyOnYes)
{
    for (const bool yes : { true, false })
    {
        SCOPED_TRACE (yes ? "yes" : "no");
        SaveBench bench;
        bench.makeUserFolders();
        const auto other = bench.groupNamed ("Other");
        // Taken before saving, because the number must be the same after both answers: yes
        // replaces the preset in place and adds no second "Reel".
        const auto entries = bench.list().getGroup (other)->entries.size();
        ZelvSavePreset dialog ({}, bench.world.context());
        ASSERT_TRUE (dialog.prepare());

        bench.saveAs (dialog, "Reel", "Other");
        auto& question = bench.hubDialog();
        ASSERT_TRUE (question.isVisible());
        // A plain message uses the same dialog, so being visible isn't enough to show that it
        // asks.
        EXPECT_TRUE (question.isAsking());
        EXPECT_EQ (question.getTitleLabel().getText(), bench.translated ("_Overwrite_confirmation"));
        EXPECT_EQ (question.getYesButton().getButtonText(), bench.translated ("_Overwrite"));
        EXPECT_FALSE (dialog.isVisible());

        Finger (yes ? question.getYesButton() : question.getNoButton()).tap();

        // On yes the overwritten preset becomes the current one; on no the current preset stays.
        EXPECT_EQ (bench.presetName(), yes ? "Reel" : "Tune A");
        EXPECT_EQ (bench.list().getGroup (bench.groupNamed ("Other"))->entries.size(), entries);
    }
}

TEST_F (ZelvSavePresetTest, AnImportedPresetKeepsItsNameAndFolder)
{
    const auto file = world.context().tempFolder() + "exported.PST";
    const auto current = presetName();
    // Exports the current preset to get a valid file to import.
    ASSERT_TRUE (presets().exportCurrentPreset (juce::File (file)));

    ZelvSavePreset dialog (file, world.context());
    ASSERT_TRUE (dialog.prepare());
    // An import proposes the name as it is, without the " CPY" that a copy gets.
    EXPECT_EQ (dialog.getNameEditor().getText(), current);
    EXPECT_EQ (dialog.getFolderBox().getSelectedId(), groupOfPreset (current) + 1);

    saveAs (dialog, "Imported", "Mine");
    EXPECT_EQ (groupOfPreset ("Imported"), groupNamed ("Mine"));

    // A file whose preset has no name imports as "DEFAULT".
    auto xml = juce::parseXML (juce::File (file));
    ASSERT_NE (xml, nullptr);

    // Removes the name from each element directly below the root and writes the file back to the
    // same path.
    for (auto* preset : xml->getChildIterator())
        preset->removeAttribute ("NAME");

    ASSERT_TRUE (xml->writeTo (juce::File (file)));
    // The same dialog is prepared again and shows the changed file, so prepare has to read it anew
    // each time.
    ASSERT_TRUE (dialog.prepare());
    EXPECT_EQ (dialog.getNameEditor().getText(), "DEFAULT");
}

TEST_F (ZelvSavePresetTest, AFolderOrAFileThatIsNoPresetIsNotImported)
{
    const juce::File temp (world.context().tempFolder());
    zelvtest::writeText (temp.getChildFile ("notes.PST"), "no preset here");

    // A folder, a file without preset data, a missing file and a path that isn't absolute. For
    // each, prepare must return false and leave the dialog hidden.
    for (const auto& path : { temp.getFullPathName(), temp.getChildFile ("notes.PST").getFullPathName(),
                              temp.getChildFile ("missing.PST").getFullPathName(), juce::String ("relative.PST") })
    {
        SCOPED_TRACE (path);
        ZelvSavePreset dialog (path, world.context());
        EXPECT_FALSE (dialog.prepare());
        EXPECT_FALSE (dialog.isVisible());
    }
}
}
