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

// Makes a folder unwritable while it lives: by its permissions, or (for a user the permissions
// do not stop) by the file system's immutable flag. isUnwritable() is false where neither works.
class UnwritableFolder
{
public:
    explicit UnwritableFolder (juce::File folder);
    ~UnwritableFolder();

    bool isUnwritable() const { return unwritable; }

private:
    bool probeWrite() const;
    static bool runChattr (const char* flag, const juce::File& folder);

    juce::File folder;
    bool immutable = false;
    bool unwritable = false;
};

// A test fixture with its own folders.
class TempFoldersTest : public ::testing::Test
{
protected:
    TempFolders folders;
};
}
