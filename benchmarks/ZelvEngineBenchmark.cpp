// The whole instrument rendering a tune, in milliseconds of CPU per second of audio at 48 kHz, in
// blocks of 64 and of 512 samples: the factory start preset ("Highland Pipes" with its drones) and
// the same with every effect on; FluidSynth rendering the same tune (its bagpipe program, reverb and
// chorus on) in the same run when it is installed, and the two ratios; the cost of each voice of the
// factory instrument and of each effect; the resident memory of one instance and of four. Also the
// MIDI path under a dense stream of events, and the times of a preset load and of an instance
// start-up.
//
// CPU time, not wall time, so that a loaded machine counts against neither side: the thread's own
// clock for the engine; for FluidSynth the child's user time (the synthesis, without the system's
// time for writing the rendered file, which the instrument's side does not do), less what it
// spends on a tune of almost no length (reading its sound font).
// Each figure is the least of a few runs, as the machine may be shared; the headline's two sides
// are rendered in turn, round after round.
#include "engine/EffectSource.h"
#include "engine/ZelvChanterSource.h"
#include "engine/ZelvContext.h"
#include "engine/ZelvDroneSource.h"
#include "engine/ZelvSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"

#include "EffectChain.h"
#include "LibraryFixtures.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <optional>

extern char** environ;

using namespace ZelvIds;

namespace
{
constexpr double rate = 48000.0;
constexpr double tuneSeconds = 600.0;
constexpr double beatsPerMinute = 80.0;
constexpr int runs = 3;
constexpr int headlineRounds = 5;
const int blockSizes[] { 64, 512 };

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double residentMegabytes()
{
    long pages = 0, resident = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (statm);
    }

    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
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

// The instrument over the factory library, in its own folders, playing the start preset with
// its drones on, or with every voice and effect on.
struct Instrument
{
    explicit Instrument (bool everyEffect = true)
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
        registry->getBoolParameter (DRONE_ON_GEN)->setBoolValue (true, false, false);

        if (everyEffect)
            for (auto* id : { CHANTER_SECOND_ACTIVE, VALVE_ON, REV_CHT_ON, REV_DRO_ON, EQ_CHT_ON, EQ_DRO_ON, SPREAD_ON,
                              DELAY_ON, FLANGER_ON, VIBRATO_ON, HUMANIZE_ON })
                registry->getBoolParameter (id)->setBoolValue (true, false, false);
    }

    ~Instrument()
    {
        context.reset();
        root.deleteRecursively();
    }

    ZelvSource& source() const { return *context->getSource(); }

    juce::File root;
    ZelvFolders::ScopedOverride folders;
    std::unique_ptr<ZelvContext> context;
    double startupSeconds = 0.0;
};

// Renders the tune once; CPU seconds of the render.
double renderTune (ZelvSource& source, int blockSize, double seconds)
{
    const auto events = tuneEvents (seconds);
    const auto total = (int) (seconds * rate);
    juce::AudioBuffer<float> out (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    int next = 0;
    const auto start = threadCpuSeconds();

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
        const juce::ScopedNoDenormals noDenormals;  // as the processor's block sets it
        source.processBlock (out, midi);
    }

    benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    return threadCpuSeconds() - start;
}

// One of the headline's renders: an instrument set up once, rendering the tune a round at a time;
// ms of CPU per second of audio, the least of its rounds.
class EngineSide
{
public:
    EngineSide (bool everyEffect, int blockSize) : instrument (everyEffect), block (blockSize)
    {
        instrument.source().prepareToPlay (block, rate);
    }

    void renderOnce() { best = juce::jmin (best, renderTune (instrument.source(), block, tuneSeconds)); }
    double cost() const { return 1000.0 * best / tuneSeconds; }

private:
    Instrument instrument;
    int block;
    double best = 1.0e9;
};

juce::File findGeneralMidiSoundFont()
{
    for (auto* path : { "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}

// The tune on the bagpipe program (General MIDI 110), as a MIDI file at 120 bpm.
void writeTuneFile (const juce::File& file, double seconds)
{
    auto events = tuneEvents (seconds);
    events.addEvent (juce::MidiMessage::programChange (1, 109), 0.0);
    events.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    events.sort();
    juce::MidiMessageSequence ticks;

    for (int i = 0; i < events.getNumEvents(); ++i)
    {
        auto message = events.getEventPointer (i)->message;
        message.setTimeStamp (message.getTimeStamp() * 960.0 * 2.0); // 960 ticks per half second
        ticks.addEvent (message);
    }

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);
    midiFile.addTrack (ticks);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midiFile.writeTo (out, 1);
}

// CPU seconds (user time) of one FluidSynth render of the file.
std::optional<double> fluidSynthSeconds (const juce::File& soundFont, const juce::File& tune, const juce::File& wav)
{
    const juce::StringArray args { "/usr/bin/fluidsynth", "-ni", "-R", "1", "-C", "1", "-r", "48000", "-F",
                                   wav.getFullPathName(), soundFont.getFullPathName(), tune.getFullPathName() };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (const_cast<char*> (a.toRawUTF8()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
        return std::nullopt;

    int status = 0;
    rusage usage {};
    if (wait4 (pid, &status, 0, &usage) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return std::nullopt;

    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec;
}

// FluidSynth on the same tune, a round at a time: its ms of CPU per second of audio is its render
// of the whole tune less its render of a tune of almost no length, each the least of its rounds.
class FluidSynthSide
{
public:
    FluidSynthSide()
    {
        soundFont = findGeneralMidiSoundFont();

        if (! juce::File ("/usr/bin/fluidsynth").existsAsFile() || soundFont == juce::File())
            return;

        folder = juce::File::createTempFile ("zelvfluid");
        folder.createDirectory();
        writeTuneFile (folder.getChildFile ("tune.mid"), tuneSeconds);
        writeTuneFile (folder.getChildFile ("short.mid"), shortSeconds);
        working = true;
    }

    ~FluidSynthSide()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    void renderOnce()
    {
        if (! working)
            return;

        const auto w = fluidSynthSeconds (soundFont, folder.getChildFile ("tune.mid"), folder.getChildFile ("tune.wav"));
        const auto s = fluidSynthSeconds (soundFont, folder.getChildFile ("short.mid"), folder.getChildFile ("short.wav"));
        working = w.has_value() && s.has_value();
        if (working)
        {
            whole = juce::jmin (whole, *w);
            start = juce::jmin (start, *s);
        }
    }

    std::optional<double> cost() const
    {
        if (! working)
            return std::nullopt;
        return 1000.0 * (whole - start) / (tuneSeconds - shortSeconds);
    }

private:
    static constexpr double shortSeconds = 0.5;
    juce::File soundFont, folder;
    bool working = false;
    double whole = 1.0e9, start = 1.0e9;
};

// What one voice of the factory instrument costs, alone: ms of CPU per second of audio.
struct VoiceCosts
{
    double chanter = 0, secondVoice = 0, drones = 0, valve = 0, valveBetween = 0;
};

VoiceCosts voiceCosts (int blockSize)
{
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    Instrument instrument (false);
    auto& source = instrument.source();
    source.prepareToPlay (blockSize, rate);
    auto* chanter = source.getChanter();
    auto* drones = source.getDrones();
    auto* valve = source.getValve();
    juce::AudioBuffer<float> buffer (2, blockSize);
    const int blocks = (int) (10.0 * rate / blockSize);

    const auto measure = [&] (auto&& renderOneBlock)
    {
        double best = 1.0e9;

        for (int run = 0; run < runs; ++run)
        {
            const juce::ScopedNoDenormals noDenormals;  // as the processor's block sets it
            const auto start = threadCpuSeconds();
            for (int b = 0; b < blocks; ++b)
                renderOneBlock();
            best = juce::jmin (best, threadCpuSeconds() - start);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        return 1000.0 * best / (blocks * blockSize / rate);
    };

    const auto into = [&] { return juce::AudioSourceChannelInfo (&buffer, 0, blockSize); };

    VoiceCosts costs;
    chanter->startVoice (true);
    chanter->noteOn (75, 0);
    costs.chanter = measure ([&] { chanter->renderBlock (into(), blockSize, 0); });
    costs.secondVoice = measure ([&] { chanter->renderBlock (into(), blockSize, 1); });
    drones->startVoice (true);
    costs.drones = measure ([&] { drones->renderBlock (into(), blockSize, 0); });

    // The valve's noise while it sounds: started again whenever it has ended.
    costs.valve = measure ([&]
    {
        if (! valve->isSounding() || valve->getNote (0)->getState() == NoteEnvelopeState::Off)
        {
            valve->startVoice (true);
            valve->noteOn (1, 0);
        }
        valve->renderBlock (into(), blockSize, 0);
    });

    // Between two noises: the last one has played out.
    while (valve->getNote (0)->getState() != NoteEnvelopeState::Off)
        valve->renderBlock (into(), blockSize, 0);
    costs.valveBetween = measure ([&] { valve->renderBlock (into(), blockSize, 0); });

    return costs;
}

// What each effect costs on its own, switched on at its defaults over noise: ms of CPU per second
// of audio, in the order of EffectChain::effects.
constexpr const char* effectNames[] { "chanter reverb", "drone reverb", "chanter equaliser", "drone equaliser",
                                      "spreader", "delay", "flanger", "vibrato", "humanize" };
constexpr int effectCount = (int) std::size (effectNames);

std::array<double, effectCount> effectCosts (int blockSize)
{
    zelvtest::EffectChain chain;
    for (auto* id : { REV_CHT_ON, REV_DRO_ON, EQ_CHT_ON, EQ_DRO_ON, SPREAD_ON, DELAY_ON, FLANGER_ON, VIBRATO_ON,
                      HUMANIZE_ON })
        chain.setOn (id, true);
    chain.prepare (rate, blockSize);

    const auto noise = zelvtest::stereoNoise ((size_t) blockSize);
    auto block = noise;
    const int blocks = (int) (10.0 * rate / blockSize);
    std::array<double, effectCount> costs {};

    for (size_t e = 0; e < costs.size(); ++e)
    {
        double best = 1.0e9;

        for (int run = 0; run < runs; ++run)
        {
            const juce::ScopedNoDenormals noDenormals;  // as the processor's block sets it
            const auto start = threadCpuSeconds();
            for (int b = 0; b < blocks; ++b)
            {
                block = noise;  // each block from the same input, not from the effect's own output
                chain.effects[e]->process (block.left.data(), block.right.data(), blockSize);
            }
            best = juce::jmin (best, threadCpuSeconds() - start);
        }

        benchmark::DoNotOptimize (block.left.data());
        costs[e] = 1000.0 * best / (blocks * blockSize / rate);
    }

    return costs;
}

// Resident memory that one instance adds to the process, and four.
struct MemoryUse
{
    double one = 0, four = 0;
};

MemoryUse memoryUse()
{
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    const auto play = [] (Instrument& instrument)
    {
        instrument.source().prepareToPlay (512, rate);
        renderTune (instrument.source(), 512, 2.0);
    };

    // The first instance also builds what the process shares (settings, translations, library).
    {
        Instrument first;
        play (first);
    }

    const auto before = residentMegabytes();
    std::vector<std::unique_ptr<Instrument>> instruments;
    MemoryUse use;

    for (int i = 0; i < 4; ++i)
    {
        instruments.push_back (std::make_unique<Instrument>());
        play (*instruments.back());
        if (i == 0)
            use.one = residentMegabytes() - before;
    }

    use.four = residentMegabytes() - before;
    return use;
}

void EngineHeadline (benchmark::State& state)
{
    struct Costs
    {
        double startPreset, everyEffect;
    };

    std::map<int, Costs> engine;
    std::map<int, VoiceCosts> voices;
    std::map<int, std::array<double, effectCount>> effects;
    MemoryUse memory;
    std::optional<double> fluid;

    for (auto _ : state)
    {
        memory = memoryUse();

        for (int blockSize : blockSizes)
        {
            voices[blockSize] = voiceCosts (blockSize);
            effects[blockSize] = effectCosts (blockSize);
        }

        // Both sides in turn, round after round, so that a busy spell of a shared machine falls on
        // both alike.
        const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
        FluidSynthSide fluidSynth;
        std::map<int, std::pair<std::unique_ptr<EngineSide>, std::unique_ptr<EngineSide>>> sides;
        for (int blockSize : blockSizes)
            sides[blockSize] = { std::make_unique<EngineSide> (false, blockSize),
                                 std::make_unique<EngineSide> (true, blockSize) };

        for (int round = 0; round < headlineRounds; ++round)
        {
            fluidSynth.renderOnce();
            for (auto& [blockSize, pair] : sides)
            {
                pair.first->renderOnce();
                pair.second->renderOnce();
            }
        }

        for (auto& [blockSize, pair] : sides)
            engine[blockSize] = { pair.first->cost(), pair.second->cost() };
        fluid = fluidSynth.cost();
    }

    std::printf ("\nRender cost at 48 kHz, ms of CPU per second of audio        64-sample blocks  512-sample blocks\n");
    std::printf ("  Zelvane, start preset \"Highland Pipes\" with its drones       %8.3f          %8.3f\n",
                 engine[64].startPreset, engine[512].startPreset);
    std::printf ("  Zelvane, every voice and effect on                          %8.3f          %8.3f\n",
                 engine[64].everyEffect, engine[512].everyEffect);

    if (fluid)
    {
        std::printf ("  FluidSynth, same tune (bagpipe, reverb and chorus on)      %8.3f\n", *fluid);
        std::printf ("  start preset / FluidSynth                                   %8.3f          %8.3f\n",
                     engine[64].startPreset / *fluid, engine[512].startPreset / *fluid);
        std::printf ("  every effect on / FluidSynth                                %8.3f          %8.3f\n",
                     engine[64].everyEffect / *fluid, engine[512].everyEffect / *fluid);
        state.counters["start_preset_ratio_64"] = engine[64].startPreset / *fluid;
        state.counters["every_effect_ratio_64"] = engine[64].everyEffect / *fluid;
    }
    else
    {
        std::printf ("  FluidSynth or a General MIDI sound font is not installed (Debian: fluidsynth fluid-soundfont-gm)\n");
    }

    std::printf ("Voices of the factory instrument alone, ms of CPU per second of audio\n");
    std::printf ("  chanter, one held note                                      %8.3f          %8.3f\n", voices[64].chanter, voices[512].chanter);
    std::printf ("  second voice, one held note                                 %8.3f          %8.3f\n", voices[64].secondVoice, voices[512].secondVoice);
    std::printf ("  three drones                                                %8.3f          %8.3f\n", voices[64].drones, voices[512].drones);
    std::printf ("  valve noise, sounding                                       %8.3f          %8.3f\n", voices[64].valve, voices[512].valve);
    std::printf ("  valve noise, between two noises                             %8.3f          %8.3f\n", voices[64].valveBetween, voices[512].valveBetween);
    std::printf ("Effects alone, switched on, ms of CPU per second of audio\n");
    for (int e = 0; e < effectCount; ++e)
        std::printf ("  %-59s %8.3f          %8.3f\n", effectNames[e], effects[64][(size_t) e], effects[512][(size_t) e]);
    std::printf ("Resident memory: one instance adds %.1f MB, four add %.1f MB (%.1f MB for each after the first;\n"
                 "  the sample data is shared by every instance of the process)\n\n",
                 memory.one, memory.four, (memory.four - memory.one) / 3.0);

    state.counters["start_preset_ms_64"] = engine[64].startPreset;
    state.counters["every_effect_ms_64"] = engine[64].everyEffect;
}
BENCHMARK (EngineHeadline)->Unit (benchmark::kSecond)->Iterations (1);

// One of the headline's renders alone, for profiling: the start preset (0) or every effect on (1),
// at the given block size, over a minute of the tune per iteration.
void BM_EngineRender (benchmark::State& state)
{
    const bool everyEffect = state.range (0) != 0;
    const int blockSize = (int) state.range (1);
    constexpr double seconds = 60.0;
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    Instrument instrument (everyEffect);
    instrument.source().prepareToPlay (blockSize, rate);
    double cpu = 0.0;
    int renders = 0;

    for (auto _ : state)
    {
        cpu += renderTune (instrument.source(), blockSize, seconds);
        ++renders;
    }

    state.counters["ms_per_audio_second"] = 1000.0 * cpu / (renders * seconds);
}
BENCHMARK (BM_EngineRender)->ArgsProduct ({ { 0, 1 }, { 64, 512 } })->Unit (benchmark::kMillisecond);

// The MIDI path under a dense stream, at the start preset in 512-sample blocks: every note on all
// sixteen channels in each block (pressed in one block, released in the next), or every controller
// on all channels in each block (two values in turn). ms of CPU per second of audio (1000 would be
// the whole of the audio's time) and microseconds per event.
void BM_MidiStream (benchmark::State& state)
{
    const bool controllers = state.range (0) != 0;
    state.SetLabel (controllers ? "every controller on 16 channels" : "every note on 16 channels");
    constexpr int blockSize = 512;
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    Instrument instrument (false);
    auto& source = instrument.source();
    source.prepareToPlay (blockSize, rate);

    // Two blocks of events, spread evenly over the block's samples.
    juce::MidiBuffer blocks[2];
    int perBlock = 0;

    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int number = 0; number < 128; ++number, ++perBlock)
        {
            const int at = perBlock * blockSize / (16 * 128);
            blocks[0].addEvent (controllers ? juce::MidiMessage::controllerEvent (channel, number, (number * 7) % 128)
                                            : juce::MidiMessage::noteOn (channel, number, (juce::uint8) 100), at);
            blocks[1].addEvent (controllers ? juce::MidiMessage::controllerEvent (channel, number, (number * 7 + 1) % 128)
                                            : juce::MidiMessage::noteOff (channel, number), at);
        }
    }

    juce::AudioBuffer<float> out (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) blocks[0].data.size() * 2);
    constexpr int blocksPerRun = (int) (10.0 * rate / blockSize);
    double cpu = 0.0;
    int rendered = 0;

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerRun; ++b, ++rendered)
        {
            midi = blocks[rendered % 2];
            out.clear();
            const auto start = threadCpuSeconds();
            source.processBlock (out, midi);
            cpu += threadCpuSeconds() - start;
        }
    }

    benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    const double audioSeconds = rendered * blockSize / rate;
    state.counters["ms_per_audio_second"] = 1000.0 * cpu / audioSeconds;
    state.counters["us_per_event"] = 1.0e6 * cpu / ((double) rendered * perBlock);
}
BENCHMARK (BM_MidiStream)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

void BM_PresetLoad (benchmark::State& state)
{
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    Instrument instrument;
    auto& source = instrument.source();
    source.prepareToPlay (512, rate);
    auto& presets = source.getPresetSelection();
    const int ids[] = { source.findPresetIdByName ("Highland Practice"), source.findPresetIdByName ("Highland Pipes") };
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
