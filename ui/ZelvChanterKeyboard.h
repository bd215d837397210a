#pragma once

#include "params/ZelvBoolParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "ui/NoteChanterComponent.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvSlider.h"

class ZelvContext;

// The harmony page's keyboard: one key per note of the chanter's scale, climbing as a staircase
// from the bottom left in two interleaved columns, named in the chosen notation. While a MIDI
// chanter plays, the keys are its incoming notes and their names show what each is rewritten to.
// Beside the chosen key a small stepper detunes that note of the scale, or on the second-voice
// page, the second voice's note for it.
//
// Two display flags: the second-voice page (keys name the second voice's note as well) and the
// chanter's tonality (notes named as the MIDI chanter plays them rather than as the instrument
// sounds them; they differ while a MIDI chanter plays in another key).
//
// Message thread only; the parameters may be deleted before the keyboard.
class ZelvChanterKeyboard : public juce::Component,
                            public juce::ChangeListener
{
public:
    ZelvChanterKeyboard();
    ~ZelvChanterKeyboard() override;

    // Binds the three note choices of the preset registry and the chanter's switches, then
    // makes the keys.
    void bindToParameters (ZelvContext& context, const juce::String& inNoteId, const juce::String& outNoteId,
                           const juce::String& secondNoteId);

    // Each stores its flag and makes the keys again.
    void setSecondVoicePage (bool shouldShowSecondVoice);
    void setChanterTonality (bool shouldUseChanterTonality);

    // Makes the keys and the two steppers again (nothing before the binding).
    void rebuild();

    // Puts the steppers beside the key of that index and shows the one of the current page when
    // asked to and the page allows it; an index of no key hides them.
    void placeNoteSliders (int keyIndex, bool show);

    // The display flags, as the page sets them (call rebuild after changing them directly).
    bool secondVoiceMode = false;
    bool midiChanterTonality = false;

    int getSliderKeyIndex() const { return sliderKeyIndex; }
    bool areSlidersShown() const { return slidersShown; }
    int getNumKeys() const { return keys.size(); }
    NoteChanterComponent* getKey (int index) const { return keys[index]; }
    ZelvSlider* getScaleNoteSlider() const { return scaleNoteSlider.get(); }
    ZelvSlider* getSecondVoiceNoteSlider() const { return secondVoiceNoteSlider.get(); }

    // The layout of the last rebuild.
    struct Layout
    {
        int rowStep = 0, keyHeight = 0, baseY = 0, keyWidth = 0, rowGap = 30, columnPitch = 0;
    };
    const Layout& getLayout() const { return layout; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    // The top left of key l before the keyboard's margins, in the last layout.
    juce::Point<int> keyOrigin (int keyIndex) const;
    bool computeLayout (int numKeys);
    juce::String keyText (int keyNote, int labelNote, int offset) const;
    void makeSliders();
    int tonalityOffset() const;
    bool isOn (const ZelvBroadcasterLink<ZelvBoolParameter, ZelvParameter>& p) const;

    juce::OwnedArray<NoteChanterComponent> keys;
    ZelvBroadcasterLink<ZelvNoteEnumParameter, ZelvParameter> inNoteParameter { *this }, outNoteParameter { *this },
        secondNoteParameter { *this }, chanterNoteParameter { *this };
    ZelvBroadcasterLink<ZelvBoolParameter, ZelvParameter> midiChanterOn { *this };
    juce::WeakReference<ZelvParameter> bb3Equivalent, fundamental, modeManagementOn;
    std::unique_ptr<ZelvSlider> scaleNoteSlider, secondVoiceNoteSlider;
    bool slidersShown = false;
    int sliderKeyIndex = -1;
    ZelvAbstractParameterManager* registry = nullptr;
    ZelvContext* context = nullptr;
    int inItemsVersion = -1, outItemsVersion = -1, secondItemsVersion = -1, chanterItemsVersion = -1;
    bool laidOut = false;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvChanterKeyboard)
};
