#pragma once

#include "params/ZelvEnumParameter.h"

class NotationManager;

// A choice among notes: each item has a MIDI note, shown by its name in the current notation
// (relabelled when the notation changes), and a flag that keyboards draw in their second style.
class ZelvNoteEnumParameter : public ZelvEnumParameter
{
public:
    ZelvNoteEnumParameter (juce::String id, juce::String labelKey, juce::String groupKey, Translation* translation,
                           NotationManager* notation);
    ~ZelvNoteEnumParameter() override;

    void addNoteItem (int value, int note, bool flag);
    // Changes the note of the item with that value, then notifies.
    void setItemNote (int value, int note);
    void relabel();

    // The note of the item with that value; 0 when there is none.
    int getNoteOfValue (int value) const;
    int getItemNote (int index) const;
    bool getItemFlag (int index) const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void detachFromServices() override;

private:
    std::atomic<NotationManager*> notation;
};
