/*
 * Tells tune files apart by name alone, completes the names typed for recordings, and loads a file
 * whole into memory once its existence and size have been checked.
 */
#include "player/TuneFiles.h"

bool TuneFiles::isMidi (const juce::File& file)
{
    return file.hasFileExtension ("mid");
}

juce::File TuneFiles::withExtension (const juce::String& typedPath, const juce::String& extension)
{
    const juce::File file (typedPath);
    // The extension is added, not swapped: "take.1" with "MID" becomes "take.1.MID", while
    // "take.mid" stays as typed.
    return file.hasFileExtension (extension) ? file : juce::File (typedPath + "." + extension);
}

juce::File TuneFiles::midiFileFor (const juce::String& typedPath)
{
    return withExtension (typedPath, "MID");
}

juce::File TuneFiles::audioFileFor (const juce::String& typedPath)
{
    return withExtension (typedPath, "WAV");
}

bool TuneFiles::read (const juce::File& file, juce::MemoryBlock& bytes, juce::String& reason)
{
    if (! file.existsAsFile())
    {
        reason = "the file does not exist";
        return false;
    }

    // Checked before loading, so an oversized file never fills memory.
    if (file.getSize() > maxBytes)
    {
        reason = "the file is larger than " + juce::String (maxBytes / (1024 * 1024)) + " MB";
        return false;
    }

    if (! file.loadFileAsData (bytes))
    {
        reason = "the file cannot be read";
        return false;
    }

    return true;
}
