#pragma once

#include "params/ZelvNumericalParameter.h"

class NotationManager;

// A MIDI note number, -2..127, where -1 and -2 stand for no note. Shown as a note name in the
// current notation, or for controller numbers as "CC n".
class ZelvNoteParameter : public ZelvNumericalParameter
{
public:
    ZelvNoteParameter (juce::String id, juce::String labelKey, juce::String groupKey, Translation* translation,
                       int note, NotationManager* notation);
    ~ZelvNoteParameter() override;

    void setNote (int newNote, bool silent);
    int getNote() const { return note.load (std::memory_order_relaxed); }

    void linkTo (ZelvNoteParameter* other);

    void setShowNoteName (bool shouldShowNoteName);
    bool isShowingNoteName() const { return showNoteName.load (std::memory_order_relaxed); }

    juce::String getValueText() const override;

    // ZelvNumericalParameter
    void setDisplayValue (double d, bool silent) override;  // truncated toward zero
    double getDisplayValue() const override { return getNote(); }
    double getDisplayMinimum() const override { return -1.0; }  // -2 is set by code only
    double getDisplayMaximum() const override { return 127.0; }
    double getDisplayStep() const override { return 1.0; }
    double getDragDivisor() const override { return 10.0; }
    int getRangeVersion() const override { return 1; }
    void setFromMidiValue (int midiValue) override { setNote (midiValue, false); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void detachFromServices() override;

private:
    std::atomic<juce::int32> note;
    std::atomic<bool> showNoteName { true };
    std::atomic<NotationManager*> notation;
    std::atomic<ZelvNoteParameter*> linked { nullptr };
};
