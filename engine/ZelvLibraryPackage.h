#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// One package of the instrument library: a ZIP archive (a "*.ZVL" or "*.ZVC" file on disk, or a
// ZIP image held in memory) or a plain folder whose loose files the library scan has listed.
// A package only lists entry names by their ending and opens entries as streams; it never
// parses what it lists.
class ZelvLibraryPackage
{
public:
    // A ZIP image in memory. The bytes are not copied: they must outlive the package.
    ZelvLibraryPackage (const void* data, int size);

    // A folder (isFolder true; the lists stay empty until the scan fills them) or a ZIP file on
    // disk (isFolder false; the lists are read from the archive at once). A file that is not a
    // readable ZIP (damaged, cut off, empty) gives a package with empty lists, and the user is
    // told once which file it is.
    ZelvLibraryPackage (const juce::String& path, bool isFolder);

    ~ZelvLibraryPackage();

    // Where an entry is, for the user: the full path of a loose file, or the archive's full path
    // followed by the entry's name inside it.
    juce::String describeEntry (const juce::String& entryName) const;

    // A new stream over the named entry, or null after telling the user (once) what was not found.
    // In a folder package the entry must lie inside the folder; in a ZIP package the name is
    // matched exactly (case-sensitive). Streams of one ZIP package must not outlive it.
    std::unique_ptr<juce::InputStream> createInputStream (const juce::String& entryName) const;

    // What tells the bytes of an entry apart from those of any other entry, package or version
    // of the file: its place with the size, time and file id on disk (and inside a ZIP file the
    // entry's size and time), or for a ZIP image in memory a checksum of the image. Empty when
    // the entry is not there. Two packages over the same file give the same identity.
    juce::String entryIdentity (const juce::String& entryName) const;

    juce::StringArray droneFiles;      // ".DRO": drone instrument definitions
    juce::StringArray chanterFiles;    // ".CHT": chanter instrument definitions
    juce::StringArray presetListFiles; // ".PST": preset lists
    juce::StringArray effectFiles;     // ".FX": effect-sound instrument definitions (ZIP packages only)
    juce::StringArray controllerFiles; // ".CTM": MIDI controller definitions (ZIP packages only)

    const bool isFolder;
    const juce::String path; // the folder, the ZIP file, or empty for a memory package

    bool isMemoryPackage() const { return ! isFolder && path.isEmpty(); }

private:
    void listArchive();
    std::unique_ptr<juce::InputStream> openFolderEntry (const juce::String& entryName) const;
    std::unique_ptr<juce::InputStream> openArchiveEntry (const juce::String& entryName) const;

    std::unique_ptr<juce::ZipFile> zip;
    const void* memoryData = nullptr;
    int memorySize = 0;
    juce::uint64 memoryChecksum = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvLibraryPackage)
};
