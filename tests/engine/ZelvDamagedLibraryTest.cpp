// The engine over a library one file of which is damaged, as a broken disk or a bad copy leaves
// it: nothing crashes, the rest of the instrument plays, and exactly one notice names the file.
#include "engine/ZelvSource.h"

#include "engine/ZelvContext.h"
#include "platform/ZelvFolders.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "LibraryFixtures.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
// At this rate a block of 512 samples lasts about 10.7 ms; the block counts in noteLevel are
// chosen against that.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int damagedNote = 70, otherNote = 72;  // the chanter's low A and its B

// Builds a private copy of the library that a test may damage freely. The context is not created
// here but in start(), so the damage can be done before the engine loads anything.
class ZelvDamagedLibraryTest : public ::testing::Test
{
protected:
    ZelvDamagedLibraryTest()
        : root (juce::File::createTempFile ("zelvdamaged")),
          library (root.getChildFile ("Library")),
          folders ({ library, root.getChildFile ("user"), root.getChildFile ("temp") })
    {
        for (const auto& folder : { library, root.getChildFile ("user"), root.getChildFile ("temp") })
            folder.createDirectory();

        // The Highland instruments as loose files (the definitions at the top, their samples in
        // their sub-folders), and the factory presets as their package.
        const auto factory = zelvtest::builtFactoryLibrary();
        // The package is opened as a zip archive and unpacked to loose files, so that a single
        // sample can be damaged on its own.
        juce::ZipFile highland (factory.getChildFile ("zelvane_highland.ZVL"));
        highland.uncompressTo (library);

        // The pattern takes .CHT files and three-letter extensions with R in the middle, such as
        // .DRO. The search does not enter sub-folders, so the samples stay where the definitions
        // expect them.
        for (const auto& definition : library.getChildFile ("highland").findChildFiles (juce::File::findFiles, false, "*.?R?;*.CHT"))
            definition.moveFileTo (library.getChildFile (definition.getFileName()));

        factory.getChildFile ("zelvane_presets.ZVL").copyFileTo (library.getChildFile ("zelvane_presets.ZVL"));
        // Just the path is kept. Its first half later serves as a cut-off package, and its absence
        // tells the main test that no factory library was built.
        smallpipe = factory.getChildFile ("zelvane_smallpipe.ZVL");
    }

    ~ZelvDamagedLibraryTest() override
    {
        // The context has to close before its folders are deleted, as it may still be using files
        // in them.
        context.reset();
        root.deleteRecursively();
    }

    void start()
    {
        // Call this after the damage is done. It replaces the context, and the source has to be
        // prepared before noteLevel can render from it.
        context = ZelvContext::createForTest ({});
        context->getSource()->prepareToPlay (blockSize, rate);
    }

    // The level of a chanter note held for a fifth of a second.
    double noteLevel (int note)
    {
        auto* source = context->getSource();
        juce::AudioBuffer<float> out (2, blockSize);
        double sum = 0.0;

        // The note is held for 40 blocks, about 0.43 s. The first 20 let the attack pass and the
        // last 20, about 0.21 s, are measured.
        for (int b = 0; b < 40; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            out.clear();
            source->processBlock (out, midi);
            if (b >= 20)
                sum += out.getRMSLevel (0, 0, blockSize);
        }

        juce::MidiBuffer release;
        release.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        // The note-off goes out in the first of these blocks and the buffer is then cleared so it
        // is not sent again. The 60 blocks, about 0.64 s, let the release fade before the next
        // measurement.
        for (int b = 0; b < 60; ++b)
        {
            out.clear();
            source->processBlock (out, release);
            release.clear();
        }

        // The mean of 20 block levels, taken from channel 0.
        return sum / 20.0;
    }

    static int noticesNaming (const zelvtest::RecordingNotices& recorded, const juce::String& path)
    {
        int count = 0;
        for (const auto& notice : recorded.notices())
            count += notice.text.contains (path) ? 1 : 0;
        return count;
    }

    juce::StringArray chanterNames() const
    {
        auto* list = context->getParameterRegistry()->getStringEnumParameter (ZelvIds::CHANTER_LIST);
        juce::StringArray names;
        for (int i = 0; i < list->getNumItems(); ++i)
            names.add (list->getItemLabelKey (i));
        return names;
    }

    // The order matters: library and folders are initialised from root, and folders also uses
    // library, so root has to come first and folders after both.
    juce::File root, library, smallpipe;
    ZelvFolders::ScopedOverride folders;
    zelvtest::RecordingNotices notices;
    std::unique_ptr<ZelvContext> context;
};

// Keeps the beginning of the file, so its header survives while its data ends early. An odd size
// is rounded down: 1001 bytes leave 500.
juce::MemoryBlock firstHalf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    bytes.setSize (bytes.getSize() / 2);
    return bytes;
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
juce::MemoryBlock randomBytes (int size)
{
    juce::MemoryBlock bytes ((size_t) size);
    juce::Random (41).fillBitsRandomly (bytes.getData(), bytes.getSize());
    return bytes;
}

TEST_F (ZelvDamagedLibraryTest, EachDamagedFileIsToldOnceAndTheRestOfTheInstrumentPlays)
{
    if (! smallpipe.existsAsFile())
        GTEST_SKIP() << "no factory library built";

    const auto sample = library.getChildFile ("highland/chanter/highland_70_low_a.wav");
    const auto extraPackage = library.getChildFile ("extra.ZVL");
    const auto extraChanter = library.getChildFile ("Extra.CHT");

    // The damage is a function because it has to happen at the row's own turn, after the previous
    // row has been undone. The damaged file is also the path that the notice must contain.
    struct Case
    {
        const char* what;
        juce::File damaged;
        std::function<void()> damage;
        bool damagedNoteSounds;
    };

    // A deleted, garbage, empty or zero-rate sample silences its note, while a cut-off one still
    // plays what is left. The package and definition rows damage an additional file, so note 70
    // keeps sounding.
    const Case cases[] = {
        { "sample deleted", sample, [&] { sample.deleteFile(); }, false },
        { "sample cut off", sample, [&] { zelvtest::writeBytes (sample, firstHalf (sample)); }, true },
        { "sample garbage", sample, [&] { zelvtest::writeBytes (sample, randomBytes (5000)); }, false },
        { "sample empty", sample, [&] { zelvtest::writeBytes (sample, {}); }, false },
        { "sample rate 0", sample, [&]
          {
              juce::MemoryBlock bytes;
              sample.loadFileAsData (bytes);
              // The format chunk's sample rate: 4 bytes after its size.
              const auto* data = static_cast<char*> (bytes.getData());
              // In a WAV file the chunk name takes 4 bytes, its size 4, and the format tag and
              // channel count 2 each. The sample rate therefore starts 12 bytes after the "f" of
              // "fmt ".
              const auto* format = std::search (data, data + bytes.getSize(), "fmt ", "fmt " + 4);
              ASSERT_LT (format + 12, data + bytes.getSize());
              std::memset (const_cast<char*> (format) + 12, 0, 4);
              zelvtest::writeBytes (sample, bytes);
          }, false },
        { "package cut off", extraPackage, [&] { zelvtest::writeBytes (extraPackage, firstHalf (smallpipe)); }, true },
        { "package garbage", extraPackage, [&] { zelvtest::writeBytes (extraPackage, randomBytes (20000)); }, true },
        { "package empty", extraPackage, [&] { zelvtest::writeBytes (extraPackage, {}); }, true },
        { "definition cut off", extraChanter, [&]
          {
              // The copy gets another name before its end is cut off. If the engine accepted the
              // broken definition, "Extra Chanter" would appear in the chanter list.
              const auto text = library.getChildFile ("Highland Chanter.CHT").loadFileAsString()
                                    .replace ("Highland Chanter", "Extra Chanter");
              zelvtest::writeText (extraChanter, text.dropLastCharacters (12));
          }, true },
    };

    // This copy restores the sample at the end of each row, so the rows do not add up their
    // damage.
    const auto pristine = library.getChildFile ("pristine");
    ASSERT_TRUE (sample.copyFileTo (pristine));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A recorder of its own for each row, so the expected count of 1 does not include notices
        // from earlier rows.
        const zelvtest::RecordingNotices told;
        c.damage();
        start();

        EXPECT_GT (noteLevel (otherNote), 0.01);
        // Compares in both directions: a note that should be silent fails the test by sounding,
        // and the reverse.
        EXPECT_EQ (noteLevel (damagedNote) > 0.01, c.damagedNoteSounds);
        EXPECT_EQ (noticesNaming (told, c.damaged.getFullPathName()), 1);
        for (const auto& notice : told.notices())
            SCOPED_TRACE (notice.title + ": " + notice.text);
        EXPECT_FALSE (chanterNames().contains (""));
        EXPECT_FALSE (chanterNames().contains ("Extra Chanter"));

        // A reload of the library finds the same damage and tells nothing new.
        context->getSource()->reloadInstruments (true);
        EXPECT_EQ (noticesNaming (told, c.damaged.getFullPathName()), 1);

        // The context is closed first, so that no file is removed or replaced while the engine may
        // still hold it.
        context.reset();
        extraPackage.deleteFile();
        extraChanter.deleteFile();
        pristine.copyFileTo (sample);
    }
}

TEST_F (ZelvDamagedLibraryTest, AMissingLibraryIsToldOnceAndNothingCrashes)
{
    // Removes the whole folder that the constructor filled, then starts the engine over the
    // missing path.
    library.deleteRecursively();
    start();

    // The limit of one millionth allows for rounding but for no audible sound.
    EXPECT_LT (noteLevel (otherNote), 1.0e-6);
    EXPECT_EQ (noticesNaming (notices, library.getFullPathName()), 1);

    context->getSource()->reloadInstruments (true);
    EXPECT_EQ (noticesNaming (notices, library.getFullPathName()), 1);
}

TEST_F (ZelvDamagedLibraryTest, ALibraryWithoutPresetListsPlaysTheEnginesDefaultsAlsoAfterAReload)
{
    library.getChildFile ("zelvane_presets.ZVL").deleteFile();
    start();

    EXPECT_GT (noteLevel (otherNote), 0.01);
    // Without a preset list the engine still has a preset name to show, and the chanter sounds
    // both before and after the reload.
    EXPECT_EQ (context->getParameterRegistry()->getStringParameter (ZelvIds::PRESET_NAME)->getText(), "DEFAULT");

    context->getSource()->reloadInstruments (true);
    EXPECT_GT (noteLevel (otherNote), 0.01);
}
}
