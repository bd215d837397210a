#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// What the preset code asks of the engine that holds the voices, the effects chain and the MIDI
// mapper. The engine source implements it by forwarding to its parts; a part that is not there
// keeps the default, which does nothing (and accepts every element).
//
// Everything here is called on the message thread.
class ZelvPresetEngine
{
public:
    virtual ~ZelvPresetEngine() = default;

    // The chanter appends its VOICE and then its SECOND_VOICE; the drones append their VOICE.
    virtual void writeChanterXml (juce::XmlElement& preset) { juce::ignoreUnused (preset); }
    virtual void writeDronesXml (juce::XmlElement& preset) { juce::ignoreUnused (preset); }

    // A voice reads its VOICE element; false when it refuses it (its instrument is not there).
    virtual bool readChanterVoiceXml (const juce::XmlElement& voice) { juce::ignoreUnused (voice); return true; }
    virtual bool readDronesVoiceXml (const juce::XmlElement& voice) { juce::ignoreUnused (voice); return true; }
    virtual bool readSecondVoiceXml (const juce::XmlElement& secondVoice) { juce::ignoreUnused (secondVoice); return true; }
    virtual void setChanterTempered (bool tempered) { juce::ignoreUnused (tempered); }
    // The chanter selects harmony 0 and rebuilds its second-voice notes.
    virtual void resetSecondVoiceHarmony() {}
    // The chanter and the drones take the transposition in half tones.
    virtual void setVoicesTransposition (int halfTones) { juce::ignoreUnused (halfTones); }

    // The instrument take-over: the voices read only their reference note and note list.
    virtual void readChanterNotesXml (const juce::XmlElement& voice) { juce::ignoreUnused (voice); }
    virtual void readDronesNotesXml (const juce::XmlElement& voice) { juce::ignoreUnused (voice); }
    virtual void matchChanterFundamental() {}
    virtual void alignDronesToChanter() {}

    // The global tuning factor (1 = no change) and the chanter's reference frequency (440 without
    // an instrument). applyTuning in adjustment mode (true) or in preset mode (false, where an
    // overriding reference frequency decides instead).
    virtual double getGlobalTuningFactor() const { return 1.0; }
    virtual void applyTuning (double factor, bool adjustmentMode) { juce::ignoreUnused (factor, adjustmentMode); }
    virtual double getChanterReferenceFrequency() const { return 440.0; }

    // The effects chain, in list order: resets before a preset is read, offers every child element
    // to every effect (each takes its own tag), and appends one element per effect.
    virtual void resetEffectsToDefaults() {}
    virtual void readEffectsXml (const juce::XmlElement& child, int version) { juce::ignoreUnused (child, version); }
    virtual void writeEffectsXml (juce::XmlElement& preset) { juce::ignoreUnused (preset); }

    // The MIDI mapper's part of a preset and its chanter mode, transposition and program changes.
    virtual void writePresetMidiXml (juce::XmlElement& preset) { juce::ignoreUnused (preset); }
    virtual void readPresetMidiXml (const juce::XmlElement& midi) { juce::ignoreUnused (midi); }
    virtual int getChanterModeId() const { return 0; }
    virtual void setChanterMode (int modeId) { juce::ignoreUnused (modeId); }
    virtual void resetChanterTransposer() {}
    // Stores the transposition and updates the chanter mapping.
    virtual void setMidiTransposition (int halfTones) { juce::ignoreUnused (halfTones); }
    // The program number given to the current preset, -1 when none.
    virtual int getProgramChange() const { return -1; }
    // Gives the preset name the program number (and saves the list), then updates the display.
    virtual void setProgramChange (const juce::String& presetName, int program) { juce::ignoreUnused (presetName, program); }
    virtual void clearProgramChange() {}

    // What plays when no preset is listed at all: a preset with the voices' first instruments,
    // everything else at its defaults. Null when there is nothing to play.
    virtual std::unique_ptr<juce::XmlElement> createBuiltInPresetXml() const { return {}; }

    // The note the chanter is sounding (-1 when silent), and a note started again after a load.
    virtual int getSoundingNote() const { return -1; }
    virtual void resumeNote (int note) { juce::ignoreUnused (note); }

    // Re-initialises the instruments (with a library rescan when asked), which re-reads the preset
    // lists and sets up the next pending load.
    virtual void reloadInstruments (bool rescan) { juce::ignoreUnused (rescan); }

    // A message for the user through the open editor (translation keys).
    virtual void showMessage (const juce::String& titleKey, const juce::String& textKey) { juce::ignoreUnused (titleKey, textKey); }
};
