#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Counts the changes the reactions make to an effect's settings, so that the render hands the
// settings on to the signal part only in a block after they changed, instead of gathering and
// comparing them in every block.
//
// changed runs on any thread, after the change's own writes (it orders them before the count);
// take runs on the audio thread only, once per block, before the settings are read.
class ZelvChangeCount
{
public:
    void changed() noexcept { count.fetch_add (1, std::memory_order_release); }

    // True once for every block that follows one or more changes (and for the first block).
    bool take() noexcept
    {
        const auto now = count.load (std::memory_order_acquire);
        if (now == taken)
            return false;
        taken = now;
        return true;
    }

private:
    std::atomic<juce::uint32> count { 1 };
    juce::uint32 taken = 0;
};
