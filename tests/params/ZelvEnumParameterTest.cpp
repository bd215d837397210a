/*
 * Tests choice parameters, whose items pair a value with a label and whose selection reads -1 when
 * the chosen value is not among the items. The fixture builds a three-item choice with an owner
 * that counts what it is told, plus a notation driven by a choice of its own. The fixture's tests
 * check selection, the items version, links and relabelling on one thread. The last test rebuilds
 * two lists on one thread while another selects and reads, and counts values and labels that do
 * not match.
 */
#include "params/ZelvEnumParameter.h"

#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvStringEnumParameter.h"

#include "ParameterTestSupport.h"
#include "RealTimeCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class ZelvEnumParameterTest : public ::testing::Test
{
protected:
    ZelvEnumParameterTest()
    {
        // From here on a selection in notationChoice changes the notation, which the relabelling
        // test uses to rename note items.
        notation->attachNotationParameter (&notationChoice);

        for (int v = 1; v <= 3; ++v)
            choice.addItem (v, "_item_" + juce::String (v));

        // Set after the items are in place, so count() covers just what a test does itself.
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
    // With true as second argument the owner is not told, so the count of 1 below comes from the
    // fall from 2 to -1 alone.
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
    // Values start at 1 here and indexes at 0, so value 3 sits at index 2.
    EXPECT_EQ (choice.indexOfValue (3), 2);
    EXPECT_EQ (choice.indexOfValue (4), -1);
    EXPECT_EQ (choice.getItemsVersion(), 1);  // retranslated once at construction
}

TEST_F (ZelvEnumParameterTest, TheItemsVersionWrapsAfterAHundredNotifications)
{
    zelvtest::ChangeCounter changes (choice);
    const int start = choice.getItemsVersion();

    // The version starts at 1 and is back at 1 after 100 steps, so two equal versions do not prove
    // that the items stayed the same.
    for (int i = 0; i < 100; ++i)
        choice.notifyItemsChanged();

    EXPECT_EQ (choice.getItemsVersion(), start);
    EXPECT_GE (changes.take(), 1);
}

TEST_F (ZelvEnumParameterTest, ClearingItemsSelectsNothingWithoutAWord)
{
    choice.setSelectedValue (2, true);
    zelvtest::ChangeCounter changes (choice);
    // Discards what was counted so far, so the 0 expected below speaks for clearItems() alone.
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

    // The side that links takes over the other's value: choice becomes 3, and its owner hears
    // nothing.
    choice.linkTo (&shown);
    EXPECT_EQ (choice.getSelectedValue(), 3);
    EXPECT_EQ (owner.count(), 0);

    // The link carries the new value across, but only the owner of the parameter that was set is
    // told.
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
    // Both labels change, note 70 from "Bb3" to "Low A" and note 72 to "B", yet a single change
    // message covers them.
    notationChoice.setSelectedValue (3, false);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (notes.getItemText (0), "Low A");
    EXPECT_EQ (notes.getItemText (1), "B");
    EXPECT_NE (notes.getItemsVersion(), version);

    notes.setItemNote (2, 74);
    EXPECT_EQ (notes.getItemText (1), "C#");
    EXPECT_EQ (notes.getNoteOfValue (2), 74);
    // 0 means that no item has this value; the race test below counts on it.
    EXPECT_EQ (notes.getNoteOfValue (5), 0);
    notes.setItemNote (5, 60);  // no such item: nothing
    EXPECT_EQ (notes.getNumItems(), 2);
}

// The message thread rebuilds the lists (from one item to many, so the arrays move) while an
// audio thread selects and reads: every read sees a value and a label that belong together, and
// the audio side neither allocates nor locks a mutex.
TEST (ZelvEnumParameterRaceTest, AudioThreadReadsStayWholeWhileTheItemsAreRebuilt)
{
    constexpr int maxItems = 40;
    ZelvStringEnumParameter choice ("METRONOME_MEASURE", "_measure", "_general", nullptr, false);
    ZelvNoteEnumParameter notes ("CHANTER_NOTE", "_note", "_chanter", nullptr, nullptr);

    juce::StringArray keys { "" }, names { "" };  // index v: the label of value v
    for (int v = 1; v <= maxItems; ++v)
    {
        keys.add ("_item_" + juce::String (v));
        names.add (NotationManager::getNoteName (60 + v));
    }

    const auto rebuild = [&] (int count)
    {
        // Between the clearing and the refill a reader may find no item, which is why it accepts
        // -1, 0 and empty text.
        choice.clearItems();
        notes.clearItems();

        for (int v = 1; v <= count; ++v)
        {
            choice.addItem (v, keys[v]);
            notes.addNoteItem (v, 60 + v, v % 2 == 0);
        }

        choice.retranslate();
        notes.relabel();
        // Writes the note this item already has, so what the reader expects of that value still
        // holds.
        notes.setItemNote (count, 60 + count);
        choice.notifyItemsChanged();
        notes.notifyItemsChanged();
    };
    rebuild (maxItems);

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    // Plain ints are enough, because the audio thread writes them and this thread reads them only
    // after join().
    int mismatches = 0, allocations = 0, locks = 0;

    std::thread audio ([&]
    {
        const zelvtest::ScopedRealTimeCheck check;

        for (int i = 0; ! stop.load(); ++i)
        {
            // v runs through 1 to 40 and starts over: i = 39 gives 40 and i = 40 gives 1.
            const int v = 1 + i % maxItems;
            notes.setSelectedValue (v, false);
            choice.setSelectedValue (v, true);

            const auto selected = notes.getSelectedValue();
            const auto text = notes.getValueText();
            if ((selected != v && selected != -1) || (text.isNotEmpty() && text != names[v]))
                ++mismatches;

            const auto note = notes.getNoteOfValue (v);
            if (note != 0 && note != 60 + v)
                ++mismatches;

            const int index = choice.indexOfValue (v);
            const auto label = choice.getItemText (v - 1);
            const auto shown = choice.getValueText();
            if ((index != -1 && index != v - 1) || (label.isNotEmpty() && label != keys[v])
                || (shown.isNotEmpty() && shown != keys[v]))
                ++mismatches;

            rounds.fetch_add (1);
        }

        // The counts have to be copied out before the check goes out of scope at the end of the
        // thread.
        allocations = check.getAllocations();
        locks = check.getLocks();
    });

    // Goes on until both sides have done 3000 rounds, so a late start of the audio thread cannot
    // leave the race untried. The size climbs from 1 to 40, then drops back to 1.
    for (int n = 0; n < 3000 || rounds.load() < 3000; ++n)
        rebuild (1 + n % maxItems);

    stop.store (true);
    audio.join();

    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (notes.getNumItems(), choice.getNumItems());
    if (zelvtest::ScopedRealTimeCheck::isAvailable())
    {
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);
    }
}
}
