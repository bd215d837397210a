#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class ZelvAbstractParameterManager;
class ZelvBoolParameter;
class ZelvDoubleParameter;
class ZelvPresetEngine;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// The PRESET element: the whole sound of the instrument as one XML element. Its own attributes
// come from the preset parameters; its children (voices, second voice, effects, MIDI) are written
// and read by their owners through the engine.
//
// Message thread only.
class ZelvPresetXml
{
public:
    ZelvPresetXml (ZelvAbstractParameterManager& registry, ZelvPresetEngine& engine);

    static constexpr int currentVersion = 3;
    static constexpr int versionWhenAbsent = 2;

    std::unique_ptr<juce::XmlElement> createPresetXml() const;

    // Applies the preset; false when a voice refuses its VOICE element (the children before it are
    // applied, the rest of the preset is not). modified becomes PRESET_MODIFIED.
    bool readPresetXml (const juce::XmlElement& preset, bool modified);

    // Takes over only the instrument part (voice notes, reference note, drones, chanter mode) or
    // only the effects part (effect elements, gain and valve) of a listed preset.
    void applyPresetInstruments (const juce::XmlElement& preset);
    void applyPresetEffects (const juce::XmlElement& preset);

    // The picture of a preset that names none, chosen from the chanter instrument's display name.
    static juce::String imageForChanter (const juce::String& chanterName);

private:
    void readGainAndValve (const juce::XmlElement& preset);
    void setSnappedSilently (ZelvDoubleParameter* parameter, double value);
    void setBoolWithoutOwner (ZelvBoolParameter* parameter, bool value);

    ZelvPresetEngine& engine;
    ZelvStringParameter* const presetName;
    ZelvStringParameter* const presetImage;
    ZelvBoolParameter* const presetModified;
    ZelvDoubleParameter* const tone;
    ZelvDoubleParameter* const balance;
    ZelvDoubleParameter* const gain;
    ZelvBoolParameter* const valveOn;
    ZelvDoubleParameter* const valveVolume;
    ZelvBoolParameter* const tempered;
    ZelvBoolParameter* const la440;
    ZelvDoubleParameter* const la3Frequency;
    ZelvDoubleParameter* const fondTuning;
    ZelvBoolParameter* const secondActive;
    ZelvDoubleParameter* const secondPresence;
    ZelvStringEnumParameter* const secondHarmony;
    ZelvStringEnumParameter* const chanterList;

    JUCE_DECLARE_NON_COPYABLE (ZelvPresetXml)
};
