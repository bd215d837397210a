/*
 * Checks the note names given for MIDI note numbers in three notations and how a parameter chooses
 * between them. The fixture attaches an enum parameter to the shared manager, and selecting a
 * value there changes what the static getNoteName returns. Selected values count from 1, while the
 * notation index counts from 0. The last test asks for a name without setting up a manager.
 */
#include "params/NotationManager.h"

#include "params/ZelvStringEnumParameter.h"

#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class NotationManagerTest : public ::testing::Test
{
protected:
    NotationManagerTest()
    {
        notation->attachNotationParameter (&parameter);
    }

    // Must stay first: notation is read from shared, and the parameter attached to that manager is
    // destroyed before it.
    zelvtest::SharedNotation shared;
    NotationManager* notation = shared.notation;
    ZelvStringEnumParameter parameter { "NOTATION", "_notation", "_general", nullptr, true };
};

struct NoteNameCase
{
    int note;
    const char* international;
    const char* bretonne;
    const char* scottish;
};

TEST_F (NotationManagerTest, NamesNotesInEachNotation)
{
    // The octave is the note divided by 12, minus 2: 60 gives 5 - 2 = 3, so C3, and 127 gives 10 -
    // 2 = 8, so G8. The Scottish names cover 68 to 83, with 67 and 84 as the neighbours just
    // outside. Numbers outside 0 to 127 give a dash.
    const NoteNameCase cases[] = {
        { 60, "C3", "Do3", "C3" },      { 69, "A3", "La3", "Low G#" }, { 70, "Bb3", "Sib3", "Low A" },
        { 67, "G3", "Sol3", "G3" },     { 68, "Ab3", "Lab3", "Low G" }, { 72, "C4", "Do4", "B" },
        { 80, "Ab4", "Lab4", "High G" }, { 83, "B4", "Si4", "High A#" }, { 84, "C5", "Do5", "C5" },
        { 0, "C-2", "Do-2", "C-2" },    { 11, "B-2", "Si-2", "B-2" },  { 127, "G8", "Sol8", "G8" },
        { -1, "-", "-", "-" },          { 128, "-", "-", "-" },
    };

    for (int choice = 1; choice <= 3; ++choice)
    {
        parameter.setSelectedValue (choice, false);

        for (const auto& c : cases)
        {
            const char* expected = choice == 1 ? c.international : choice == 2 ? c.bretonne : c.scottish;
            EXPECT_EQ (NotationManager::getNoteName (c.note), expected) << "note " << c.note << ", notation " << choice;
        }
    }
}

TEST_F (NotationManagerTest, AttachingListsTheThreeNotationsAndSelectsTheFirst)
{
    ASSERT_EQ (parameter.getNumItems(), 3);
    EXPECT_EQ (parameter.getItemLabelKey (0), "_international");
    EXPECT_EQ (parameter.getItemLabelKey (1), "_bretonne");
    EXPECT_EQ (parameter.getItemLabelKey (2), "_scottish");
    EXPECT_EQ (parameter.getSelectedValue(), 1);
    EXPECT_EQ (parameter.getOwner(), notation);
    EXPECT_EQ (notation->getNotationIndex(), 0);
}

TEST_F (NotationManagerTest, EverySelectionSendsAChangeAndNoSelectionNamesLikeInternational)
{
    zelvtest::ChangeCounter changes (*notation);
    parameter.setSelectedValue (3, false);
    EXPECT_EQ (changes.take(), 1);

    notation->parameterChanged (&parameter);  // unchanged, still told
    EXPECT_EQ (changes.take(), 1);

    // The index is the selected value minus 1, so -1 becomes -2. Note 70 tells the notations apart
    // here, as the Scottish one would call it Low A.
    parameter.setSelectedValue (-1, false);
    EXPECT_EQ (notation->getNotationIndex(), -2);
    EXPECT_EQ (NotationManager::getNoteName (70), "Bb3");
}

TEST (NotationManagerWithoutInstanceTest, NamesLikeInternational)
{
    EXPECT_EQ (NotationManager::getNoteName (70), "Bb3");
}
}
