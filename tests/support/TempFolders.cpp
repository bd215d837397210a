#include "TempFolders.h"

namespace zelvtest
{
TempFolders::TempFolders()
    : rootFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvane-test-" + juce::Uuid().toString()))
{
    ZelvFolders::Set set { rootFolder.getChildFile ("Library"),
                           rootFolder.getChildFile ("User"),
                           rootFolder.getChildFile ("Temp") };

    for (auto* folder : { &set.factoryLibrary, &set.userData, &set.temp })
        folder->createDirectory();

    folders = std::make_unique<ZelvFolders::ScopedOverride> (set);
}

TempFolders::~TempFolders()
{
    folders.reset();
    rootFolder.deleteRecursively();
}
}
