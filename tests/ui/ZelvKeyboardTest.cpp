/*
 * Checks the plain and the chanter keyboard: where their keys stand, what the keys say, and what a
 * tap does to the note parameters. Most tests fill the note list with a known scale, bind a
 * keyboard to the parameters and compare bounds worked out by hand. A tap writes the selected
 * value and the next note, while the current note says what is sounding. Changes to parameters
 * reach the keys after the message loop has been pumped. The last test uses a whole editor world
 * and renders audio blocks to follow a tap through to the sounding note.
 */
#include "EditorFixtures.h"
#include "MessagePump.h"
#include "WidgetFixtures.h"

#include "params/NotationManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvChanterKeyboard.h"
#include "ui/ZelvKeyboard.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::Finger;
using zelvtest::WidgetWorld;

// A scale of nine notes from G4 (values 1 to 9); the fourth is flagged.
constexpr int scale[] { 67, 69, 71, 72, 74, 76, 77, 79, 81 };

// Replaces the list with count notes whose values run on from firstValue. Past the ninth note the
// scale starts again an octave higher, so i = 9 gives 67 + 12 = 79. A count of 0 leaves the list
// empty but still tells its listeners.
void fill (ZelvNoteEnumParameter& p, int count, int firstValue = 1)
{
    p.clearItems();

    for (int i = 0; i < count; ++i)
        p.addNoteItem (firstValue + i, scale[i % 9] + 12 * (i / 9), i == 3);

    p.notifyItemsChanged();
}

class KeyboardTest : public ::testing::Test
{
protected:
    // These helpers dereference what the lookup returns, so the id must belong to a parameter of
    // the matching kind.
    ZelvNoteEnumParameter& notes (const char* id = ZelvIds::CHANTER_NOTE) { return *world.presets().getNoteEnumParameter (id); }
    ZelvNoteParameter& note (const char* id) { return *world.presets().getNoteParameter (id); }
    ZelvBoolParameter& switchOf (const char* id) { return *world.presets().getBoolParameter (id); }

    WidgetWorld world;
};

TEST_F (KeyboardTest, PlainKeysStepHalfAKeyAndAlternateBetweenTwoRows)
{
    // The list is filled before binding, so the keys exist at once and no pumping is needed.
    fill (notes(), 9);
    ZelvKeyboard keyboard;
    keyboard.setBounds (32, 101, 958, 98);
    keyboard.bindToParameters (world.context(), ZelvIds::CHANTER_NOTE, {});

    ASSERT_EQ (keyboard.getNumKeys(), 9);

    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        auto* key = keyboard.getKey (i);
        // Nine notes give w = (900 / 10) x 2 = 180: keys step by half of that, 90, and are 10
        // narrower than it. Neighbours overlap sideways, so odd keys go to the lower row. Height
        // 98 is shared as 48 + 2 + 48.
        EXPECT_EQ (key->getBounds(), juce::Rectangle<int> (90 * i, i % 2 == 0 ? 0 : 50, 170, 48));
        EXPECT_EQ (key->getValue(), i + 1);
        EXPECT_EQ (key->getButtonText(), notes().getItemText (i));
        EXPECT_EQ (key->hasItemFlag(), i == 3);
    }

    // The tuning page's keyboard is 88 high: the rows share it, no key is cut.
    keyboard.setSize (958, 88);
    // The same sharing with less height: 43 + 2 + 43 = 88. The widths and steps do not change.
    EXPECT_EQ (keyboard.getKey (0)->getBounds(), juce::Rectangle<int> (0, 0, 170, 43));
    EXPECT_EQ (keyboard.getKey (1)->getBounds(), juce::Rectangle<int> (90, 45, 170, 43));

    // A second list doubles the keys' height and names its notes under theirs.
    keyboard.setSize (958, 178);
    fill (notes (ZelvIds::CHANTER_SECOND_NOTE), 9);
    keyboard.bindToParameters (world.context(), ZelvIds::CHANTER_NOTE, ZelvIds::CHANTER_SECOND_NOTE);
    // With 178 to share, the rows are 88 + 2 + 88, so the second row starts at 90.
    EXPECT_EQ (keyboard.getKey (1)->getBounds(), juce::Rectangle<int> (90, 90, 170, 88));
    // Both lines of the caption come from the same index in the two lists, which is why the second
    // list is filled to the same length.
    EXPECT_EQ (keyboard.getKey (1)->getButtonText(),
               notes().getItemText (1) + "\n(" + notes (ZelvIds::CHANTER_SECOND_NOTE).getItemText (1) + ")");
}

TEST_F (KeyboardTest, PlainKeysAreMadeAgainWhenTheNotesChangeAndNoneWithoutNotes)
{
    fill (notes(), 0);
    ZelvKeyboard keyboard;
    keyboard.bindToParameters (world.context(), ZelvIds::CHANTER_NOTE, {});
    EXPECT_EQ (keyboard.getNumKeys(), 0);

    fill (notes(), 5);
    // The keyboard is already bound here, so it learns of the new notes by message and makes its
    // keys when the loop runs.
    zelvtest::pumpMessages (5);
    ASSERT_EQ (keyboard.getNumKeys(), 5);
    EXPECT_EQ (keyboard.getKey (4)->getBounds().getX(), 600);  // w = (900 / 6) x 2 = 300, and 4 w / 2
}

TEST_F (KeyboardTest, AKeySelectsAndPlaysItsNoteAndStopsItWhenItSounds)
{
    fill (notes(), 9);
    // 67 is the first note of the scale, which makes key 0 the fundamental.
    note (ZelvIds::FONDAMENTAL).setNote (67, true);
    ZelvKeyboard keyboard;
    keyboard.bindToParameters (world.context(), ZelvIds::CHANTER_NOTE, {});
    // This is the third key, with value 3 and note 71. The reference holds only while the keys are
    // not made again, so the list is not refilled below.
    auto& key = *keyboard.getKey (2);
    EXPECT_TRUE (keyboard.getKey (0)->isFundamentalKey());
    EXPECT_FALSE (key.isFundamentalKey());

    Finger (key).tap();
    EXPECT_EQ (notes().getSelectedValue(), 3);
    // The selected value and the next note are set within the tap itself; the lit state of the key
    // is read after pumping.
    EXPECT_EQ (note (ZelvIds::NEXT_NOTE).getNote(), 71);
    zelvtest::pumpMessages (5);
    EXPECT_TRUE (key.getToggleState());
    EXPECT_FALSE (keyboard.getKey (0)->getToggleState());

    // Pretends that the engine is now sounding this key's note, since no audio runs in this test.
    note (ZelvIds::CURRENT_NOTE).setNote (71, true);
    Finger (key).tap();
    // Tapping a key that already sounds asks for a stop, written as -2 in the next note.
    EXPECT_EQ (note (ZelvIds::NEXT_NOTE).getNote(), -2);
}

TEST_F (KeyboardTest, ChanterKeysClimbAsAStaircaseOnTheHarmonyPage)
{
    fill (notes(), 9);
    ZelvChanterKeyboard keyboard;
    keyboard.setBounds (8, 36, 1008, 464);
    keyboard.bindToParameters (world.context(), ZelvIds::MIDI_CHANTER_IN_NOTE, ZelvIds::MIDI_CHANTER_OUT_NOTE,
                               ZelvIds::CHANTER_SECOND_NOTE);

    // The layout is worked out from the keyboard's size and checked apart from the keys, so a
    // failure shows whether the measures or the placing went wrong.
    const auto& layout = keyboard.getLayout();
    EXPECT_EQ (layout.columnPitch, 196);
    EXPECT_EQ (layout.keyWidth, 90);
    EXPECT_EQ (layout.keyHeight, 38);
    EXPECT_EQ (layout.baseY, 283);
    EXPECT_EQ (layout.rowStep, -31);

    // The number of keys follows the CHANTER_NOTE list filled above, although that id is not among
    // the three bound.
    ASSERT_EQ (keyboard.getNumKeys(), 9);
    // Keys go in pairs, two to a column. Key 2 is key 0 moved by one column pitch and two row
    // steps: 10 + 196 = 206 and 368 - 62 = 306. Key 3 follows from key 1 in the same way.
    const juce::Point<int> expected[] { { 10, 368 }, { 32, 300 }, { 206, 306 }, { 228, 238 } };

    for (int l = 0; l < 4; ++l)
        EXPECT_EQ (keyboard.getKey (l)->getBounds(), juce::Rectangle<int> (expected[l].x, expected[l].y, 81, 54)) << l;

    EXPECT_EQ (keyboard.getKey (0)->getButtonText(), NotationManager::getNoteName (67));
    // The steppers are made along with the keys but stay hidden until a key is chosen.
    EXPECT_FALSE (keyboard.getScaleNoteSlider()->isVisible());
    EXPECT_FALSE (keyboard.getSecondVoiceNoteSlider()->isVisible());
}

TEST_F (KeyboardTest, AChanterKeyboardWithoutRoomOrNotesHasNoKeysButItsSteppers)
{
    struct Case
    {
        const char* what;
        int width, height, notes;
    };

    // The first two cases have notes but no room, the third has room but no notes; any of these
    // must give zero keys.
    for (const auto& c : { Case { "no size", 0, 0, 9 }, Case { "too low", 1008, 120, 9 },
                           Case { "no notes", 1008, 464, 0 } })
    {
        SCOPED_TRACE (c.what);
        fill (notes(), c.notes);
        ZelvChanterKeyboard keyboard;
        keyboard.setSize (c.width, c.height);
        keyboard.bindToParameters (world.context(), ZelvIds::MIDI_CHANTER_IN_NOTE, ZelvIds::MIDI_CHANTER_OUT_NOTE,
                                   ZelvIds::CHANTER_SECOND_NOTE);

        EXPECT_EQ (keyboard.getNumKeys(), 0);
        ASSERT_NE (keyboard.getScaleNoteSlider(), nullptr);
        // Even with no room at all the stepper's width must not turn negative.
        EXPECT_GE (keyboard.getScaleNoteSlider()->getWidth(), 0);
        // Index 3 names a key that does not exist here, so the call must show nothing rather than
        // reach past the end.
        keyboard.placeNoteSliders (3, true);
        EXPECT_FALSE (keyboard.areSlidersShown());
        EXPECT_FALSE (keyboard.getScaleNoteSlider()->isVisible());
    }
}

TEST_F (KeyboardTest, TheSecondVoiceStepperStandsBesideTheChosenKeyAndGoesWithIt)
{
    fill (notes(), 9);
    note (ZelvIds::FONDAMENTAL).setNote (67, true);
    ZelvChanterKeyboard keyboard;
    keyboard.setBounds (8, 36, 1008, 464);
    keyboard.bindToParameters (world.context(), ZelvIds::MIDI_CHANTER_IN_NOTE, ZelvIds::MIDI_CHANTER_OUT_NOTE,
                               ZelvIds::CHANTER_SECOND_NOTE);

    // On the first-voice page without a MIDI chanter the scale stepper never shows.
    switchOf (ZelvIds::MIDI_CHANTER_MODE_MGT_ON).setBoolValue (true, true, false);
    Finger (*keyboard.getKey (3)).tap();
    EXPECT_FALSE (keyboard.areSlidersShown());
    EXPECT_FALSE (keyboard.getScaleNoteSlider()->isVisible());

    keyboard.setSecondVoicePage (true);  // the keys and steppers are made again
    // The reference is taken after the page change, because the steppers made before it are gone.
    auto& stepper = *keyboard.getSecondVoiceNoteSlider();
    Finger (*keyboard.getKey (3)).tap();
    ASSERT_TRUE (stepper.isVisible());
    EXPECT_FALSE (keyboard.getScaleNoteSlider()->isVisible());
    // Key 3 stands at 228, 238 and is 81 wide. The stepper's centre is therefore at x = 268, the
    // middle of the key, and at y = 228, ten above its top edge.
    EXPECT_EQ (stepper.getBounds().getCentre(), juce::Point<int> (228 - 10 + 10 + 40, 238 - 17 + 7));  // above key 3
    EXPECT_EQ (stepper.getWidth(), 81);

    // The fundamental's key shows none; an index of no key hides it.
    Finger (*keyboard.getKey (0)).tap();
    EXPECT_FALSE (stepper.isVisible());
    Finger (*keyboard.getKey (2)).tap();
    EXPECT_TRUE (stepper.isVisible());
    // The index -1 stands for no key, and getSliderKeyIndex reports the same value back.
    keyboard.placeNoteSliders (-1, true);
    EXPECT_FALSE (stepper.isVisible());
    EXPECT_EQ (keyboard.getSliderKeyIndex(), -1);

    // Falling silent takes it away from its key.
    Finger (*keyboard.getKey (2)).tap();
    // 71 is the note of key 2, so the stepper must survive its own key starting to sound. The -1
    // that follows means silence and is what removes it.
    note (ZelvIds::CURRENT_NOTE).setNote (71, false);
    zelvtest::pumpMessages (5);
    ASSERT_TRUE (stepper.isVisible());
    note (ZelvIds::CURRENT_NOTE).setNote (-1, false);
    zelvtest::pumpMessages (5);
    EXPECT_FALSE (stepper.isVisible());
}

TEST (KeyboardPlayTest, AKeyOfTheTuningKeyboardSoundsTheChanterAtTheNextBlock)
{
    zelvtest::EditorWorld world;
    auto& notes = *world.presets().getNoteEnumParameter (ZelvIds::CHANTER_NOTE);
    // The notes here come from the world's own preset rather than from fill, so the test first
    // makes sure that a fourth key exists.
    ASSERT_GT (notes.getNumItems(), 3);
    world.render (4);

    ZelvKeyboard keyboard;
    keyboard.bindToParameters (world.context(), ZelvIds::CHANTER_NOTE, {});
    Finger (*keyboard.getKey (3)).tap();
    // The tap has only left a request; rendering is what lets the engine take it up and report it
    // as the current note.
    world.render (2);

    EXPECT_EQ (world.presets().getNoteParameter (ZelvIds::CURRENT_NOTE)->getNote(), notes.getItemNote (3));
}
}
