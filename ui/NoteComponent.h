#pragma once

#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvNoteKey.h"

class ZelvAbstractParameterManager;

// One key of the plain note keyboard: the item of a note choice with the given value. It is lit
// while that item is selected; a click selects it (the owner told) and plays its note through
// NEXT_NOTE, or stops the chanter when that note is sounding already.
//
// Message thread only; the parameters may be deleted before the key.
class NoteComponent : public ZelvNoteKey,
                      public juce::ChangeListener
{
public:
    NoteComponent (ZelvNoteEnumParameter& parameter, ZelvAbstractParameterManager& registry, int itemValue);
    ~NoteComponent() override;

    int getValue() const { return value; }

    void clicked() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void showSelection();

    ZelvBroadcasterLink<ZelvNoteEnumParameter, ZelvParameter> noteParameter { *this };
    juce::WeakReference<ZelvParameter> nextNote, currentNote;
    const int value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteComponent)
};
