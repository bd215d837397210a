// The voices' render: nanoseconds per output sample for one held chanter note, the chanter with
// its second voice, and three drones, at 48 kHz in blocks of 64 and 512 samples. The samples are
// looped sines recorded at 44.1 kHz, so every note is resampled (and one chanter note at 88.2 kHz).
#include "engine/ZelvChanterSource.h"
#include "engine/ZelvContext.h"
#include "engine/ZelvDroneSource.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/ZelvInstanceParameterManager.h"

#include "InstrumentFixtures.h"
#include "TestDoubles.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double outputRate = 48000.0;

struct VoiceBench
{
    explicit VoiceBench (int blockSize, double recordedRate = 44100.0)
        : package ({ zelvtest::sineChanter ("Pipes.CHT", "Pipes", { 64, 69, 71, 76 }, 58, recordedRate),
                     zelvtest::sineChanter ("Drones.DRO", "Drones", { 45, 57, 64 }, 58, 44100.0) }),
          buffer (2, blockSize), second (2, blockSize)
    {
        juce::MessageManager::getInstance(); // this thread is the message thread
        context = ZelvContext::createForTest ({});
        context->translation = Translation::getInstance (juce::File());
        context->notation = NotationManager::getInstance();
        registry = std::make_unique<ZelvInstanceParameterManager> (context->translation, context->notation);
        context->parameterRegistry = registry.get();

        chanter = std::make_unique<ZelvChanterSource> (*context);
        chanter->loadInstrument ("Pipes.CHT", package);
        drones = std::make_unique<ZelvDroneSource> (*context, chanter.get());
        drones->loadInstrument ("Drones.DRO", package);

        chanter->readVoiceXml (zelvtest::voiceElement ("Pipes", { "N64", "N69", "N71", "N76" }, true, 1));
        drones->readVoiceXml (zelvtest::voiceElement ("Drones", { "N45", "N57", "N64" }, false));
        chanter->prepareToPlay (blockSize, outputRate);
        drones->prepareToPlay (blockSize, outputRate);
        chanter->startVoice (true);
        drones->startVoice (true);
        chanter->noteOn (69, 0);

        // Past the attacks: the notes are held.
        for (int i = 0; i < 20; ++i)
        {
            renderChanter (true);
            renderDrones();
        }
    }

    ~VoiceBench()
    {
        chanter.reset();
        drones.reset();
        context->parameterRegistry = nullptr;
        registry.reset();
        NotationManager::releaseInstance();
        Translation::releaseInstance();
    }

    void renderChanter (bool withSecondVoice)
    {
        const int n = buffer.getNumSamples();
        chanter->renderBlock (juce::AudioSourceChannelInfo (&buffer, 0, n), n, 0);

        if (withSecondVoice)
            chanter->renderRow (second, 0, n, 1);
    }

    void renderDrones()
    {
        const int n = buffer.getNumSamples();
        drones->renderBlock (juce::AudioSourceChannelInfo (&buffer, 0, n), n, 0);
    }

    zelvtest::FixturePackage package;
    zelvtest::RecordingNotices notices; // the context finds no library: nothing is shown
    std::unique_ptr<ZelvContext> context;
    std::unique_ptr<ZelvInstanceParameterManager> registry;
    std::unique_ptr<ZelvChanterSource> chanter;
    std::unique_ptr<ZelvDroneSource> drones;
    juce::AudioBuffer<float> buffer, second;
};

template <typename Render>
void measure (benchmark::State& state, Render render, double recordedRate = 44100.0)
{
    const int blockSize = (int) state.range (0);
    VoiceBench bench (blockSize, recordedRate);

    for (auto _ : state)
    {
        render (bench);
        benchmark::DoNotOptimize (bench.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Seconds per output sample (shown with an "n" for nanoseconds).
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChanterNote (benchmark::State& state)
{
    measure (state, [] (VoiceBench& bench) { bench.renderChanter (false); });
}

void BM_ChanterWithSecondVoice (benchmark::State& state)
{
    measure (state, [] (VoiceBench& bench) { bench.renderChanter (true); });
}

// One chanter note recorded at 88.2 kHz, as the valve's noise is: read faster than one input
// sample an output, it is low-passed before the interpolation.
void BM_ChanterNoteRecordedAt88k (benchmark::State& state)
{
    measure (state, [] (VoiceBench& bench) { bench.renderChanter (false); }, 88200.0);
}

void BM_ThreeDrones (benchmark::State& state)
{
    measure (state, [] (VoiceBench& bench) { bench.renderDrones(); });
}

BENCHMARK (BM_ChanterNote)->Arg (64)->Arg (512);
BENCHMARK (BM_ChanterWithSecondVoice)->Arg (64)->Arg (512);
BENCHMARK (BM_ThreeDrones)->Arg (64)->Arg (512);
BENCHMARK (BM_ChanterNoteRecordedAt88k)->Arg (64)->Arg (512);
}
