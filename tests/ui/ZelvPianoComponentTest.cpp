/*
 * Checks how the piano on the KeyboardPanel follows the parameters: the chanter's note list sets
 * its range and key width, and the notation sets the names on its C keys. The tests write to the
 * parameters of a WidgetWorld and read the piano back. Notes set before the panel is built count
 * at once, while later changes need the message queue pumped first.
 */
#include "EditorFixtures.h"
#include "MessagePump.h"
#include "WidgetFixtures.h"

#include "params/NotationManager.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/KeyboardPanel.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::Finger;
using zelvtest::WidgetWorld;

// Replaces the whole list. Item ids count from 1, and the change is announced once, after the last
// note is in. An empty array leaves the list empty.
void setNotes (ZelvNoteEnumParameter& p, const juce::Array<int>& notes)
{
    p.clearItems();

    for (int i = 0; i < notes.size(); ++i)
        p.addNoteItem (i + 1, notes[i], false);

    p.notifyItemsChanged();
}

// Both ends are included when they differ by an even number: 67 to 81 gives 67, 69 and so on up to
// 81, eight notes.
juce::Array<int> everyOther (int from, int to)
{
    juce::Array<int> notes;

    for (int n = from; n <= to; n += 2)
        notes.add (n);

    return notes;
}

TEST (ZelvPianoComponentTest, ShowsTheChantersRangeInWholeWhiteKeysOfAtMost80Pixels)
{
    struct Case
    {
        const char* what;
        juce::Array<int> notes;
        int lowest, highest, whiteKeys, keyWidth;
    };

    // Only the lowest and highest note matter. Black ends move outwards: 66 becomes 65 and 80
    // becomes 81. The width is 1024 shared among the white keys in whole pixels, at most 80: nine
    // keys would get 113 and are held to 80, while 36 keys get 28.
    const Case cases[] {
        { "G4 to A5", everyOther (67, 81), 67, 81, 9, 80 },
        { "ends on black keys move out", everyOther (66, 80), 65, 81, 10, 80 },
        { "no notes", {}, 60, 79, 12, 80 },
        { "five octaves", { 36, 50, 96 }, 36, 96, 36, 28 },
    };

    WidgetWorld world;
    auto& chanterNotes = *world.presets().getNoteEnumParameter (ZelvIds::CHANTER_NOTE);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setNotes (chanterNotes, c.notes);
        KeyboardPanel page (world.context());
        auto& piano = page.getPiano();

        EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 0, 1024, 494));
        EXPECT_EQ (piano.getName(), "upperKeyboard");
        EXPECT_EQ (piano.getMidiChannel(), 16);
        EXPECT_EQ (piano.getRangeStart(), c.lowest);
        EXPECT_EQ (piano.getRangeEnd(), c.highest);
        EXPECT_EQ (piano.getWhiteKeyCount(), c.whiteKeys);
        EXPECT_FLOAT_EQ (piano.getKeyWidth(), (float) c.keyWidth);
        // The top 16 pixels stay free, and 16 + 478 fills the page's height of 494.
        EXPECT_EQ (piano.getBounds(), juce::Rectangle<int> (0, 16, c.whiteKeys * c.keyWidth, 478));
    }
}

TEST (ZelvPianoComponentTest, FollowsTheChantersNotesWhenTheyChange)
{
    WidgetWorld world;
    auto& chanterNotes = *world.presets().getNoteEnumParameter (ZelvIds::CHANTER_NOTE);
    setNotes (chanterNotes, everyOther (67, 81));
    KeyboardPanel page (world.context());

    // The page already exists here, so the piano has to change its range and its size in place.
    setNotes (chanterNotes, { 36, 96 });
    zelvtest::pumpMessages (5);

    EXPECT_EQ (page.getPiano().getRangeStart(), 36);
    EXPECT_EQ (page.getPiano().getWidth(), 36 * 28);
}

TEST (ZelvPianoComponentTest, NamesTheCKeysInTheChosenNotationAndRedrawsThemWhenItChanges)
{
    WidgetWorld world;
    setNotes (*world.presets().getNoteEnumParameter (ZelvIds::CHANTER_NOTE), everyOther (58, 74));
    KeyboardPanel page (world.context());
    auto& piano = page.getPiano();
    auto& notation = *world.global().getStringEnumParameter (ZelvIds::NOTATION);

    EXPECT_EQ (piano.getWhiteNoteText (60), NotationManager::getNoteName (60));
    EXPECT_EQ (piano.getWhiteNoteText (72), NotationManager::getNoteName (72));
    EXPECT_TRUE (piano.getWhiteNoteText (62).isEmpty());

    // Drawn through a cached image, so only a repaint shows the new names; a piano over no
    // note list is redrawn by the notation alone.
    juce::MidiKeyboardState state;
    ZelvPianoComponent bare (state);
    juce::Component holder;
    holder.setSize (1024, 200);
    holder.addAndMakeVisible (bare);
    bare.setBounds (0, 0, 1024, 200);
    bare.bindToParameters (world.context(), {});
    bare.setAvailableRange (58, 74);
    bare.setBufferedToImage (true);
    // This first painting also fills the cache, so an unchanged picture later would mean that no
    // repaint was asked for.
    const auto before = zelvtest::paintToImage (holder);
    const auto firstName = bare.getWhiteNoteText (60);
    notation.setSelectedValue (notation.getItemValue (1), false);
    zelvtest::pumpMessages (10);
    // If the new notation named the note alike, comparing the pictures would prove nothing.
    ASSERT_NE (bare.getWhiteNoteText (60), firstName);
    EXPECT_NE (piano.getWhiteNoteText (60), firstName);
    const auto after = zelvtest::paintToImage (holder);

    // The rectangle is in the piano's coordinates. They fit the holder's picture only because the
    // piano sits at 0, 0.
    const auto cKey = bare.getRectangleForKey (60).toNearestInt();
    int changed = 0;

    for (int y = cKey.getY(); y < cKey.getBottom(); ++y)
        for (int x = cKey.getX(); x < cKey.getRight(); ++x)
            changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (changed, 10);
}
}
