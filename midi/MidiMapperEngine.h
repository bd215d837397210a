#pragma once

#include "midi/MidiMapperCoreClients.h"

#include <juce_core/juce_core.h>

// What an instance's MIDI mapper asks of its engine. The engine implements it and registers with
// MidiMapper::setSource.
class MidiMapperEngine : public MidiCorePresetSource
{
public:
    // Audio or message thread: stops every chanter note, marks that the next note starts the
    // voice, clears the sounding note and lets an automatic audio recording stop.
    virtual void stopChanter() = 0;

    // Audio thread: starts (short start when shortStart) or stops the drones, as the drone switch does.
    virtual void setDronesOn (bool on, bool shortStart) = 0;

    // Message thread: the id ((group + 1) * 1000 + entry + 1) of the preset of that name, -1 when none.
    virtual int findPresetIdByName (const juce::String& name) const = 0;
    // Any thread: the id of the preset in use.
    virtual int getCurrentPresetId() const = 0;
    // Any thread: asks the engine to load that preset off the audio path; -1 asks for nothing.
    virtual void setPendingPresetId (int presetId) = 0;

    // Message thread: whether the chanter instrument sounds that MIDI note.
    virtual bool chanterHasNote (int /*midiNote*/) const { return true; }
};
