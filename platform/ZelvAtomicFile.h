#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Replaces the program's own files without ever leaving a half-written one: the content goes
// to a temporary file in the same folder, which is then renamed over the target. If anything
// fails, the old file stays as it was and the call returns false.
struct ZelvAtomicFile
{
    // Writes the content; returns false to abandon the write.
    using Writer = std::function<bool (juce::OutputStream&)>;

    static bool write (const juce::File& target, const Writer& writer);
    static bool writeBytes (const juce::File& target, const void* data, size_t numBytes);
    static bool writeText (const juce::File& target, const juce::String& text);  // UTF-8, no byte-order mark

    // Moves the file to the target, replacing a file there in one step: renamed where both lie on
    // one file system, else copied beside the target, renamed over it and then deleted. On failure
    // (no such file, a target that is a folder, a folder that refuses the write) the target and the
    // file stay as they were and the call returns false.
    static bool moveOver (const juce::File& file, const juce::File& target);

    // Moves a file that exists but cannot be read out of the way ("<name>.bad-<timestamp>"),
    // so that nothing new is written over it. Returns where it went, or a null File on failure.
    static juce::File moveAside (const juce::File& unreadable);
};
