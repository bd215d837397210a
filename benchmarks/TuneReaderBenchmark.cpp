// Reading tunes as a load does: large MIDI files (one track of many events) and a long BWW tune
// (the factory library's tunes one after another, with their repeats, over and over). Reports the
// time, the file's size, what the tune holds in memory, and how much the process's peak resident
// memory grew while reading it. A user's biggest files are a few hundred kilobytes.
#include "player/BWWTuneParser.h"
#include "player/MidiTuneParser.h"

#include "LibraryFixtures.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include <sys/resource.h>

namespace
{
// The factory library's tunes, or a staff line of every kind of token while the build has made none.
juce::String oneRoundOfTunes()
{
    juce::String text;

    for (const auto& tune : zelvtest::builtFactoryLibrary().getChildFile ("Tunes").findChildFiles (juce::File::findFiles, false, "*.bww"))
        text << tune.loadFileAsString() << "\n";

    if (text.isEmpty())
        text = "\"Tune\"\nTuneTempo,80\n& sharpf sharpc 6_8 I!'' gg LA_4 B_8 dbc C_4 LA_8 ! gg E_8 LA_8 C_8 tar E_4 'e ! "
               "'1 grp B_8 C_8 D_8 gg B_4 'b _' ''!I '2 edre LA_4 pt B_4 _' !I\n";

    return text;
}

juce::MemoryBlock longBwwTune (int rounds)
{
    const auto round = oneRoundOfTunes();
    juce::MemoryOutputStream out;
    for (int i = 0; i < rounds; ++i)
        out << round;
    return out.getMemoryBlock();
}

// One track of the given number of events: notes on three channels, controllers and pitch bend,
// written byte by byte so that making it holds no more than the file.
juce::MemoryBlock largeMidiFile (int events)
{
    juce::MemoryOutputStream body;
    const auto event = [&body] (int delta, juce::uint8 status, juce::uint8 a, juce::uint8 b)
    {
        juce::uint8 bytes[4];
        int n = 0;
        for (int shift = 21; shift > 0; shift -= 7)
            if (delta >> shift)
                bytes[n++] = (juce::uint8) (0x80 | ((delta >> shift) & 0x7f));
        bytes[n++] = (juce::uint8) (delta & 0x7f);
        body.write (bytes, (size_t) n);
        body.writeByte ((char) status);
        body.writeByte ((char) a);
        body.writeByte ((char) b);
    };

    const juce::uint8 tempo[] = { 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 };
    body.write (tempo, sizeof (tempo));

    for (int i = 0; i < events; i += 4)
    {
        const auto channel = (juce::uint8) ((i / 4) % 3);
        const auto key = (juce::uint8) (60 + (i / 4) % 24);
        event (20, (juce::uint8) (0x90 | channel), key, 100);
        event (10, (juce::uint8) (0xb0 | channel), 11, (juce::uint8) ((i / 4) % 128));
        event (10, (juce::uint8) (0xe0 | channel), 0, (juce::uint8) (64 + (i / 4) % 8));
        event (90, (juce::uint8) (0x80 | channel), key, 0);
    }

    const juce::uint8 endOfTrack[] = { 0x00, 0xff, 0x2f, 0x00 };
    body.write (endOfTrack, sizeof (endOfTrack));

    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian (0);
    out.writeShortBigEndian (1);
    out.writeShortBigEndian (480);
    out.write ("MTrk", 4);
    out.writeIntBigEndian ((int) body.getDataSize());
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The peak before the first run of a benchmark and size (the library runs each several times).
double peakBeforeFirstRun (const char* name, int64_t size)
{
    static std::map<std::pair<std::string, int64_t>, double> peaks;
    return peaks.emplace (std::pair { std::string (name), size }, peakResidentMegabytes()).first->second;
}

void report (benchmark::State& state, const juce::MemoryBlock& file, double heldBytes, double peakBefore)
{
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) file.getSize());
    state.counters["file_kB"] = (double) file.getSize() / 1024.0;
    state.counters["held_MB"] = heldBytes / (1024.0 * 1024.0);
    state.counters["peak_growth_MB"] = peakResidentMegabytes() - peakBefore;
}

void BM_ReadLongBwwTune (benchmark::State& state)
{
    const auto file = longBwwTune ((int) state.range (0));
    const auto peakBefore = peakBeforeFirstRun ("bww", state.range (0));
    size_t entries = 0;

    for (auto _ : state)
    {
        auto tune = BWWTuneParser::parse (file.getData(), file.getSize());
        entries = tune->entries.size();
        benchmark::DoNotOptimize (tune);
    }

    state.counters["entries"] = (double) entries;
    report (state, file, (double) (entries * sizeof (TuneEntry)), peakBefore);
}

void BM_ReadLargeMidiFile (benchmark::State& state)
{
    const auto file = largeMidiFile ((int) state.range (0));
    const auto peakBefore = peakBeforeFirstRun ("midi", state.range (0));
    double held = 0.0;

    for (auto _ : state)
    {
        auto result = MidiTuneParser::parse (file.getData(), file.getSize(), "large");
        if (result.tune == nullptr)
        {
            state.SkipWithError (result.error.toRawUTF8());
            return;
        }
        // The events, and the block buffer made ready to take all of them at once.
        held = (double) (result.tune->events.capacity() * sizeof (TuneEvent));
        for (const auto& e : result.tune->events)
            held += (double) (sizeof (juce::int32) + sizeof (juce::uint16) + e.size);
        benchmark::DoNotOptimize (result);
    }

    report (state, file, held, peakBefore);
}
}

// Smallest first: the growth of the peak is what each adds to the largest before it (run them
// alone for that: --benchmark_filter=Read).
BENCHMARK (BM_ReadLargeMidiFile)->Arg (10000)->Arg (200000)->Arg (1000000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadLongBwwTune)->Arg (1)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond);
