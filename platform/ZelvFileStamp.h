#pragma once

#include <juce_core/juce_core.h>

// What a file watcher compares: the modification time in nanoseconds and the size.
// (juce::File gives whole seconds on Linux, which misses two writes within one second.)
// Only a regular file exists: a folder standing in a file's place is no file.
struct ZelvFileStamp
{
    bool exists = false;
    juce::int64 modificationNanoseconds = 0;
    juce::int64 size = 0;

    static ZelvFileStamp of (const juce::File& file);

    bool operator== (const ZelvFileStamp&) const = default;
};
