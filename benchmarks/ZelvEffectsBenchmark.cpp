// The effects chain at 48 kHz in blocks of 512 and 64: nanoseconds per stereo frame for each effect
// switched on with typical settings and for each switched off, for both reverbs alone and as a
// pair, and for the whole chain as the
// render runs it (humanize and vibrato, then delay, reverb and equaliser on the chanter buffer;
// reverb and equaliser on the drone buffer; flanger and spreader on the mix): with every effect on,
// with the start preset's effects, and with every effect on while the chanter falls silent (the
// chanter reverb then rests once its tail has gone).
#include "EffectChain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int longestBlock = 512;

enum class SetUp { everyEffect, startPreset, nothing };

struct Chain : zelvtest::EffectChain
{
    Chain (SetUp setUp, int block) : blockSize (block)
    {
        using namespace ZelvIds;
        if (setUp == SetUp::everyEffect)
        {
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
        }
        else if (setUp == SetUp::startPreset)
        {
            for (const auto& s : ZelvFactoryPresets::setUps())
                if (juce::String (s.name) == "Highland Pipes")
                {
                    applyColour (s.chanterColour, true);
                    applyColour (s.droneColour, false);
                }
        }

        prepare (sampleRate, blockSize);

        juce::Random random (1);
        noise.resize ((size_t) longestBlock * 4);
        for (auto& v : noise)
            v = random.nextFloat() - 0.5f;
        for (auto* buffer : { &chanterLeft, &chanterRight, &droneLeft, &droneRight })
            buffer->resize (longestBlock);
        refill();
    }

    // Every block starts from the same noise, so that no effect runs on its own growing output;
    // a silent chanter leaves its buffers cleared.
    void refill (bool chanterSounds = true)
    {
        size_t offset = 0;
        for (auto* buffer : { &chanterLeft, &chanterRight, &droneLeft, &droneRight })
        {
            const bool silent = ! chanterSounds && (buffer == &chanterLeft || buffer == &chanterRight);
            if (silent)
                std::fill (buffer->begin(), buffer->begin() + blockSize, 0.0f);
            else
                std::copy (noise.begin() + (long) offset, noise.begin() + (long) offset + blockSize, buffer->begin());
            offset += longestBlock;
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
        ZelvReverb::processPair (*chanterReverb, cl, cr, *droneReverb, dl, dr, blockSize);
        chanterEq->process (cl, cr, blockSize);
        droneEq->process (dl, dr, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            cl[i] = 0.5f * (cl[i] + dl[i]);
            cr[i] = 0.5f * (cr[i] + dr[i]);
        }
        flanger->process (cl, cr, blockSize);
        spreader->process (cl, cr, blockSize);
    }

    const int blockSize;
    std::vector<float> noise, chanterLeft, chanterRight, droneLeft, droneRight;
};

void reportPerFrame (benchmark::State& state, int blockSize)
{
    const double frames = (double) state.iterations() * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char* const effectNames[] { "chanter reverb", "drone reverb", "chanter equaliser", "drone equaliser", "spreader",
                                  "delay", "flanger", "vibrato", "humanize" };

// Arguments: the effect, the block size, and 1 when every effect is on (0: what one that is off costs).
void oneEffect (benchmark::State& state)
{
    const int blockSize = (int) state.range (1);
    Chain chain (state.range (2) != 0 ? SetUp::everyEffect : SetUp::nothing, blockSize);
    auto* effect = chain.effects[(size_t) state.range (0)];
    state.SetLabel ((juce::String (effectNames[state.range (0)]) + (state.range (2) != 0 ? "" : ", off")).toStdString());
    for (auto _ : state)
    {
        chain.refill();
        effect->process (chain.chanterLeft.data(), chain.chanterRight.data(), blockSize);
        benchmark::DoNotOptimize (chain.chanterLeft.data());
    }
    reportPerFrame (state, blockSize);
}

// Both reverbs, every effect on: arguments the block size, and 1 when they run as a pair (0: one
// after the other). Per stereo frame of both.
void bothReverbs (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const bool paired = state.range (1) != 0;
    Chain chain (SetUp::everyEffect, blockSize);
    state.SetLabel (paired ? "as a pair" : "one after the other");
    for (auto _ : state)
    {
        chain.refill();
        float* cl = chain.chanterLeft.data();
        float* cr = chain.chanterRight.data();
        float* dl = chain.droneLeft.data();
        float* dr = chain.droneRight.data();
        if (paired)
            ZelvReverb::processPair (*chain.chanterReverb, cl, cr, *chain.droneReverb, dl, dr, blockSize);
        else
        {
            chain.chanterReverb->process (cl, cr, blockSize);
            chain.droneReverb->process (dl, dr, blockSize);
        }
        benchmark::DoNotOptimize (cl);
        benchmark::DoNotOptimize (dl);
    }
    reportPerFrame (state, blockSize);
}

// Arguments: the set-up, the block size.
void wholeChain (benchmark::State& state)
{
    const auto setUp = (SetUp) state.range (0);
    const int blockSize = (int) state.range (1);
    Chain chain (setUp, blockSize);
    state.SetLabel (setUp == SetUp::everyEffect ? "every effect" : setUp == SetUp::startPreset ? "start preset" : "nothing on");
    for (auto _ : state)
    {
        chain.refill();
        chain.renderBlock();
        benchmark::DoNotOptimize (chain.chanterLeft.data());
    }
    reportPerFrame (state, blockSize);
}

// Every effect on, the chanter silent: its reverb rests once the tail has gone (about 4 s of
// signal here, run before the measurement).
void wholeChainSilentChanter (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    Chain chain (SetUp::everyEffect, blockSize);
    for (int b = 0; b < (int) (20 * sampleRate) / blockSize; ++b)
    {
        chain.refill (false);
        chain.renderBlock();
    }
    state.SetLabel (chain.chanterReverb->isResting() ? "chanter reverb resting" : "chanter reverb still running");
    for (auto _ : state)
    {
        chain.refill (false);
        chain.renderBlock();
        benchmark::DoNotOptimize (chain.chanterLeft.data());
    }
    reportPerFrame (state, blockSize);
}

// What refilling the buffers alone costs, to subtract from the figures above.
void refillOnly (benchmark::State& state)
{
    Chain chain (SetUp::nothing, longestBlock);
    for (auto _ : state)
    {
        chain.refill();
        benchmark::DoNotOptimize (chain.chanterLeft.data());
    }
    reportPerFrame (state, longestBlock);
}
}

BENCHMARK (oneEffect)->ArgsProduct ({ benchmark::CreateDenseRange (0, 8, 1), { 512, 64 }, { 1 } });
BENCHMARK (oneEffect)->ArgsProduct ({ benchmark::CreateDenseRange (0, 8, 1), { 512 }, { 0 } });
BENCHMARK (bothReverbs)->ArgsProduct ({ { 512, 64 }, { 0, 1 } });
BENCHMARK (wholeChain)->ArgsProduct ({ { (int) SetUp::everyEffect, (int) SetUp::startPreset, (int) SetUp::nothing }, { 512, 64 } });
BENCHMARK (wholeChainSilentChanter)->Arg (512)->Arg (64);
BENCHMARK (refillOnly);
