#pragma once

#include "ZelvInstrumentBuilder.h"

// The factory preset lists: ZELV_PRESET_LIST documents whose PRESET entries (loose entries,
// so the list forms one factory group named after the list) play every note of a chanter
// instrument over three drones, from resources/library/presets.txt.
class ZelvPresetBuilder
{
public:
    // The document of one list, built from the [preset] sections whose "list" is listName.
    static juce::String buildList (const ZelvTextTable& presets, const juce::String& listName,
                                   const std::vector<ZelvInstrumentBuilder::Instrument>& instruments);

    static std::unique_ptr<juce::XmlElement> buildPreset (const ZelvTextTable::Section& preset,
                                                          const std::vector<ZelvInstrumentBuilder::Instrument>& instruments);
};
