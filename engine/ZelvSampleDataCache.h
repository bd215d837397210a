#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <mutex>

// The sample data every instance of the process shares: a sample loaded by one instance's voice
// is handed to every other definition of the same entry (same file, same version, same loop end)
// while any of them holds it, and is freed with its last holder.
//
// Threads: the message thread, or the threads that load instruments; never the audio thread
// (the map is guarded by a lock). The data held is never changed once kept.
class ZelvSampleDataCache
{
public:
    struct Data
    {
        juce::AudioBuffer<float> buffer;
        double fileSampleRate = 0.0;
        int fileBitDepth = 0;
        int loopEnd = 0;
    };

    using Shared = std::shared_ptr<const Data>;

    // The data kept under the key while some definition still holds it, else null.
    static Shared find (const juce::String& key);
    // Keeps the data under the key (an empty key keeps nothing) and returns it.
    static Shared keep (const juce::String& key, std::unique_ptr<Data> data);
    // Entries whose data is still held.
    static int getNumHeld();

private:
    static std::mutex& lock();
    static std::map<juce::String, std::weak_ptr<const Data>>& entries();
};
