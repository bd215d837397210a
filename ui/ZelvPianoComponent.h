#pragma once

#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvBroadcasterLink.h"

#include <juce_audio_utils/juce_audio_utils.h>

class ZelvContext;

// The on-screen piano: a keyboard on the engine's keyboard state, so that a key pressed with the
// mouse or a finger is a note on MIDI channel 16 that the engine takes into its MIDI input in the
// next block, exactly as a note from a MIDI keyboard, and the notes the state holds are drawn
// pressed. It shows the range of notes of one note choice (the chanter's notes), with whole white
// keys of at most 80 pixels from its left edge, and names its C keys in the chosen notation.
//
// The area the parent first gives it is kept as the room it may fill; it then only ever shrinks
// to whole keys inside that room.
//
// Message thread only (mouse, painting, change messages). The keyboard state is shared with the
// audio thread and guards itself. The parameters may be deleted before the piano.
class ZelvPianoComponent : public juce::MidiKeyboardComponent,
                           public juce::ChangeListener
{
public:
    explicit ZelvPianoComponent (juce::MidiKeyboardState& keyboardState);
    ~ZelvPianoComponent() override;

    static constexpr int midiChannel = 16;
    static constexpr int widestKey = 80;
    static constexpr int defaultLowest = 60, defaultHighest = 78;

    // Follows the notation choice of the global settings and, when the id is not empty, the note
    // choice of that id in the preset registry, whose notes set the range.
    void bindToParameters (ZelvContext& context, const juce::String& noteParameterId);

    // Takes the range from the note choice when its items changed since the last time.
    void updateRange();

    int getWhiteKeyCount() const { return whiteKeyCount; }
    juce::Rectangle<int> getAvailableBounds() const { return availableBounds; }

    juce::String getWhiteNoteText (int midiNoteNumber) override;
    void resized() override;
    // Ivory and ebony keys; a key that sounds is lit teal.
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The lowest and highest key of a range of notes: an end on a black key moves out to the
    // white key beside it.
    static juce::Range<int> keyRangeFor (int lowestNote, int highestNote);
    static bool isBlackKey (int note);

private:
    // The key width that fits the white keys into the room, at most widestKey; 0 when none fits.
    int keyWidthFor (int roomWidth) const;
    void fitToRoom();
    // The lit colour of a sounding key and the hint of the key under the mouse.
    void paintKeyState (juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver) const;

    ZelvBroadcasterLink<ZelvNoteEnumParameter, ZelvParameter> noteParameter { *this };
    ZelvBroadcasterLink<ZelvStringEnumParameter, ZelvParameter> notationParameter { *this };
    NotationManager* notation = nullptr;
    juce::String noteParameterId;
    bool laidOut = false;
    juce::Rectangle<int> availableBounds;
    int whiteKeyCount = -1;
    int itemsVersion = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvPianoComponent)
};
