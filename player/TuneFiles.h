#pragma once

#include <juce_core/juce_core.h>

// The tune files: which are MIDI, where the recordings are saved, and reading one whole.
class TuneFiles
{
public:
    // The largest tune file read (a BWW tune is a few kilobytes, a large MIDI file a few hundred).
    static constexpr juce::int64 maxBytes = 4 * 1024 * 1024;

    // A file whose extension is ".mid" in any letter case is a MIDI file; any other (".midi",
    // ".bww", ".txt", none) is read as BWW text.
    static bool isMidi (const juce::File& file);

    // The file a MIDI recording saved under the typed path goes to: the path as it is when it
    // already ends in ".mid" (any case), else with ".MID" added.
    static juce::File midiFileFor (const juce::String& typedPath);
    // The same for an audio recording: ".wav" in any case kept, else ".WAV" added.
    static juce::File audioFileFor (const juce::String& typedPath);

    // The whole file, or false with the reason (missing, unreadable, larger than maxBytes).
    static bool read (const juce::File& file, juce::MemoryBlock& bytes, juce::String& reason);

private:
    // The typed path when its extension is the given one (upper case) in any case, else with it added.
    static juce::File withExtension (const juce::String& typedPath, const juce::String& extension);
};
