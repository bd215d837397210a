#pragma once

#include "ui/ZelvNoteKey.h"

// One key of the plain note keyboard: a click selects its item and plays its note, or stops the
// chanter when that note is sounding already. Message thread only.
class NoteComponent : public ZelvNoteKey
{
public:
    NoteComponent (ZelvNoteEnumParameter& parameter, ZelvAbstractParameterManager& registry, int itemValue);
    ~NoteComponent() override;

    void clicked() override;

private:
    juce::WeakReference<ZelvParameter> currentNote;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteComponent)
};
