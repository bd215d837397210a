/*
 * Checks the start state of a mapping record built from an id, a label key and a group key, then
 * that attach, setNumber and setIsCC change the fields read back directly, starting from number
 * -1.
 */
#include "midi/MidiAssignment.h"

#include <gtest/gtest.h>

namespace
{
TEST (MidiAssignmentTest, ANewRecordIsUnassignedMomentaryAndNotInverted)
{
    MidiAssignment a ("VOLUME", "_volume", "_general");

    EXPECT_EQ (a.id, "VOLUME");
    EXPECT_EQ (a.labelKey, "_volume");
    EXPECT_EQ (a.groupKey, "_general");
    EXPECT_FALSE (a.inList);
    EXPECT_FALSE (a.isContinuous);
    EXPECT_TRUE (a.isCC);
    EXPECT_EQ (a.number, -1);
    EXPECT_FALSE (a.inversed);
    EXPECT_EQ (a.switchType, MidiAssignment::momentary);

    a.attach (true, 4);
    a.setNumber (7);
    a.setIsCC (false);
    EXPECT_TRUE (a.inList);
    EXPECT_TRUE (a.isContinuous);
    EXPECT_EQ (a.listIndex, 4);
    EXPECT_EQ (a.number, 7);
    EXPECT_FALSE (a.isCC);
}
}
