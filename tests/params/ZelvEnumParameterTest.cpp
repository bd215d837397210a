#include "params/ZelvEnumParameter.h"

#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvStringEnumParameter.h"

#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ZelvEnumParameterTest : public ::testing::Test
{
protected:
    ZelvEnumParameterTest()
    {
        notation->attachNotationParameter (&notationChoice);

        for (int v = 1; v <= 3; ++v)
            choice.addItem (v, "_item_" + juce::String (v));

        choice.setOwner (&owner);
    }

    zelvtest::SharedNotation shared;
    NotationManager* notation = shared.notation;
    ZelvStringEnumParameter notationChoice { "NOTATION", "_notation", "_general", nullptr, true };
    ZelvStringEnumParameter choice { "AUDIO_OUTPUT_TYPE", "_output", "_general", nullptr, true };
    zelvtest::RecordingOwner owner;
};

TEST_F (ZelvEnumParameterTest, AValueThatIsNoItemSelectsNothing)
{
    choice.setSelectedValue (2, true);
    choice.setSelectedValue (7, false);

    EXPECT_EQ (choice.getSelectedValue(), -1);
    EXPECT_EQ (owner.count(), 1);
    EXPECT_EQ (choice.getValueText(), "");

    choice.setSelectedValue (9, false);  // still nothing: no change
    EXPECT_EQ (owner.count(), 1);
}

TEST_F (ZelvEnumParameterTest, ItemsKeepTheirFirstLabelAndTextsOutOfRangeAreEmpty)
{
    choice.addItem (2, "_replaced");
    EXPECT_FALSE (choice.addValue (3));

    ASSERT_EQ (choice.getNumItems(), 3);
    EXPECT_EQ (choice.getItemText (1), "_item_2");  // no dictionary: the key itself
    EXPECT_EQ (choice.getItemText (-1), "");
    EXPECT_EQ (choice.getItemText (3), "");
    EXPECT_EQ (choice.indexOfValue (3), 2);
    EXPECT_EQ (choice.indexOfValue (4), -1);
    EXPECT_EQ (choice.getItemsVersion(), 1);  // retranslated once at construction
}

TEST_F (ZelvEnumParameterTest, TheItemsVersionWrapsAfterAHundredNotifications)
{
    zelvtest::ChangeCounter changes (choice);
    const int start = choice.getItemsVersion();

    for (int i = 0; i < 100; ++i)
        choice.notifyItemsChanged();

    EXPECT_EQ (choice.getItemsVersion(), start);
    EXPECT_GE (changes.take(), 1);
}

TEST_F (ZelvEnumParameterTest, ClearingItemsSelectsNothingWithoutAWord)
{
    choice.setSelectedValue (2, true);
    zelvtest::ChangeCounter changes (choice);
    changes.take();
    const int version = choice.getItemsVersion();

    choice.clearItems();

    EXPECT_EQ (choice.getNumItems(), 0);
    EXPECT_EQ (choice.getSelectedValue(), -1);
    EXPECT_EQ (choice.getItemText (0), "");
    EXPECT_EQ (choice.getItemsVersion(), version);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (owner.count(), 0);
}

TEST_F (ZelvEnumParameterTest, LinkedChoicesFollowSilently)
{
    ZelvStringEnumParameter shown ("SHOWN", "_l", "_g", nullptr, false);
    for (int v = 1; v <= 3; ++v)
        shown.addItem (v, "_x");
    shown.setSelectedValue (3, true);
    zelvtest::RecordingOwner shownOwner;
    shown.setOwner (&shownOwner);

    choice.linkTo (&shown);
    EXPECT_EQ (choice.getSelectedValue(), 3);
    EXPECT_EQ (owner.count(), 0);

    choice.setSelectedValue (1, false);
    EXPECT_EQ (shown.getSelectedValue(), 1);
    EXPECT_EQ (owner.count(), 1);
    EXPECT_EQ (shownOwner.count(), 0);
    EXPECT_FALSE (shown.isStandardPopup());
}

TEST_F (ZelvEnumParameterTest, NoteItemsAreRelabelledWhenTheNotationChanges)
{
    ZelvNoteEnumParameter notes ("MIDI_CHANTER_IN_NOTE", "_in", "_midi", nullptr, notation);
    notes.addNoteItem (1, 70, true);
    notes.addNoteItem (2, 72, false);
    notes.addNoteItem (2, 99, true);  // the value exists: nothing changes
    notes.setSelectedValue (1, true);
    const int version = notes.getItemsVersion();

    EXPECT_EQ (notes.getValueText(), "Bb3");
    EXPECT_TRUE (notes.getItemFlag (0));
    EXPECT_EQ (notes.getNumItems(), 2);
    EXPECT_FALSE (notes.isStandardPopup());

    zelvtest::ChangeCounter changes (notes);
    notationChoice.setSelectedValue (3, false);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (notes.getItemText (0), "Low A");
    EXPECT_EQ (notes.getItemText (1), "B");
    EXPECT_NE (notes.getItemsVersion(), version);

    notes.setItemNote (2, 74);
    EXPECT_EQ (notes.getItemText (1), "C#");
    EXPECT_EQ (notes.getNoteOfValue (2), 74);
    EXPECT_EQ (notes.getNoteOfValue (5), 0);
    notes.setItemNote (5, 60);  // no such item: nothing
    EXPECT_EQ (notes.getNumItems(), 2);
}
}
