/*
 * Checks how a note parameter stores, words and shares its note number. The fixture joins a note
 * that starts at 70 to a notation whose choice of names is itself a parameter, so changing that
 * choice has to reach the note. Helpers count the change messages the note sends and the calls its
 * owner receives, which are two separate paths.
 */
#include "params/ZelvNoteParameter.h"

#include "params/ZelvStringEnumParameter.h"

#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ZelvNoteParameterTest : public ::testing::Test
{
protected:
    ZelvNoteParameterTest() { notation->attachNotationParameter (&notationChoice); }
    zelvtest::SharedNotation shared;
    NotationManager* notation = shared.notation;
    ZelvStringEnumParameter notationChoice { "NOTATION", "_notation", "_general", nullptr, true };
    ZelvNoteParameter note { "FONDAMENTAL", "_fondamental", "_tone_grp", nullptr, 70, notation };
};

TEST_F (ZelvNoteParameterTest, NotesAreClampedAndTheDisplayRangeStartsAtMinusOne)
{
    // Stored notes run from -2 to 127, and a fraction is cut towards zero: 64.9 gives 64 and -1.5
    // gives -1, not -2.
    const std::pair<double, int> cases[] = { { 200, 127 }, { -5, -2 }, { 64.9, 64 }, { -1.5, -1 }, { 127, 127 } };

    for (const auto& [given, stored] : cases)
    {
        note.setDisplayValue (given, true);
        EXPECT_EQ (note.getNote(), stored) << given;
        EXPECT_EQ (note.getDisplayValue(), stored);
    }

    note.setNote (300, true);
    EXPECT_EQ (note.getNote(), 127);
    EXPECT_EQ (note.getDisplayMinimum(), -1.0);
    EXPECT_EQ (note.getDisplayMaximum(), 127.0);
    EXPECT_EQ (note.getDisplayStep(), 1.0);
    EXPECT_EQ (note.getRangeVersion(), 1);
}

TEST_F (ZelvNoteParameterTest, TextsAreNoteNamesOrControllerNumbers)
{
    EXPECT_EQ (note.getValueText(), "Bb3");
    note.setNote (-1, true);
    EXPECT_EQ (note.getValueText(), "-");

    note.setShowNoteName (false);
    note.setNote (64, true);
    EXPECT_EQ (note.getValueText(), "CC 64");
    note.setNote (-2, true);
    EXPECT_EQ (note.getValueText(), "-");
}

TEST_F (ZelvNoteParameterTest, ANotationChangeRepaintsAndMidiValuesSetTheNote)
{
    zelvtest::ChangeCounter changes (note);
    // The note number stays 70 here; its text alone goes from Bb3 to Low A, so the note has to
    // send a change.
    notationChoice.setSelectedValue (3, false);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (note.getValueText(), "Low A");

    zelvtest::RecordingOwner owner;
    note.setOwner (&owner);
    note.setFromMidiValue (72);
    EXPECT_EQ (note.getNote(), 72);
    EXPECT_EQ (owner.count(), 1);
}

TEST_F (ZelvNoteParameterTest, LinkingTakesTheOtherNoteWithoutTellingTheOwner)
{
    ZelvNoteParameter other ("OTHER", "_l", "_g", nullptr, 500, notation);  // initial note stored as given
    zelvtest::RecordingOwner owner, otherOwner;
    note.setOwner (&owner);
    other.setOwner (&otherOwner);
    zelvtest::ChangeCounter changes (note);

    note.linkTo (&other);
    // Linking clamps the 500 to 127 on both sides.
    EXPECT_EQ (note.getNote(), 127);
    EXPECT_EQ (other.getNote(), 127);
    EXPECT_EQ (changes.take(), 1);

    note.setNote (60, false);
    EXPECT_EQ (other.getNote(), 60);
    // This one call comes from setNote, so linkTo itself told nobody; the linked parameter follows
    // to 60 without its own owner hearing of it.
    EXPECT_EQ (owner.count(), 1);
    EXPECT_EQ (otherOwner.count(), 0);
}
}
