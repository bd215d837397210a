/*
 * Plays one note in two ways, with a finger on the piano and as a MIDI event from the host, and
 * expects the same current note from both. A press goes first into the keyboard state on channel
 * 16 and reaches the note parameter only when audio is rendered.
 */
#include "EditorFixtures.h"
#include "WidgetFixtures.h"

#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "ui/KeyboardPanel.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::Finger;

TEST (ZelvPianoComponentUiTest, AKeyPressedOnThePianoSoundsTheChanterAsAMidiNoteWould)
{
    zelvtest::EditorWorld world;
    KeyboardPanel page (world.context());

    // JUCE's keyboard finds the key under the finger only on a screen.
    page.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    page.setVisible (true);
    auto& piano = page.getPiano();
    auto& currentNote = *world.presets().getNoteParameter (ZelvIds::CURRENT_NOTE);
    const auto note = piano.getRangeStart() + 2;  // a white key the chanter plays
    world.render (4);

    const auto key = piano.getRectangleForKey (note).toNearestInt();
    Finger finger (piano);
    // Close to the lower edge, below the black keys, so the press can't hit a neighbour.
    finger.press (piano.getScreenPosition() + juce::Point<int> (key.getCentreX(), key.getBottom() - 20));
    EXPECT_TRUE (world.source().keyboardState.isNoteOn (16, note));
    world.render (2);
    EXPECT_EQ (currentNote.getNote(), note);

    finger.release();
    EXPECT_FALSE (world.source().keyboardState.isNoteOnForChannels (0xffff, note));
    page.removeFromDesktop();

    // The same note from MIDI channel 16 of the host.
    zelvtest::EditorWorld other;
    other.render (4);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (16, note, 0.8f), 0);
    other.render (2, midi);
    EXPECT_EQ (other.presets().getNoteParameter (ZelvIds::CURRENT_NOTE)->getNote(), note);
}
}
