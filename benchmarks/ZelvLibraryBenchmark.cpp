// Loading the instrument library: the catalogue scan of the factory library folder, and the
// first load of every instrument definition with all of its samples (what the voices do when an
// instance starts). Reports the time, the audio data held and the process's resident memory.
//
// The library is the one the build made from the project's content; while the build makes
// none, a synthetic library of comparable size is written to a temporary folder instead.
#include "engine/ZelvLibrary.h"
#include "platform/ZelvNotices.h"

#include "LibraryFixtures.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace
{
class CountingNotices final : public ZelvNotices
{
public:
    void show (juce::MessageBoxIconType, const juce::String&, const juce::String&) override { ++count; }
    std::atomic<int> count { 0 };
};

// A chanter of 18 notes of 3 s and drones of 6 s, 16-bit mono at 44.1 kHz: about the size of
// a factory instrument set. Half of it lies loose in folders, half in an archive.
void writeSyntheticLibrary (const juce::File& folder)
{
    juce::Random random (1);

    const auto tone = [&random] (double seconds, double frequency)
    {
        const int length = (int) (seconds * 44100.0);
        juce::AudioBuffer<float> samples (1, length);

        for (int i = 0; i < length; ++i)
            samples.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0)
                                         + 0.05f * (random.nextFloat() - 0.5f));

        return zelvtest::audioFileBytes (samples);
    };

    zelvtest::ZipEntries archive;

    for (int set = 0; set < 2; ++set)
    {
        const auto prefix = "Set" + juce::String (set + 1);
        std::vector<zelvtest::SampleSpec> chanterSamples, droneSamples;

        for (int note = 0; note < 18; ++note)
            chanterSamples.push_back ({ "N" + juce::String (note), prefix + "_n" + juce::String (note) + ".wav",
                                        67 + note, 2000, 120000, 1000, 392.0 * std::pow (2.0, note / 12.0) });

        for (int drone = 0; drone < 3; ++drone)
            droneSamples.push_back ({ "D" + juce::String (drone), prefix + "_d" + juce::String (drone) + ".wav",
                                      45 + 12 * (drone % 2), 4000, 250000, 2000, 110.0 * (1 + drone % 2) });

        const auto chanter = zelvtest::definitionText (prefix + " chanter", chanterSamples);
        const auto drones = zelvtest::definitionText (prefix + " drones", droneSamples);

        // The first set lies loose in a folder, the second goes into the archive.
        const auto place = [&] (const juce::String& entry, juce::MemoryBlock bytes)
        {
            if (set == 0)
                zelvtest::writeBytes (folder.getChildFile (prefix).getChildFile (entry), bytes);
            else
                archive.emplace_back (entry, std::move (bytes));
        };

        for (const auto& spec : chanterSamples)
            place (spec.file, tone (3.0, spec.frequency));

        for (const auto& spec : droneSamples)
            place (spec.file, tone (6.0, spec.frequency));

        place (prefix + ".CHT", zelvtest::textBytes (chanter));
        place (prefix + ".DRO", zelvtest::textBytes (drones));
    }

    zelvtest::writeBytes (folder.getChildFile ("Synthetic.ZVL"), zelvtest::zipBytes (archive));
}

struct BenchmarkLibrary
{
    BenchmarkLibrary()
    {
        juce::MessageManager::getInstance(); // warnings are counted on this thread

        folder = zelvtest::builtFactoryLibrary();

        if (! folder.isDirectory())
        {
            synthetic = std::make_unique<juce::TemporaryFile>();
            folder = synthetic->getFile();
            folder.createDirectory();
            writeSyntheticLibrary (folder);
        }
    }

    ~BenchmarkLibrary()
    {
        if (synthetic != nullptr)
            folder.deleteRecursively();
    }

    juce::String label() const { return synthetic != nullptr ? "synthetic library" : "factory library"; }

    juce::File folder;
    std::unique_ptr<juce::TemporaryFile> synthetic;
    CountingNotices notices;
    ZelvNotices::ScopedOverride installed { notices };
};

BenchmarkLibrary& benchmarkLibrary()
{
    static BenchmarkLibrary library;
    return library;
}

void BM_CatalogueScan (benchmark::State& state)
{
    auto& bench = benchmarkLibrary();
    int packages = 0;

    for (auto _ : state)
    {
        ZelvLibrary library;
        library.addFolder (bench.folder.getFullPathName());
        packages = library.getNumPackages();
        benchmark::DoNotOptimize (packages);
    }

    state.counters["packages"] = packages;
    state.SetLabel (bench.label().toStdString());
}

void BM_FirstLoadOfEveryDefinition (benchmark::State& state)
{
    auto& bench = benchmarkLibrary();
    zelvtest::LibraryLoad load;

    for (auto _ : state)
    {
        ZelvLibrary library;
        library.addFolder (bench.folder.getFullPathName());
        load = zelvtest::loadEveryDefinition (library);
        benchmark::DoNotOptimize (load.sampleBytes);
    }

    state.counters["definitions"] = load.definitions;
    state.counters["samples"] = load.samples;
    state.counters["unloaded"] = load.samples - load.loadedSamples;
    state.counters["sample_MiB"] = (double) load.sampleBytes / (1024.0 * 1024.0);
    state.counters["resident_MiB"] = (double) load.residentBytes / (1024.0 * 1024.0);
    state.counters["warnings"] = bench.notices.count.load();
    state.SetLabel (bench.label().toStdString());
}

BENCHMARK (BM_CatalogueScan)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FirstLoadOfEveryDefinition)->Unit (benchmark::kMillisecond);
}
