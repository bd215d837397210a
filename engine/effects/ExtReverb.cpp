#include "engine/effects/ExtReverb.h"

#include <cmath>
#include <cstring>
#include <limits>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace
{
constexpr float scaleRoom = 0.28f;
constexpr float offsetRoom = 0.7f;
constexpr float scaleDamp = 0.4f;
constexpr float fixedGain = 0.015f;

// Denormals (and zero) become exact zero. Lines store their values this way, so that what they
// give out is never denormal.
inline float undenormalise (float v) noexcept
{
    return std::abs (v) < std::numeric_limits<float>::min() ? 0.0f : v;
}

bool anyAtLeast (const float* samples, int n, float level) noexcept
{
    int loud = 0;
    for (int i = 0; i < n; ++i)
        loud |= std::abs (samples[i]) >= level ? 1 : 0;
    return loud != 0;
}

// The longest way through the model: the longest comb, then every allpass of the right channel.
constexpr int longestPath()
{
    int samples = ExtReverb::combLengths.back() + ExtReverb::stereoSpread;
    for (const int length : ExtReverb::allpassLengths)
        samples += length + ExtReverb::stereoSpread;
    return samples;
}
}

ExtReverb::ExtReverb()
{
    auto* next = storage.data();
    const auto place = [&next] (Line& line, int length)
    {
        line.data = next;
        line.length = length;
        next += length;
    };

    for (int i = 0; i < numCombs; ++i)
    {
        place (combs[(size_t) i], combLengths[(size_t) i]);
        place (combs[(size_t) (numCombs + i)], combLengths[(size_t) i] + stereoSpread);
    }

    for (int i = 0; i < numAllpasses; ++i)
    {
        place (allpassesLeft[(size_t) i], allpassLengths[(size_t) i]);
        place (allpassesRight[(size_t) i], allpassLengths[(size_t) i] + stereoSpread);
    }

    jassert (next == storage.data() + storageSize);
    allpassFeedback.fill (0.5f);

    for (auto* gain : { &glidingWet1, &glidingWet2, &glidingDry })
        gain->reset (gainRampSamples);

    setWet (0.5f);
    setRoomSize (0.5f);
    setDry (0.5f);
    setDamp (0.5f);
    setWidth (1.0f);
    setMode (0.0f);
    mute();
}

void ExtReverb::setRoomSize (float value) { store (roomSize, value * scaleRoom + offsetRoom); }
void ExtReverb::setDamp (float value) { store (damp, value * scaleDamp); }
void ExtReverb::setWet (float value) { store (wet, value); }
void ExtReverb::setDry (float value) { store (dry, value); }
void ExtReverb::setWidth (float value) { store (width, value); }
void ExtReverb::setMode (float value) { store (mode, value); }

void ExtReverb::store (std::atomic<float>& setting, float value)
{
    setting.store (value, std::memory_order_relaxed);
    update();
}

void ExtReverb::update()
{
    const float w = wet.load (std::memory_order_relaxed);
    const float wd = width.load (std::memory_order_relaxed);
    wetGain1.store (w * (wd / 2.0f + 0.5f), std::memory_order_relaxed);
    wetGain2.store (w * ((1.0f - wd) / 2.0f), std::memory_order_relaxed);

    if (isFrozen())
    {
        effectiveFeedback.store (1.0f, std::memory_order_relaxed);
        effectiveDamp.store (0.0f, std::memory_order_relaxed);
        inputGain.store (0.0f, std::memory_order_relaxed);
    }
    else
    {
        effectiveFeedback.store (roomSize.load (std::memory_order_relaxed), std::memory_order_relaxed);
        effectiveDamp.store (damp.load (std::memory_order_relaxed), std::memory_order_relaxed);
        inputGain.store (fixedGain, std::memory_order_relaxed);
    }
}

void ExtReverb::clearLines() noexcept
{
    storage.fill (0.0f);
    combStores.fill (0.0f);
}

void ExtReverb::mute() noexcept
{
    if (isFrozen())
        return;

    clearLines();
    for (auto& comb : combs)
        comb.position = 0;
    for (auto* allpasses : { &allpassesLeft, &allpassesRight })
        for (auto& allpass : *allpasses)
            allpass.position = 0;
}

int ExtReverb::decaySamples (float feedback) noexcept
{
    if (! (feedback < 1.0f))
        return -1;
    if (feedback <= 0.0f)
        return longestPath();

    // Each trip round the longest comb takes the feedback once.
    const double trips = std::ceil (std::log ((double) silenceLevel) / std::log ((double) feedback));
    const double samples = trips * (combLengths.back() + stereoSpread) + longestPath();
    return (int) juce::jmin (samples, (double) (std::numeric_limits<int>::max() / 2));
}

bool ExtReverb::gainsAreGliding() const noexcept
{
    return glidingWet1.isGliding() || glidingWet2.isGliding() || glidingDry.isGliding();
}

void ExtReverb::processReplace (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Every setting is read once for the block.
    const float feedback = effectiveFeedback.load (std::memory_order_relaxed);
    const float damp1 = effectiveDamp.load (std::memory_order_relaxed);
    const Gains gains { inputGain.load (std::memory_order_relaxed), feedback, damp1, 1.0f - damp1 };
    glidingWet1.follow (wetGain1.load (std::memory_order_relaxed));
    glidingWet2.follow (wetGain2.load (std::memory_order_relaxed));
    glidingDry.follow (dry.load (std::memory_order_relaxed));

    if (followSilence (inLeft, inRight, numSamples, feedback))
    {
        mixDryOnly (inLeft, inRight, outLeft, outRight, numSamples);
        return;
    }

    for (int offset = 0; offset < numSamples; offset += maximumPiece)
        processPiece (inLeft + offset, inRight + offset, outLeft + offset, outRight + offset,
                      juce::jmin (maximumPiece, numSamples - offset), gains);
}

bool ExtReverb::followSilence (const float* inLeft, const float* inRight, int numSamples, float feedback) noexcept
{
    if (anyAtLeast (inLeft, numSamples, silenceLevel) || anyAtLeast (inRight, numSamples, silenceLevel))
    {
        quietSamples = 0;
        resting = false;  // the lines were cleared: the reverb starts again from silence
        return false;
    }

    if (resting)
        return true;

    quietSamples = juce::jmin (quietSamples + numSamples, std::numeric_limits<int>::max() / 2);
    const int decay = decaySamples (feedback);
    if (decay >= 0 && quietSamples >= decay && quietTailSamples >= longestPath())
    {
        clearLines();
        resting = true;
    }
    return resting;
}

void ExtReverb::processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                              int numSamples, const Gains& gains) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        input[(size_t) i] = (inLeft[i] + inRight[i]) * gains.inputGain;

    runCombs (numSamples, gains);

    for (int a = 0; a < numAllpasses; ++a)
    {
        runAllpass (allpassesLeft[(size_t) a], allpassFeedback[(size_t) a], sumLeft.data(), numSamples);
        runAllpass (allpassesRight[(size_t) a], allpassFeedback[(size_t) a], sumRight.data(), numSamples);
    }

    if (anyAtLeast (sumLeft.data(), numSamples, silenceLevel) || anyAtLeast (sumRight.data(), numSamples, silenceLevel))
        quietTailSamples = 0;
    else
        quietTailSamples = juce::jmin (quietTailSamples + numSamples, std::numeric_limits<int>::max() / 2);

    mix (inLeft, inRight, outLeft, outRight, numSamples);
}

void ExtReverb::runCombs (int numSamples, const Gains& gains) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        int run = numSamples - i;
        for (const auto& comb : combs)
            run = juce::jmin (run, comb.length - comb.position);

       #if JUCE_USE_SSE_INTRINSICS
        if (const int steps = run & ~3; steps > 0)
        {
            runCombSteps (sumLeft.data() + i, sumRight.data() + i, input.data() + i, steps, gains);
            for (auto& comb : combs)
                comb.advance (steps);
            i += steps;
            continue;
        }
       #endif

        // One sample, the model's own way; also where a line wraps.
        const float in = input[(size_t) i];
        float sums[2] = { 0.0f, 0.0f };
        for (size_t c = 0; c < (size_t) numLanes; ++c)
        {
            auto& comb = combs[c];
            float& cell = comb.data[comb.position];
            const float out = cell;
            sums[c < (size_t) numCombs ? 0 : 1] += out;
            combStores[c] = undenormalise (out * gains.damp2 + combStores[c] * gains.damp1);
            cell = undenormalise (in + combStores[c] * gains.feedback);
            comb.advance (1);
        }
        sumLeft[(size_t) i] = sums[0];
        sumRight[(size_t) i] = sums[1];
        ++i;
    }
}

#if JUCE_USE_SSE_INTRINSICS
namespace
{
inline __m128 undenormalise (__m128 v) noexcept
{
    const __m128 magnitude = _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    return _mm_andnot_ps (_mm_cmplt_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::min())), v);
}

// One sample of four combs side by side: the damping filter takes what the combs give out and
// gives back what they write.
inline __m128 combStep (__m128 out, __m128& store, __m128 x, __m128 damp1, __m128 damp2, __m128 feedback) noexcept
{
    store = undenormalise (_mm_add_ps (_mm_mul_ps (out, damp2), _mm_mul_ps (store, damp1)));
    return undenormalise (_mm_add_ps (x, _mm_mul_ps (store, feedback)));
}
}

void ExtReverb::runCombSteps (float* left, float* right, const float* in, int steps, const Gains& gains) noexcept
{
    constexpr size_t groups = (size_t) numLanes / 4;
    const __m128 damp1 = _mm_set1_ps (gains.damp1), damp2 = _mm_set1_ps (gains.damp2);
    const __m128 feedback = _mm_set1_ps (gains.feedback);
    __m128 stores[groups];
    float* lines[numLanes];
    for (size_t g = 0; g < groups; ++g)
        stores[g] = _mm_loadu_ps (combStores.data() + 4 * g);
    for (size_t c = 0; c < (size_t) numLanes; ++c)
        lines[c] = combs[c].data + combs[c].position;

    for (int i = 0; i < steps; i += 4)
    {
        // Four samples of each comb, into the sums in comb order.
        __m128 v[groups][4];
        for (size_t g = 0; g < groups; ++g)
            for (size_t c = 0; c < 4; ++c)
                v[g][c] = _mm_loadu_ps (lines[4 * g + c] + i);

        __m128 sums[2] = { _mm_setzero_ps(), _mm_setzero_ps() };
        for (size_t g = 0; g < groups; ++g)
            for (size_t c = 0; c < 4; ++c)
                sums[g < groups / 2 ? 0 : 1] = _mm_add_ps (sums[g < groups / 2 ? 0 : 1], v[g][c]);
        _mm_storeu_ps (left + i, sums[0]);
        _mm_storeu_ps (right + i, sums[1]);

        // Then sample by sample, the combs of a group in the lanes; the four groups are
        // independent, so their filters overlap in time.
        for (size_t g = 0; g < groups; ++g)
            _MM_TRANSPOSE4_PS (v[g][0], v[g][1], v[g][2], v[g][3]);
        const __m128 x = _mm_loadu_ps (in + i);
        const __m128 samples[4] { _mm_shuffle_ps (x, x, 0x00), _mm_shuffle_ps (x, x, 0x55), _mm_shuffle_ps (x, x, 0xaa),
                                  _mm_shuffle_ps (x, x, 0xff) };
        for (size_t s = 0; s < 4; ++s)
            for (size_t g = 0; g < groups; ++g)
                v[g][s] = combStep (v[g][s], stores[g], samples[s], damp1, damp2, feedback);
        for (size_t g = 0; g < groups; ++g)
            _MM_TRANSPOSE4_PS (v[g][0], v[g][1], v[g][2], v[g][3]);

        for (size_t g = 0; g < groups; ++g)
            for (size_t c = 0; c < 4; ++c)
                _mm_storeu_ps (lines[4 * g + c] + i, v[g][c]);
    }

    for (size_t g = 0; g < groups; ++g)
        _mm_storeu_ps (combStores.data() + 4 * g, stores[g]);
}
#endif

void ExtReverb::runAllpass (Line& allpass, float feedback, float* samples, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const int run = allpass.runLength (numSamples - done);
        float* __restrict line = allpass.data + allpass.position;
        float* __restrict x = samples + done;
        for (int i = 0; i < run; ++i)
        {
            const float buffered = line[i];
            line[i] = undenormalise (x[i] + buffered * feedback);
            x[i] = buffered - x[i];
        }
        allpass.advance (run);
        done += run;
    }
}

void ExtReverb::mix (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept
{
    const float* l = sumLeft.data();
    const float* r = sumRight.data();

    if (! gainsAreGliding())
    {
        const float wet1 = glidingWet1.target(), wet2 = glidingWet2.target();
        const float dryGain = glidingDry.target();
        for (int i = 0; i < numSamples; ++i)
        {
            const float left = inLeft[i], right = inRight[i];
            // The very end of a tail could leave denormal products: they leave as zero.
            outLeft[i] = undenormalise (l[i] * wet1 + r[i] * wet2 + left * dryGain);
            outRight[i] = undenormalise (r[i] * wet1 + l[i] * wet2 + right * dryGain);
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float wet1 = glidingWet1.next(), wet2 = glidingWet2.next();
        const float dryGain = glidingDry.next();
        const float left = inLeft[i], right = inRight[i];
        outLeft[i] = undenormalise (l[i] * wet1 + r[i] * wet2 + left * dryGain);
        outRight[i] = undenormalise (r[i] * wet1 + l[i] * wet2 + right * dryGain);
    }
}

void ExtReverb::mixDryOnly (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            int numSamples) noexcept
{
    glidingWet1.skip (numSamples);
    glidingWet2.skip (numSamples);

    if (! glidingDry.isGliding())
    {
        const float dryGain = glidingDry.target();
        for (int i = 0; i < numSamples; ++i)
        {
            const float left = inLeft[i], right = inRight[i];
            outLeft[i] = undenormalise (left * dryGain);
            outRight[i] = undenormalise (right * dryGain);
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryGain = glidingDry.next();
        const float left = inLeft[i], right = inRight[i];
        outLeft[i] = undenormalise (left * dryGain);
        outRight[i] = undenormalise (right * dryGain);
    }
}
