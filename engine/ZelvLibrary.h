#pragma once

#include "engine/ZelvLibraryPackage.h"

// The instrument library's catalogue: the packages found in the folders given to it (loose
// instrument and preset-list files grouped by folder, "*.ZVL" and "*.ZVC" archives) and the ZIP
// images added from memory, in the order in which they were found or added. Duplicates are kept;
// readers go through the packages from first to last and take the first of a name.
//
// Built and rescanned on the message thread; nothing may read the packages while a rescan runs,
// and no package pointer stays valid across a rescan.
class ZelvLibrary
{
public:
    ZelvLibrary();
    ~ZelvLibrary();

    // Remembers the folder for rescan() and scans it.
    void addFolder (const juce::String& folderPath);

    // Appends the folder packages of every loose ".DRO", ".CHT" and ".PST" file found anywhere
    // below the folder (preset lists whose path contains "backup_" excepted), then a package for
    // every "*.ZVL" and then every "*.ZVC" file. Endings match in any case. A missing or
    // unreadable folder adds nothing.
    void scanFolder (const juce::String& folderPath);

    // Deletes every package (memory packages too: their owner adds them again) and scans the
    // remembered folders again, in order.
    void rescan();

    // The library owns the package; the bytes must outlive it.
    ZelvLibraryPackage* addMemoryPackage (const void* data, int size);

    // The first package whose path is exactly this one, or a new folder package for it.
    ZelvLibraryPackage* getFolderPackage (const juce::String& folderPath);

    // Deletes every package, last first.
    void clearPackages();

    int getNumPackages() const { return packages.size(); }
    ZelvLibraryPackage* getPackage (int index) const { return packages[index]; }
    const juce::StringArray& getFolders() const { return folders; }

private:
    juce::OwnedArray<ZelvLibraryPackage> packages;
    juce::StringArray folders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvLibrary)
};
