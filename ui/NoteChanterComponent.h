#pragma once

#include "ui/ZelvNoteKey.h"

class ZelvChanterKeyboard;

// One key of the chanter keyboard: the item with the given value of the choice that holds the
// selection (the chanter's notes, or while a MIDI chanter plays, the notes it is rewritten to).
// A click selects it and plays its note, moved by the keyboard's tonality offset, showing the
// detune stepper beside it; a second click while that note sounds stops the chanter and hides the
// stepper, which also goes when the chanter falls silent.
//
// Message thread only; the parameters may be deleted before the key.
class NoteChanterComponent : public ZelvNoteKey
{
public:
    NoteChanterComponent (ZelvChanterKeyboard& keyboard, int keyIndex, ZelvAbstractParameterManager& registry,
                          ZelvNoteEnumParameter& parameter, int itemValue, bool useItemFlags, bool fundamental,
                          int noteOffset);
    ~NoteChanterComponent() override;

    int getKeyIndex() const { return keyIndex; }
    int getNoteOffset() const { return noteOffset; }

    void clicked() override;

private:
    void otherChange (juce::ChangeBroadcaster* source) override;

    ZelvBroadcasterLink<ZelvNoteParameter, ZelvParameter> currentNote { *this };
    ZelvChanterKeyboard& keyboard;
    const int keyIndex;
    const int noteOffset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteChanterComponent)
};
