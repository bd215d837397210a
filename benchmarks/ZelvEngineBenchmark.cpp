// The whole instrument rendering a tune, 600 s at 48 kHz in blocks of 64 and 512 samples: with the
// start preset as it loads, and with the chanter's second voice, three drones, valve noise and
// every effect on; as a real-time factor and in milliseconds of CPU per audio second (CPU time of
// the rendering thread). The same
// tune rendered by FluidSynth (its bagpipe program, reverb and chorus on) when it is installed,
// for the ratios; and the times of a preset load and of an instance start-up.
#include "engine/ZelvContext.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"
#include "engine/ZelvSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"

#include "LibraryFixtures.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <map>

#include <sys/resource.h>
#include <time.h>

using namespace ZelvIds;

namespace
{
constexpr double rate = 48000.0;
constexpr double tuneSeconds = 600.0;
constexpr double beatsPerMinute = 80.0;

// CPU time, not wall time, so that a loaded machine does not count against either side.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// User time of the child processes waited for so far: the synthesis, without the system's time
// for writing the rendered file (which the instrument's side does not do).
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_CHILDREN, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec;
}

// A slow air in the chanter's range: (MIDI note, beats). Low A is note 70 on the factory chanter.
const std::vector<std::pair<int, double>>& air()
{
    enum { A = 70, B = 72, Cs = 74, D = 75, E = 77, Fs = 79, G = 80, HA = 82 };
    static const std::vector<std::pair<int, double>> notes {
        { A, 1 },  { D, 2 },  { Fs, 0.5 }, { D, 0.5 }, { Fs, 2 }, { E, 1 },   { D, 2 },  { B, 1 },  { A, 2 },
        { A, 1 },  { D, 2 },  { Fs, 0.5 }, { D, 0.5 }, { Fs, 2 }, { E, 1 },   { HA, 3 }, { HA, 2 }, { Fs, 1 },
        { HA, 1.5 }, { Fs, 0.5 }, { HA, 0.5 }, { Fs, 0.5 }, { D, 2 }, { A, 1 }, { B, 1.5 }, { D, 0.5 },
        { D, 0.5 }, { B, 0.5 }, { A, 2 }, { A, 1 }, { D, 2 }, { Fs, 0.5 }, { D, 0.5 }, { Fs, 2 }, { E, 1 },
        { D, 3 },  { G, 1 },  { Fs, 1 },   { E, 1 },   { Cs, 3 }
    };
    return notes;
}

// The air as timed MIDI events, repeated to fill the length; channel 1.
juce::MidiMessageSequence tuneEvents (double seconds)
{
    juce::MidiMessageSequence sequence;
    const auto secondsPerBeat = 60.0 / beatsPerMinute;
    double t = 0.0;

    while (t < seconds)
        for (auto [note, beats] : air())
        {
            if (t >= seconds)
                break;
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), t);
            t += beats * secondsPerBeat;
            sequence.addEvent (juce::MidiMessage::noteOff (1, note), juce::jmin (t, seconds) - 0.001);
        }

    sequence.sort();
    return sequence;
}

// The instrument over the factory library, in its own folders: the start preset, or every voice
// and effect on.
struct Instrument
{
    explicit Instrument (bool everything = true)
        : root (juce::File::createTempFile ("zelvbench")),
          folders ({ zelvtest::builtFactoryLibrary(), root.getChildFile ("user"), root.getChildFile ("temp") })
    {
        juce::MessageManager::getInstance(); // this thread is the message thread
        root.getChildFile ("user").createDirectory();
        root.getChildFile ("temp").createDirectory();
        const auto start = std::chrono::steady_clock::now();
        context = ZelvContext::createForTest ({});
        startupSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        auto* registry = context->getParameterRegistry();
        if (everything)
            for (auto* id : { CHANTER_SECOND_ACTIVE, VALVE_ON, DRONE_ON_GEN, REV_CHT_ON, REV_DRO_ON, EQ_CHT_ON, EQ_DRO_ON,
                              SPREAD_ON, DELAY_ON, FLANGER_ON, VIBRATO_ON, HUMANIZE_ON })
                registry->getBoolParameter (id)->setBoolValue (true, false, false);
    }

    ~Instrument()
    {
        context.reset();
        root.deleteRecursively();
    }

    juce::File root;
    ZelvFolders::ScopedOverride folders;
    std::unique_ptr<ZelvContext> context;
    double startupSeconds = 0.0;
};

// Real-time factors by set-up (0 the start preset, 1 every effect) and block size.
std::map<std::pair<int, int>, double> engineFactors;

void BM_WholeInstrumentTune (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int setUp = (int) state.range (1);
    state.SetLabel (setUp == 0 ? "start preset" : "every effect");
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    Instrument instrument (setUp != 0);
    auto* source = instrument.context->getSource();
    source->prepareToPlay (blockSize, rate);

    const auto events = tuneEvents (tuneSeconds);
    const auto total = (int) (tuneSeconds * rate);
    juce::AudioBuffer<float> out (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    double seconds = 0.0;

    for (auto _ : state)
    {
        const auto start = threadCpuSeconds();
        int next = 0;

        for (int done = 0; done < total; done += blockSize)
        {
            midi.clear();
            const auto blockEnd = (done + blockSize) / rate;
            while (next < events.getNumEvents() && events.getEventTime (next) < blockEnd)
            {
                const auto& message = events.getEventPointer (next)->message;
                midi.addEvent (message, juce::jlimit (0, blockSize - 1, (int) (message.getTimeStamp() * rate) - done));
                ++next;
            }
            out.clear();
            source->processBlock (out, midi);
        }

        seconds = threadCpuSeconds() - start;
        benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    }

    engineFactors[{ setUp, blockSize }] = tuneSeconds / seconds;
    state.counters["realtime_factor"] = tuneSeconds / seconds;
    state.counters["ms_per_audio_second"] = 1000.0 * seconds / tuneSeconds;
}
BENCHMARK (BM_WholeInstrumentTune)->ArgsProduct ({ { 64, 512 }, { 0, 1 } })->Unit (benchmark::kMillisecond)->Iterations (1);

juce::File findGeneralMidiSoundFont()
{
    for (auto* path : { "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}

void BM_FluidSynthSameTune (benchmark::State& state)
{
    const juce::File program ("/usr/bin/fluidsynth");
    const auto soundFont = findGeneralMidiSoundFont();

    if (! program.existsAsFile() || soundFont == juce::File())
    {
        state.SkipWithError ("FluidSynth or a General MIDI sound font is not installed (Debian: fluidsynth fluid-soundfont-gm)");
        for (auto _ : state) {}
        return;
    }

    // The tune on the bagpipe program (General MIDI 110), written as a MIDI file.
    const auto folder = juce::File::createTempFile ("zelvfluid");
    folder.createDirectory();
    const auto writeTune = [&folder] (double seconds, const juce::String& name)
    {
        auto events = tuneEvents (seconds);
        events.addEvent (juce::MidiMessage::programChange (1, 109), 0.0);
        events.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        events.sort();
        juce::MidiMessageSequence ticks;
        for (int i = 0; i < events.getNumEvents(); ++i)
        {
            auto message = events.getEventPointer (i)->message;
            message.setTimeStamp (message.getTimeStamp() * 960.0 * 2.0); // 120 bpm: 960 ticks per half second
            ticks.addEvent (message);
        }
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (ticks);
        const auto tune = folder.getChildFile (name);
        juce::FileOutputStream out (tune);
        file.writeTo (out, 1);
        return tune;
    };
    // Its start-up (the sound font is read whole) is measured on a one-second tune and taken off.
    const auto shortTune = writeTune (1.0, "short.mid");
    const auto tune = writeTune (tuneSeconds, "tune.mid");
    const auto wav = folder.getChildFile ("tune.wav");
    const auto render = [&] (const juce::File& midiFile)
    {
        const auto before = childrenCpuSeconds();
        juce::ChildProcess fluid;
        fluid.start (juce::StringArray { program.getFullPathName(), "-ni", "-R", "1", "-C", "1", "-r", "48000",
                                         "-F", wav.getFullPathName(), soundFont.getFullPathName(), midiFile.getFullPathName() });
        fluid.waitForProcessToFinish (120000);
        while (fluid.isRunning())
            juce::Thread::sleep (1);
        return childrenCpuSeconds() - before;
    };
    double seconds = 0.0;

    for (auto _ : state)
        seconds = render (tune) - render (shortTune);

    folder.deleteRecursively();
    const auto fluidFactor = (tuneSeconds - 1.0) / juce::jmax (1.0e-6, seconds);
    state.counters["realtime_factor"] = fluidFactor;

    std::printf ("FluidSynth: %.2f ms per audio second\n", 1000.0 / fluidFactor);
    for (auto [key, factor] : engineFactors)
        std::printf ("Zelvane, %s, %d-sample blocks: %.2f ms per audio second, %.2f times FluidSynth's CPU\n",
                     key.first == 0 ? "start preset" : "every effect", key.second, 1000.0 / factor, fluidFactor / factor);
}
BENCHMARK (BM_FluidSynthSameTune)->Unit (benchmark::kMillisecond)->Iterations (1);

void BM_PresetLoad (benchmark::State& state)
{
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    Instrument instrument;
    auto* source = instrument.context->getSource();
    source->prepareToPlay (512, rate);
    auto& presets = source->getPresetSelection();
    const int ids[] = { source->findPresetIdByName ("Highland Practice"), source->findPresetIdByName ("Highland Pipes") };
    int which = 0;

    for (auto _ : state)
        presets.loadPreset (ids[which++ % 2]);
}
BENCHMARK (BM_PresetLoad)->Unit (benchmark::kMillisecond);

void BM_InstanceStartUp (benchmark::State& state)
{
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    double total = 0.0;
    int count = 0;

    for (auto _ : state)
    {
        Instrument instrument;
        total += instrument.startupSeconds;
        ++count;
    }

    state.counters["startup_ms"] = 1000.0 * total / juce::jmax (1, count);
}
BENCHMARK (BM_InstanceStartUp)->Unit (benchmark::kMillisecond)->Iterations (5);
}
