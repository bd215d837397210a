/*
 * Puts one interface over folders, ZIP files and ZIP images in memory. The constructors open the
 * archive and let listArchive sort its entry names into lists by ending; a folder has no archive,
 * and its lists are filled from outside. Later calls branch on isFolder: folder entries are
 * resolved as files below path, archive entries are looked up by name in zip. entryIdentity and
 * createInputStream follow the same lookup rules, so both look in the same place.
 */
#include "engine/ZelvLibraryPackage.h"

#include "platform/ZelvNotices.h"
#include "platform/ZelvOwnFiles.h"

namespace
{
juce::String fileIdentity (const juce::File& file)
{
    return file.getFullPathName() + "|" + juce::String (file.getSize()) + "|"
           + juce::String (file.getLastModificationTime().toMilliseconds()) + "|" + juce::String ((juce::int64) file.getFileIdentifier());
}

// With size 0 the loop does not run and data is never touched, so null is allowed; the result is
// then the starting value.
juce::uint64 imageChecksum (const void* data, int size)
{
    // FNV-1a over the whole image.
    juce::uint64 hash = 14695981039346656037ull;
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (int i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;

    return hash;
}
}

// Members are initialised in the order of their declaration, so memoryData and memorySize must
// stay declared before memoryChecksum, which reads them. Null data or a negative size becomes an
// empty image.
ZelvLibraryPackage::ZelvLibraryPackage (const void* data, int size)
    : isFolder (false),
      memoryData (data),
      memorySize (data != nullptr ? juce::jmax (0, size) : 0),
      memoryChecksum (imageChecksum (memoryData, memorySize))
{
    // The stream refers to the caller's bytes (false: no copy) and belongs to the ZipFile (true).
    zip = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (memoryData, (size_t) memorySize, false), true);
    listArchive();
}

ZelvLibraryPackage::ZelvLibraryPackage (const juce::String& packagePath, bool folder)
    : isFolder (folder), path (packagePath)
{
    if (isFolder)
        return;

    if (juce::File::isAbsolutePath (path))
        zip = std::make_unique<juce::ZipFile> (new juce::FileInputSource (juce::File (path)));

    listArchive();

    // An archive holds at least one entry; one that gives none cannot be used.
    if (zip == nullptr || zip->getNumEntries() == 0)
        ZelvOwnFiles::tellDamaged (path, juce::File (path).getSize() == 0
                                             ? "the instrument package is empty"
                                             : "the instrument package is not a ZIP archive that can be read "
                                               "(it may be damaged or cut off)");
}

ZelvLibraryPackage::~ZelvLibraryPackage() = default;

void ZelvLibraryPackage::listArchive()
{
    if (zip == nullptr)
        return;

    const bool onDisk = path.isNotEmpty();

    for (int i = 0; i < zip->getNumEntries(); ++i)
    {
        const auto& name = zip->getEntry (i)->filename;
        // An entry name includes its path inside the archive, and only its first character counts:
        // "_old/a.DRO" is hidden, "old/_a.DRO" is not.
        const bool hidden = name.startsWithChar ('_');

        if (! hidden)
        {
            if (name.endsWithIgnoreCase (".DRO"))
                droneFiles.add (name);
            else if (name.endsWithIgnoreCase (".CHT"))
                chanterFiles.add (name);
            else if (name.endsWithIgnoreCase (".PST"))
                presetListFiles.add (name);
            else if (name.endsWithIgnoreCase (".FX"))
                effectFiles.add (name);
        }

        // Controller definitions in packages on disk are listed even under a leading "_".
        if (name.endsWithIgnoreCase (".CTM") && (onDisk || ! hidden))
            controllerFiles.add (name);
    }
}

juce::String ZelvLibraryPackage::describeEntry (const juce::String& entryName) const
{
    if (isFolder && juce::File::isAbsolutePath (path))
        return juce::File (path).getChildFile (entryName).getFullPathName();

    if (path.isEmpty())
        return entryName;

    return juce::File::addTrailingSeparator (path) + entryName;
}

juce::String ZelvLibraryPackage::entryIdentity (const juce::String& entryName) const
{
    if (isFolder)
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return {};

        const juce::File folder (path);
        const auto file = folder.getChildFile (entryName);
        // getChildFile resolves "..", so "../a.wav" ends up outside the folder, fails isAChildOf
        // and gets the empty identity.
        return file.isAChildOf (folder) && file.existsAsFile() ? "file|" + fileIdentity (file) : juce::String();
    }

    const int index = zip != nullptr ? zip->getIndexOfFileName (entryName, false) : -1;

    if (index < 0)
        return {};

    const auto* entry = zip->getEntry (index);
    const auto inside = "|" + entryName + "|" + juce::String ((juce::int64) entry->uncompressedSize) + "|"
                        + juce::String (entry->fileTime.toMilliseconds());

    // The checksum was taken in the constructor, so no call here reads the image again; the
    // prefixes "file", "zip" and "image" keep the three kinds of identity apart.
    if (isMemoryPackage())
        return "image|" + juce::String::toHexString ((juce::int64) memoryChecksum) + "|" + juce::String (memorySize) + inside;

    return "zip|" + fileIdentity (juce::File (path)) + inside;
}

std::unique_ptr<juce::InputStream> ZelvLibraryPackage::createInputStream (const juce::String& entryName) const
{
    return isFolder ? openFolderEntry (entryName) : openArchiveEntry (entryName);
}

std::unique_ptr<juce::InputStream> ZelvLibraryPackage::openFolderEntry (const juce::String& entryName) const
{
    const auto tried = juce::File::addTrailingSeparator (path) + entryName;

    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
    {
        const juce::File folder (path);
        const auto file = folder.getChildFile (entryName);

        // An entry name read from a definition may not reach outside the package's folder.
        if (file.isAChildOf (folder) && file.existsAsFile())
        {
            auto stream = std::make_unique<juce::FileInputStream> (file);

            if (stream->openedOk())
                return stream;
        }
    }

    // Reached for a path that is not absolute, an entry outside the folder, a file that is not
    // there and one that does not open; the full name in the key makes the notice once per place.
    ZelvNotices::notifyOnce ("missing " + tried, juce::MessageBoxIconType::WarningIcon, "Sample File No Found", tried);
    return nullptr;
}

std::unique_ptr<juce::InputStream> ZelvLibraryPackage::openArchiveEntry (const juce::String& entryName) const
{
    // A package without an archive gives -1 as an unknown name does, so both end in the notice
    // below.
    const int index = zip != nullptr ? zip->getIndexOfFileName (entryName, false) : -1;

    if (index >= 0)
        if (std::unique_ptr<juce::InputStream> stream { zip->createStreamForEntry (index) })
            return stream;

    const auto where = describeEntry (entryName);
    ZelvNotices::notifyOnce ("missing " + where, juce::MessageBoxIconType::WarningIcon, " File No Found", where);
    return nullptr;
}
