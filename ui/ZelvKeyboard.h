#pragma once

#include "params/ZelvNoteEnumParameter.h"
#include "ui/NoteComponent.h"
#include "ui/ZelvBroadcasterLink.h"

class ZelvContext;

// A two-row button keyboard over a note choice: one key per item, in item order, each half a key
// to the right of the one before and alternating between the rows, so they overlap like the
// buttons of an accordion. A second choice may add its item texts under the keys' names, in
// brackets. The keys are made again whenever either choice's items change. Two rows of 48 pixels
// (88 with the second names) 50 (90) pixels apart; a keyboard lower than that shares its height
// between the two rows, so that no key is cut.
//
// Message thread only; the parameters may be deleted before the keyboard.
class ZelvKeyboard : public juce::Component,
                     public juce::ChangeListener
{
public:
    ZelvKeyboard();
    ~ZelvKeyboard() override;

    static constexpr int layoutWidth = 900;

    // Binds to the note choice with that id of the preset registry, and to the second one when
    // its id is not empty, then makes the keys.
    void bindToParameters (ZelvContext& context, const juce::String& noteParameterId,
                           const juce::String& secondParameterId);

    void rebuildKeys();

    int getNumKeys() const { return keys.size(); }
    NoteComponent* getKey (int index) const { return keys[index]; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void layoutKeys();

    juce::OwnedArray<NoteComponent> keys;
    ZelvBroadcasterLink<ZelvNoteEnumParameter, ZelvParameter> noteParameter { *this };
    ZelvBroadcasterLink<ZelvNoteEnumParameter, ZelvParameter> secondParameter { *this };
    ZelvAbstractParameterManager* registry = nullptr;
    int itemsVersion = -1;
    int secondItemsVersion = -1;
    bool hasSecondParameter = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvKeyboard)
};
