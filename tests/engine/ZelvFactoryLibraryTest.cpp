#include "engine/ZelvLibrary.h"

#include "LibraryFixtures.h"
#include "TestDoubles.h"

#include <gmock/gmock.h>

namespace
{
// The library the build makes from the project's own content: every definition reads, every
// sample decodes, and nothing warns the user.
TEST (ZelvFactoryLibraryTest, EveryInstrumentAndEverySampleLoadsWithoutWarning)
{
    const auto folder = zelvtest::builtFactoryLibrary (juce::File (ZELVANE_BINARY_DIR));

    if (! folder.isDirectory())
        GTEST_SKIP() << "No factory library in the build tree yet (the content generator makes it); looked in "
                     << ZELVANE_BINARY_DIR;

    zelvtest::RecordingNotices notices;
    ZelvLibrary library;
    library.addFolder (folder.getFullPathName());

    int chanters = 0, drones = 0;

    for (int i = 0; i < library.getNumPackages(); ++i)
    {
        chanters += library.getPackage (i)->chanterFiles.size();
        drones += library.getPackage (i)->droneFiles.size();
    }

    EXPECT_GT (chanters, 0);
    EXPECT_GT (drones, 0);

    const auto load = zelvtest::loadEveryDefinition (library);

    EXPECT_THAT (std::vector<juce::String> (load.problems.begin(), load.problems.end()), ::testing::IsEmpty());
    EXPECT_EQ (load.loadedSamples, load.samples);
    EXPECT_GT (load.samples, 0);

    for (const auto& notice : notices.notices())
        ADD_FAILURE() << "warning shown: " << notice.title << ": " << notice.text;
}
}
