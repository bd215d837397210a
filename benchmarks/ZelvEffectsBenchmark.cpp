// The effects chain at 48 kHz in blocks of 512: nanoseconds per stereo frame for each effect
// switched on with typical settings, and for the whole chain as the render runs it (humanize
// and vibrato, then delay, reverb and equaliser on the chanter buffer; reverb and equaliser on
// the drone buffer; flanger and spreader on the mix).
#include "EffectChain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Chain : zelvtest::EffectChain
{
    Chain()
    {
        using namespace ZelvIds;
        for (const char* on : { REV_CHT_ON, REV_DRO_ON, EQ_CHT_ON, EQ_DRO_ON, SPREAD_ON, DELAY_ON, FLANGER_ON,
                                VIBRATO_ON, HUMANIZE_ON })
            registry.getBoolParameter (on)->setBoolValue (true, false, false);
        registry.getDoubleParameter (EQ_CHT_TREB)->setDoubleValue (1.4, false, false);
        registry.getDoubleParameter (EQ_DRO_BASS)->setDoubleValue (0.7, false, false);
        registry.getDoubleParameter (DELAY_TIME)->setDoubleValue (0.395, false, false);
        registry.getDoubleParameter (VIBRATO_DELAY)->setDoubleValue (0.3, false, false);
        registry.getDoubleParameter (VIBRATO_FREQ)->setDoubleValue (4.7, false, false);
        for (const char* id : { HUMANIZE_TONE, HUMANIZE_VOLUME, HUMANIZE_RATE })
            registry.getDoubleParameter (id)->setDoubleValue (30.0, false, false);

        prepare (sampleRate, blockSize);

        juce::Random random (1);
        noise.resize ((size_t) blockSize * 4);
        for (auto& v : noise)
            v = random.nextFloat() - 0.5f;
        for (auto* buffer : { &chanterLeft, &chanterRight, &droneLeft, &droneRight })
            buffer->resize (blockSize);
        refill();
    }

    // Every block starts from the same noise, so that no effect runs on its own growing output.
    void refill()
    {
        size_t offset = 0;
        for (auto* buffer : { &chanterLeft, &chanterRight, &droneLeft, &droneRight })
        {
            std::copy (noise.begin() + (long) offset, noise.begin() + (long) offset + blockSize, buffer->begin());
            offset += blockSize;
        }
    }

    void renderBlock()
    {
        float* cl = chanterLeft.data();
        float* cr = chanterRight.data();
        float* dl = droneLeft.data();
        float* dr = droneRight.data();
        humanize->process (cl, cr, blockSize);
        vibrato->process (cl, cr, blockSize);
        delay->process (cl, cr, blockSize);
        chanterReverb->process (cl, cr, blockSize);
        chanterEq->process (cl, cr, blockSize);
        droneReverb->process (dl, dr, blockSize);
        droneEq->process (dl, dr, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            cl[i] = 0.5f * (cl[i] + dl[i]);
            cr[i] = 0.5f * (cr[i] + dr[i]);
        }
        flanger->process (cl, cr, blockSize);
        spreader->process (cl, cr, blockSize);
    }

    std::vector<float> noise, chanterLeft, chanterRight, droneLeft, droneRight;
};

void reportPerFrame (benchmark::State& state)
{
    const double frames = (double) state.iterations() * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char* const effectNames[] { "chanter reverb", "drone reverb", "chanter equaliser", "drone equaliser", "spreader",
                                  "delay", "flanger", "vibrato", "humanize" };

void oneEffect (benchmark::State& state)
{
    Chain chain;
    auto* effect = chain.effects[(size_t) state.range (0)];
    state.SetLabel (effectNames[state.range (0)]);
    for (auto _ : state)
    {
        chain.refill();
        effect->process (chain.chanterLeft.data(), chain.chanterRight.data(), blockSize);
        benchmark::DoNotOptimize (chain.chanterLeft.data());
    }
    reportPerFrame (state);
}

void wholeChain (benchmark::State& state)
{
    Chain chain;
    for (auto _ : state)
    {
        chain.refill();
        chain.renderBlock();
        benchmark::DoNotOptimize (chain.chanterLeft.data());
    }
    reportPerFrame (state);
}

// What refilling the buffers alone costs, to subtract from the figures above.
void refillOnly (benchmark::State& state)
{
    Chain chain;
    for (auto _ : state)
    {
        chain.refill();
        benchmark::DoNotOptimize (chain.chanterLeft.data());
    }
    reportPerFrame (state);
}
}

BENCHMARK (oneEffect)->DenseRange (0, 8);
BENCHMARK (wholeChain);
BENCHMARK (refillOnly);
