#include "TempFolders.h"

namespace zelvtest
{
TempFolders::TempFolders (const juce::File& existingFactoryLibrary)
    : rootFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvane-test-" + juce::Uuid().toString()))
{
    const bool ownLibrary = existingFactoryLibrary == juce::File();
    ZelvFolders::Set set { ownLibrary ? rootFolder.getChildFile ("Library") : existingFactoryLibrary,
                           rootFolder.getChildFile ("User"),
                           rootFolder.getChildFile ("Temp") };

    for (auto* folder : { &set.userData, &set.temp })
        folder->createDirectory();

    if (ownLibrary)
        set.factoryLibrary.createDirectory();

    folders = std::make_unique<ZelvFolders::ScopedOverride> (set);
}

TempFolders::~TempFolders()
{
    folders.reset();
    rootFolder.deleteRecursively();
}
}
