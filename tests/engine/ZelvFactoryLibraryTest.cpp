/*
 * Loads real content through the library and definition classes and expects no warning on the way:
 * first the factory folder in the build tree, then two zip packages compiled into the program.
 * Each test creates its RecordingNotices before the library, so warnings raised while packages are
 * added and samples are loaded are collected and checked at the end. The first test accepts
 * whatever content the build produced and checks totals, while the second pins exact names, gains
 * and package order.
 */
#include "engine/ZelvInstrumentDefinition.h"
#include "engine/ZelvLibrary.h"

#include <BinaryData.h>

#include "LibraryFixtures.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gmock/gmock.h>

namespace
{
// The library the build makes from the project's own content: every definition reads, every
// sample decodes, and nothing warns the user.
TEST (ZelvFactoryLibraryTest, EveryInstrumentAndEverySampleLoadsWithoutWarning)
{
    const auto folder = zelvtest::builtFactoryLibrary();

    // A build tree without the generated folder skips the test rather than failing it, and the
    // message names the directory that was searched.
    if (! folder.isDirectory())
        GTEST_SKIP() << "No factory library in the build tree yet (the content tool makes it): looked in "
                     << ZELVANE_FACTORY_LIBRARY_DIR;

    zelvtest::RecordingNotices notices;
    ZelvLibrary library;
    library.addFolder (folder.getFullPathName());

    int chanters = 0, drones = 0;

    for (int i = 0; i < library.getNumPackages(); ++i)
    {
        chanters += library.getPackage (i)->chanterFiles.size();
        drones += library.getPackage (i)->droneFiles.size();
    }

    // An empty library would pass the later checks, since it has no problems and 0 loaded samples
    // equals 0 samples. These counts, and the one on load.samples below, rule that out.
    EXPECT_GT (chanters, 0);
    EXPECT_GT (drones, 0);

    const auto load = zelvtest::loadEveryDefinition (library);

    EXPECT_THAT (std::vector<juce::String> (load.problems.begin(), load.problems.end()), ::testing::IsEmpty());
    EXPECT_EQ (load.loadedSamples, load.samples);
    EXPECT_GT (load.samples, 0);

    for (const auto& notice : notices.notices())
        ADD_FAILURE() << "warning shown: " << notice.title << ": " << notice.text;
}

// The two sound packages compiled into the program read as their definitions say, after the
// folders in the catalogue.
TEST (ZelvFactoryLibraryTest, EmbeddedSoundPackagesHoldTheMetronomeAndValveSounds)
{
    zelvtest::RecordingNotices notices;
    zelvtest::TempFolders folders;
    ZelvLibrary library;
    library.addFolder (folders.userData().getFullPathName());
    // The folder is added while still empty, so rescan() has to find this file. Its text is no
    // readable definition, yet no notice may appear by the end, so listing a package must not
    // parse its entries.
    zelvtest::writeText (folders.userData().getChildFile ("mine.CHT"), "x");
    library.rescan();

    auto* metronome = library.addMemoryPackage (BinaryData::metronome_package_zip, BinaryData::metronome_package_zipSize);
    auto* valve = library.addMemoryPackage (BinaryData::valve_package_zip, BinaryData::valve_package_zipSize);
    // The folder package takes index 0 and the memory packages follow in the order they were
    // added. A wrong count stops the test before the indexed access below.
    ASSERT_EQ (library.getNumPackages(), 3);
    EXPECT_EQ (library.getPackage (1), metronome);
    EXPECT_EQ (library.getPackage (2), valve);

    struct Expected
    {
        ZelvLibraryPackage* package;
        const char* entry;
        const char* instrument;
        const char* sample;
        float gain;
    };

    const Expected sounds[] = { { metronome, "metronome.fx", "METRONOME", "click", 1.0f },
                                { valve, "zelv.fx", "EFFET_ZELV", "plop", 5.0f } };

    for (const auto& sound : sounds)
    {
        EXPECT_THAT (std::vector<juce::String> (sound.package->effectFiles.begin(), sound.package->effectFiles.end()),
                     ::testing::ElementsAre (sound.entry));

        ZelvInstrumentDefinition definition (sound.entry, sound.package);
        EXPECT_EQ (definition.getName(), sound.instrument);
        ASSERT_EQ (definition.getNumSamples(), 1);

        auto* sample = definition.getSample (0);
        EXPECT_EQ (sample->getName(), sound.sample);
        EXPECT_EQ (sample->getNote(), 1);
        EXPECT_DOUBLE_EQ (sample->getFrequency(), 400.0);
        EXPECT_FLOAT_EQ (sample->getGain(), sound.gain);

        // The length is checked between acquire() and release(), because the audio is held only
        // while the sample is in use.
        sample->acquire();
        EXPECT_TRUE (sample->isLoaded()) << sound.entry;
        EXPECT_GT (sample->getLength(), 100);
        sample->release();
    }

    EXPECT_TRUE (notices.notices().empty());
}
}
