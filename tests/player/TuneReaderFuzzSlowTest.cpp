// The tune readers under libFuzzer (tests/fuzz), with the address and undefined-behaviour
// sanitizers, for a bounded time: no crash, no hang, no unbounded memory. The seeds are the
// shipped tunes and MIDI files written here; the corpus the fuzzer grows stays in build/fuzz.
// ZELVANE_FUZZ_SECONDS runs it longer (README, developer section).
#include "LibraryFixtures.h"
#include "TuneFixtures.h"

#include <gtest/gtest.h>

namespace
{
#ifdef ZELVANE_TUNE_FUZZER
// MIDI files of the kinds the reader meets: a melody with tempo and time signature, several
// tracks, controllers and programs, running status, SMPTE time.
void writeMidiSeeds (const juce::File& folder)
{
    using M = juce::MidiMessage;

    zelvtest::writeBytes (folder.getChildFile ("melody.mid"), zelvtest::midiFileBytes (480, { zelvtest::sequence ({
        { 0, M::tempoMetaEvent (500000) }, { 0, M::timeSignatureMetaEvent (6, 8) }, { 0, M::programChange (1, 109) },
        { 0, M::noteOn (1, 69, (juce::uint8) 100) }, { 240, M::noteOff (1, 69) }, { 240, M::noteOn (1, 71, (juce::uint8) 90) },
        { 480, M::noteOn (1, 71, (juce::uint8) 0) }, { 480, M::controllerEvent (1, 7, 100) },
        { 720, M::pitchWheel (1, 9000) }, { 960, M::textMetaEvent (3, "chanter") } }) }));

    zelvtest::writeBytes (folder.getChildFile ("tracks.mid"), zelvtest::midiFileBytes (96, {
        zelvtest::sequence ({ { 0, M::tempoMetaEvent (600000) }, { 384, M::tempoMetaEvent (400000) } }),
        zelvtest::sequence ({ { 0, M::noteOn (2, 60, (juce::uint8) 80) }, { 96, M::noteOff (2, 60) },
                              { 96, M::aftertouchChange (2, 60, 30) }, { 192, M::channelPressureChange (2, 40) } }),
        zelvtest::sequence ({ { 10, M::noteOn (16, 81, (juce::uint8) 127) }, { 20, M::allNotesOff (16) } }) }));

    const std::vector<juce::uint8> runningStatus { 0x00, 0x90, 0x45, 0x64, 0x60, 0x45, 0x00, 0x00, 0x47, 0x64,
                                                   0x60, 0x47, 0x00, 0x00, 0xff, 0x2f, 0x00 };
    zelvtest::writeBytes (folder.getChildFile ("running.mid"), zelvtest::rawMidiFile (480, { runningStatus }));
    zelvtest::writeBytes (folder.getChildFile ("smpte.mid"), zelvtest::rawMidiFile ((short) 0xe728, { runningStatus }));
}

TEST (TuneReaderFuzzSlow, TheBWWAndMidiReadersSurviveTheFuzzer)
{
    const juce::File fuzzer (ZELVANE_TUNE_FUZZER);
    ASSERT_TRUE (fuzzer.existsAsFile()) << fuzzer.getFullPathName();

    const auto home = juce::File (ZELVANE_BINARY_DIR).getChildFile ("fuzz");
    const auto seeds = home.getChildFile ("seeds"), corpus = home.getChildFile ("corpus");
    const auto findings = home.getChildFile ("findings");
    seeds.deleteRecursively();
    seeds.createDirectory();
    corpus.createDirectory();
    findings.createDirectory();

    for (const auto& tune : juce::File (ZELVANE_SOURCE_DIR).getChildFile ("resources/tunes").findChildFiles (juce::File::findFiles, false, "*.bww"))
        ASSERT_TRUE (tune.copyFileTo (seeds.getChildFile (tune.getFileName())));
    writeMidiSeeds (seeds);

    const auto seconds = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("ZELVANE_FUZZ_SECONDS", "10").getIntValue());

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { fuzzer.getFullPathName(), "-max_total_time=" + juce::String (seconds),
                                                     "-max_len=65536", "-timeout=10", "-rss_limit_mb=1024",
                                                     "-artifact_prefix=" + findings.getFullPathName() + "/",
                                                     corpus.getFullPathName(), seeds.getFullPathName() }));
    const auto output = process.readAllProcessOutput();
    const auto exitCode = process.getExitCode();

    EXPECT_EQ (exitCode, 0u) << output.getLastCharacters (4000);
    EXPECT_TRUE (output.contains ("Done ")) << output.getLastCharacters (4000);
}
#else
TEST (TuneReaderFuzzSlow, TheBWWAndMidiReadersSurviveTheFuzzer)
{
    GTEST_SKIP() << "no fuzz target in this build (it needs clang)";
}
#endif
}
