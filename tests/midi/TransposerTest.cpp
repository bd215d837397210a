/*
 * Checks the map that moves single notes to others, stored as two lists in which the same index
 * holds a note and its replacement. Only moved notes are stored; a note that is not found maps to
 * itself. setNote takes an offset while the lists and the XML hold the resulting note, so the
 * tests compare pairs. The name and id describe a map and are handled apart from its notes.
 */
#include "midi/Transposer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Writes each pair as in>out in stored order, so a comparison also catches a changed order.
juce::String pairsOf (const Transposer& t)
{
    juce::StringArray pairs;
    for (int i = 0; i < t.size(); ++i)
        pairs.add (juce::String (t.noteIn[i]) + ">" + juce::String (t.noteOut[i]));
    return pairs.joinIntoString (" ");
}

// EXPECT_NE records a failure but does not stop the test, and the callers dereference the result,
// so the text passed in has to be well-formed XML.
std::unique_ptr<juce::XmlElement> parse (const char* xml)
{
    auto element = juce::parseXML (juce::String (xml));
    EXPECT_NE (element, nullptr);
    return element;
}

TEST (TransposerTest, ANewMapIsTheEmptyCustomMap)
{
    const Transposer t;
    EXPECT_EQ (t.name, "_custom");
    EXPECT_EQ (t.id, -2);
    EXPECT_EQ (t.size(), 0);
    EXPECT_EQ (t.getOffset (5), 0);
    EXPECT_EQ (t.map (5), 5);
}

TEST (TransposerTest, ReadsPairsFromChildrenOfAnyTagAndDropsUnmovedNotes)
{
    const auto xml = parse ("<TRANSPOSER name=\"_mode_dorian\" id=\"1\">"
                            "<NOTE noteIn=\"4\" noteOut=\"3\"/><NOTE noteIn=\"0\" noteOut=\"0\"/>"
                            "<Note noteIn=\"16\" noteOut=\"15\"/><X noteIn=\"-1\" noteOut=\"-3\"/>"
                            "<Y noteIn=\"7\"/><Z noteIn=\"12abc\" noteOut=\"x13\"/></TRANSPOSER>");
    Transposer t;
    // This pair, 40>42, must be missing from the result, which shows that reading replaces the
    // notes already there.
    t.setNote (40, 2);
    t.readXml (*xml);

    EXPECT_EQ (t.name, "_mode_dorian");
    EXPECT_EQ (t.id, 1);
    // 0>0 dropped; 7 without noteOut reads 0; "12abc" reads 12 and "x13" reads 0.
    EXPECT_EQ (pairsOf (t), "4>3 16>15 -1>-3 7>0 12>0");
    // The offset is derived from the pair: 3 - 4 = -1. Note 5 has no pair and so gives 0.
    EXPECT_EQ (t.getOffset (4), -1);
    EXPECT_EQ (t.getOffset (5), 0);
    EXPECT_EQ (t.map (-1), -3);

    // The parsed element is destroyed at the end of this statement, so the map has to copy what it
    // needs. A missing name reads as GHB, not as the _custom of a newly made map.
    const Transposer defaults (*parse ("<Transposer/>"));
    EXPECT_EQ (defaults.name, "GHB");
    EXPECT_EQ (defaults.id, -2);
}

TEST (TransposerTest, WritesNameAndPairsButNoIdAndReadsThemBack)
{
    Transposer custom;
    custom.setNote (5, 2);
    custom.setNote (-3, -1);
    juce::XmlElement preset ("MIDI");
    // An existing child shows that writeXml adds to the element: the map has to come second, at
    // index 1.
    preset.createNewChildElement ("FIRST");
    custom.writeXml (preset);

    auto* written = preset.getChildElement (1);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "Transposer");
    EXPECT_FALSE (written->hasAttribute ("id"));
    // Offsets are written as target notes: 5 + 2 = 7 and -3 - 1 = -4. With no id in the text,
    // reading it back gives the default -2.
    EXPECT_EQ (written->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Transposer name=\"_custom\"><Note noteIn=\"5\" noteOut=\"7\"/><Note noteIn=\"-3\" noteOut=\"-4\"/></Transposer>");

    const Transposer readBack (*written);
    EXPECT_EQ (readBack.name, "_custom");
    EXPECT_EQ (readBack.id, -2);
    EXPECT_EQ (pairsOf (readBack), pairsOf (custom));
}

TEST (TransposerTest, SetNoteMovesAddsAndRemovesNotes)
{
    Transposer t;
    t.setNote (5, 0);  // absent, offset 0: nothing
    EXPECT_EQ (t.size(), 0);

    t.setNote (5, 2);
    t.setNote (9, -1);
    EXPECT_EQ (pairsOf (t), "5>7 9>8");

    // The offset counts from the note itself and not from its present target, so 5 goes to 8 and
    // not to 10; the pair keeps its place in the list.
    t.setNote (5, 3);
    EXPECT_EQ (pairsOf (t), "5>8 9>8");

    t.setNote (5, 0);
    EXPECT_EQ (pairsOf (t), "9>8");
    t.setNote (9, 0);
    EXPECT_EQ (t.size(), 0);

    // Duplicates (from another writer) are all moved; after a removal the next entry is skipped.
    t.noteIn = { 4, 4, 4 };
    // Set directly, because setNote changes an existing pair and would never add a second one for
    // the same note. Both lists must have the same length.
    t.noteOut = { 5, 6, 7 };
    t.setNote (4, 0);
    EXPECT_EQ (pairsOf (t), "4>6");
}

// The working map takes over the notes but stays the custom map, with its own name and id. Its
// earlier pair 1>2 is replaced, not merged.
TEST (TransposerTest, CopyFromTakesTheNotesOnly)
{
    Transposer dorian (*parse ("<T name=\"_mode_dorian\" id=\"1\"><N noteIn=\"4\" noteOut=\"3\"/></T>"));
    Transposer working;
    working.setNote (1, 1);

    working.copyFrom (dorian);
    EXPECT_EQ (pairsOf (working), "4>3");
    EXPECT_EQ (working.name, "_custom");
    EXPECT_EQ (working.id, -2);

    // Copying a map onto itself must not empty it, as clearing the target before reading the
    // source would do.
    working.copyFrom (working);
    EXPECT_EQ (pairsOf (working), "4>3");
}

TEST (TransposerTest, ClearingAListDeletesEveryMap)
{
    juce::OwnedArray<Transposer> modes;  // the leak check of a sanitized build sees any map left
    for (int i = 0; i < 3; ++i)
        modes.add (new Transposer());

    clearTransposerArray (modes);
    EXPECT_TRUE (modes.isEmpty());

    // Clearing a list that is already empty must do nothing.
    clearTransposerArray (modes);
    EXPECT_TRUE (modes.isEmpty());
}
}
