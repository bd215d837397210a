#pragma once

#include "engine/effects/ZelvGlide.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Fades an effect in and out when it is switched, so that switching never clicks: while the
// fade runs, the processed signal is mixed over fadeSeconds with the signal as it came. An effect
// that is off and faded out is not run at all and leaves the block untouched; one that is on and
// faded in is run on the block directly. The first block after prepare takes the switch as it is.
//
// Audio thread only, apart from prepare (while no block is processed).
class ZelvEffectFade
{
public:
    static constexpr double fadeSeconds = 0.005;

    void prepare (double sampleRate) noexcept { level.reset (sampleRate, fadeSeconds); }

    // Follows the switch at the start of a block; true when the effect is to run in it (it is on,
    // or fading out).
    bool follow (bool on) noexcept
    {
        level.follow (on ? 1.0f : 0.0f);
        return on || level.isGliding();
    }

    // After follow: whether the effect is on and faded in, so that process runs it on the whole
    // block at once and mixes nothing.
    bool isSteadyOn() const noexcept { return level.target() > 0.0f && ! level.isGliding(); }

    // After follow: run (left, right, n) processes n samples in place, faded as the switch says.
    template <typename Run>
    void process (float* left, float* right, int numSamples, Run&& run) noexcept
    {
        // At rest, one check: the effect runs on the whole block, or the block is left as it is.
        if (! level.isGliding())
        {
            if (level.target() > 0.0f)
                run (left, right, numSamples);
            return;
        }
        fadeBlock (left, right, numSamples, run);
    }

private:
    static constexpr int pieceLength = 256;

    // A block in which the fade runs: faded pieces until it ends, then the rest as the switch
    // says. Kept out of line, so that the block at rest sets up nothing it does not use.
    template <typename Run>
    [[gnu::noinline]] void fadeBlock (float* left, float* right, int numSamples, Run& run) noexcept
    {
        const bool on = level.target() > 0.0f;
        int done = 0;
        while (done < numSamples && level.isGliding())
        {
            const int n = juce::jmin (pieceLength, numSamples - done);
            fadePiece (left + done, right + done, n, run);
            done += n;
        }

        if (done < numSamples && on)
            run (left + done, right + done, numSamples - done);
    }

    template <typename Run>
    void fadePiece (float* left, float* right, int n, Run& run) noexcept
    {
        std::copy (left, left + n, dryLeft.begin());
        std::copy (right, right + n, dryRight.begin());
        run (left, right, n);

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            const float g = level.next();
            if (g <= 0.0f)
            {
                left[i] = dryLeft[i];
                right[i] = dryRight[i];
                continue;
            }
            left[i] = left[i] * g + dryLeft[i] * (1.0f - g);
            right[i] = right[i] * g + dryRight[i] * (1.0f - g);
        }
    }

    ZelvGlide level;
    std::array<float, pieceLength> dryLeft {}, dryRight {};
};
