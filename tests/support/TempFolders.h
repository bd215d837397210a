#pragma once

#include "platform/ZelvFolders.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelvtest
{
// Points the factory library, user and temporary folders at fresh empty folders for one test;
// the factory library may instead be an existing one (builtFactoryLibrary()), which is left alone.
class TempFolders
{
public:
    explicit TempFolders (const juce::File& existingFactoryLibrary = {});
    ~TempFolders();

    const juce::File& root() const { return rootFolder; }
    juce::File factoryLibrary() const { return ZelvFolders::factoryLibrary(); }
    juce::File userData() const { return ZelvFolders::userData(); }
    juce::File temp() const { return ZelvFolders::temp(); }

private:
    juce::File rootFolder;
    std::unique_ptr<ZelvFolders::ScopedOverride> folders;
};

// A test fixture with its own folders.
class TempFoldersTest : public ::testing::Test
{
protected:
    TempFolders folders;
};
}
