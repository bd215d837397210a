// The content tool as the build runs it: the same sources give the same library byte for
// byte, a change of one instrument's timbre changes that instrument's samples only, and a
// dictionary that misses a key stops the build with the key named.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Both tools are taken from the build tree and the resources from the source tree, so the tools
// must be built before these tests run; SetUp asserts that for the content tool.
const juce::File tool = juce::File (ZELVANE_BINARY_DIR).getChildFile ("tools/zelvcontent");
const juce::File presetTool = juce::File (ZELVANE_BINARY_DIR).getChildFile ("tools/zelvpresets");
const juce::File sources = juce::File (ZELVANE_SOURCE_DIR).getChildFile ("resources");

struct ToolRun
{
    // Stays -1 when the process cannot be started, so a missing program never looks like a
    // successful run.
    int exitCode = -1;
    juce::String output;
};

ToolRun runTool (const juce::StringArray& arguments, const juce::File& program = tool)
{
    juce::ChildProcess process;
    juce::StringArray command { program.getFullPathName() };
    command.addArray (arguments);
    ToolRun run;

    if (process.start (command))
    {
        // The output is read to its end before the wait. A child that writes more than the pipe
        // holds would otherwise block on its output while this side waits for it to exit. The exit
        // code is read last, once the process has finished.
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        run.exitCode = (int) process.getExitCode();
    }

    return run;
}

// Unpacks one file of a package into memory. A name that is not in the zip has the index -1, which
// yields no stream, and the result is then an empty block.
juce::MemoryBlock entryOf (const juce::File& package, const juce::String& entry)
{
    juce::ZipFile zip (package);
    juce::MemoryBlock data;
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (zip.getIndexOfFileName (entry)));

    if (in != nullptr)
        in->readIntoMemoryBlock (data);

    return data;
}

class ZelvContentTool : public ::testing::Test
{
protected:
    // Only a unique path at first; the tests use it as a folder. It is declared before the copy
    // because the copy's initialiser reads it.
    juce::TemporaryFile work { "content" };
    juce::File copy = work.getFile().getChildFile ("resources");

    void SetUp() override
    {
        ASSERT_TRUE (tool.existsAsFile());
        // The tests edit the instruments and dictionaries, so they work on a copy and leave the
        // source tree as it was.
        ASSERT_TRUE (sources.copyDirectoryTo (copy));
    }

    // Recursive, because the temporary file's own clean-up cannot remove a folder that still has
    // content.
    void TearDown() override { work.getFile().deleteRecursively(); }

    ToolRun build (const juce::String& name)
    {
        return runTool ({ "library", copy.getFullPathName(), work.getFile().getChildFile (name).getFullPathName() });
    }

    juce::File package (const juce::String& library, const juce::String& name) { return work.getFile().getChildFile (library).getChildFile (name); }
};
}

TEST_F (ZelvContentTool, SameSourcesGiveTheSameLibraryAndATimbreChangeReachesItsSamplesOnly)
{
    ASSERT_EQ (build ("first").exitCode, 0);
    ASSERT_EQ (build ("second").exitCode, 0);

    for (auto name : { "zelvane_highland.ZVL", "zelvane_smallpipe.ZVL", "zelvane_controllers.ZVL" })
        EXPECT_TRUE (package ("first", name).hasIdenticalContentTo (package ("second", name))) << name;

    // A brighter Highland chanter: its third harmonic loses 6 dB, its fifth gains 6 dB.
    auto instruments = copy.getChildFile ("sound/instruments.txt");
    const auto text = instruments.loadFileAsString();
    const juce::String reed ("reed_db = -12 -8 0 -2 -4 ");
    // A replace that finds nothing returns the text unchanged without complaint. This stops the
    // test here if the line in the instruments file is ever retuned.
    ASSERT_TRUE (text.contains (reed));
    instruments.replaceWithText (text.replace (reed, "reed_db = -12 -8 -6 -2 2 "));
    ASSERT_EQ (build ("third").exitCode, 0);

    const juce::String chanterSample ("highland/chanter/highland_70_low_a.wav");
    const juce::String droneSample ("highland/drones/highland_46_bass_a.wav");
    // Chanter and drones share one package, so the whole file must differ here and the comparison
    // goes entry by entry. The smallpipe package has no changed instrument and is compared whole.
    EXPECT_NE (entryOf (package ("first", "zelvane_highland.ZVL"), chanterSample),
               entryOf (package ("third", "zelvane_highland.ZVL"), chanterSample));
    EXPECT_EQ (entryOf (package ("first", "zelvane_highland.ZVL"), droneSample),
               entryOf (package ("third", "zelvane_highland.ZVL"), droneSample));
    EXPECT_TRUE (package ("first", "zelvane_smallpipe.ZVL").hasIdenticalContentTo (package ("third", "zelvane_smallpipe.ZVL")));
}

TEST_F (ZelvContentTool, ADictionaryMissingAKeyStopsTheBuildNamingIt)
{
    auto spanish = copy.getChildFile ("dictionaries/espanol.txt");
    juce::StringArray lines;
    lines.addLines (spanish.loadFileAsString());
    // Removes only a line equal to this one in full, so a reworded translation would leave the
    // dictionary complete and the build would succeed.
    lines.removeString ("_drone_on_short = Roncones (arranque r\xc3\xa1pido)");
    ASSERT_TRUE (spanish.replaceWithText (lines.joinIntoString ("\n")));

    const auto run = build ("broken");
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("_drone_on_short")) << run.output;
    // The failed build must not leave an output folder that could be taken for a finished library.
    EXPECT_FALSE (work.getFile().getChildFile ("broken").exists());
}

TEST_F (ZelvContentTool, DemoRendersTheScaleOverTheDrones)
{
    ASSERT_EQ (build ("library").exitCode, 0);
    // The demo plays the start preset, which the preset tool adds to the library.
    const auto presets = runTool ({ work.getFile().getChildFile ("library").getFullPathName() }, presetTool);
    ASSERT_EQ (presets.exitCode, 0) << presets.output;
    const auto demo = work.getFile().getChildFile ("demo.wav");
    // Takes the library folder first and the file to write second. Four bytes a frame make the
    // bound below 1,764,000 bytes, ten seconds of sound.
    ASSERT_EQ (runTool ({ "demo", work.getFile().getChildFile ("library").getFullPathName(), demo.getFullPathName() }).exitCode, 0);
    // Stereo 16-bit at 44.1 kHz, about eleven seconds.
    EXPECT_GT (demo.getSize(), 44100 * 4 * 10);
}
