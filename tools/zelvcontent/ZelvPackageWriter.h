#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// A ZIP package assembled in memory: entries in the order they are added, audio stored as it
// is (the definition loader reads WAV entries straight from the archive), text deflated.
// Entry times are fixed so that the same sources always give the same bytes.
class ZelvPackageWriter
{
public:
    void addText (const juce::String& entryName, const juce::String& text);
    void addBinary (const juce::String& entryName, const juce::MemoryBlock& data, bool compress);

    juce::MemoryBlock build() const;
    void writeTo (const juce::File& file) const;

    // A WAV file image of mono samples: 16-bit PCM, or 32-bit float.
    static juce::MemoryBlock encodeWav (const std::vector<float>& samples, double sampleRate, int bitsPerSample);

    // XML in the format of the program's own files (declaration, UTF-8, CR LF line ends).
    static juce::String toDocument (const juce::XmlElement& root);

private:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
        bool compress = false;
    };

    std::vector<Entry> entries;
};
