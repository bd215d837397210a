#include "engine/effects/ExtReverb.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr float scaleRoom = 0.28f;
constexpr float offsetRoom = 0.7f;
constexpr float scaleDamp = 0.4f;
constexpr float fixedGain = 0.015f;

// Values whose exponent bits are all zero (denormals and zero) become exact zero.
inline float undenormalise (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return (bits & 0x7f800000u) == 0 ? 0.0f : v;
}

inline float runComb (float* line, int& position, int length, float& store, float input, float feedback,
                      float damp1, float damp2) noexcept
{
    const float out = undenormalise (line[position]);
    store = undenormalise (out * damp2 + store * damp1);
    line[position] = input + store * feedback;
    if (++position >= length)
        position = 0;
    return out;
}

inline float runAllpass (float* line, int& position, int length, float feedback, float input) noexcept
{
    const float buffered = undenormalise (line[position]);
    line[position] = input + buffered * feedback;
    if (++position >= length)
        position = 0;
    return buffered - input;
}
}

ExtReverb::ExtReverb()
{
    auto* next = storage.data();
    const auto place = [&next] (auto& unit, int length)
    {
        unit.line = next;
        unit.length = length;
        next += length;
    };

    for (int i = 0; i < numCombs; ++i)
    {
        place (combsLeft[(size_t) i], combLengths[(size_t) i]);
        place (combsRight[(size_t) i], combLengths[(size_t) i] + stereoSpread);
    }

    for (int i = 0; i < numAllpasses; ++i)
    {
        place (allpassesLeft[(size_t) i], allpassLengths[(size_t) i]);
        place (allpassesRight[(size_t) i], allpassLengths[(size_t) i] + stereoSpread);
    }

    jassert (next == storage.data() + storageSize);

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

void ExtReverb::mute() noexcept
{
    if (isFrozen())
        return;

    storage.fill (0.0f);
    for (auto* combs : { &combsLeft, &combsRight })
        for (auto& comb : *combs)
        {
            comb.store = 0.0f;
            comb.position = 0;
        }
    for (auto* allpasses : { &allpassesLeft, &allpassesRight })
        for (auto& allpass : *allpasses)
            allpass.position = 0;
}

void ExtReverb::processReplace (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                int numSamples) noexcept
{
    const float gain = inputGain.load (std::memory_order_relaxed);
    const float feedback = effectiveFeedback.load (std::memory_order_relaxed);
    const float damp1 = effectiveDamp.load (std::memory_order_relaxed);
    const float damp2 = 1.0f - damp1;
    const float wet1 = wetGain1.load (std::memory_order_relaxed);
    const float wet2 = wetGain2.load (std::memory_order_relaxed);
    const float dryGain = dry.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        const float left = inLeft[i];
        const float right = inRight[i];
        const float input = (left + right) * gain;
        float sumLeft = 0.0f, sumRight = 0.0f;

        for (int c = 0; c < numCombs; ++c)
        {
            auto& l = combsLeft[(size_t) c];
            auto& r = combsRight[(size_t) c];
            sumLeft += runComb (l.line, l.position, l.length, l.store, input, feedback, damp1, damp2);
            sumRight += runComb (r.line, r.position, r.length, r.store, input, feedback, damp1, damp2);
        }

        for (int a = 0; a < numAllpasses; ++a)
        {
            auto& l = allpassesLeft[(size_t) a];
            auto& r = allpassesRight[(size_t) a];
            sumLeft = runAllpass (l.line, l.position, l.length, l.feedback, sumLeft);
            sumRight = runAllpass (r.line, r.position, r.length, r.feedback, sumRight);
        }

        // The very end of a tail could leave denormal products: they leave as zero.
        outLeft[i] = undenormalise (sumLeft * wet1 + sumRight * wet2 + left * dryGain);
        outRight[i] = undenormalise (sumRight * wet1 + sumLeft * wet2 + right * dryGain);
    }
}
