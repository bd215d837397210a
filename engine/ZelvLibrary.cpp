/*
 * Walks folders and turns what is found into packages. addFolder remembers a folder and scans it;
 * rescan empties the catalogue and scans the remembered folders again. scanFolder lists the files
 * once, then goes through that list once per ending, so the order of packages follows the ending
 * first and the path second. Loose files share one package per parent folder through
 * getFolderPackage, while each archive gets its own.
 */
#include "engine/ZelvLibrary.h"

namespace
{
// Every file below the folder, sub-folders included and hidden files too, in path order so
// that the catalogue is the same on every machine.
juce::Array<juce::File> filesBelow (const juce::String& folderPath)
{
    juce::Array<juce::File> files;

    if (! juce::File::isAbsolutePath (folderPath))
        return files;

    const juce::File folder (folderPath);

    if (! folder.isDirectory())
        return files;

    // Links are followed, but never round a loop.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
        files.add (entry.getFile());

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compare (b.getFullPathName()) < 0;
    });

    return files;
}
}

ZelvLibrary::ZelvLibrary() = default;

ZelvLibrary::~ZelvLibrary()
{
    folders.clear();
    clearPackages();
}

void ZelvLibrary::addFolder (const juce::String& folderPath)
{
    folders.add (folderPath);
    scanFolder (folderPath);
}

void ZelvLibrary::scanFolder (const juce::String& folderPath)
{
    const auto files = filesBelow (folderPath);

    struct LooseKind
    {
        const char* ending;
        juce::StringArray ZelvLibraryPackage::*list;
        bool skipBackups;
    };

    const LooseKind looseKinds[] = { { ".DRO", &ZelvLibraryPackage::droneFiles, false },
                                     { ".CHT", &ZelvLibraryPackage::chanterFiles, false },
                                     { ".PST", &ZelvLibraryPackage::presetListFiles, true } };

    // The kind is the outer loop, and a folder's package takes its place at its first match: with
    // a/x.CHT and b/y.DRO, the package of b comes before that of a.
    for (const auto& kind : looseKinds)
        for (const auto& file : files)
        {
            const auto fullPath = file.getFullPathName();

            // The test looks at the whole path, so a preset list in a folder named "backup_1" is
            // left out too; unlike the ending, "backup_" must match in case.
            if (! fullPath.endsWithIgnoreCase (kind.ending) || (kind.skipBackups && fullPath.contains ("backup_")))
                continue;

            auto* package = getFolderPackage (file.getParentDirectory().getFullPathName());
            (package->*kind.list).add (file.getFileName());
        }

    for (const char* ending : { ".ZVL", ".ZVC" })
        for (const auto& file : files)
            if (file.getFileName().endsWithIgnoreCase (ending))
                packages.add (new ZelvLibraryPackage (file.getFullPathName(), false));
}

void ZelvLibrary::rescan()
{
    clearPackages();

    // Calls scanFolder rather than addFolder, which would append to the list being walked.
    for (const auto& folder : folders)
        scanFolder (folder);
}

ZelvLibraryPackage* ZelvLibrary::addMemoryPackage (const void* data, int size)
{
    return packages.add (new ZelvLibraryPackage (data, size));
}

ZelvLibraryPackage* ZelvLibrary::getFolderPackage (const juce::String& folderPath)
{
    for (auto* package : packages)
        if (package->path == folderPath)
            return package;

    return packages.add (new ZelvLibraryPackage (folderPath, true));
}

void ZelvLibrary::clearPackages()
{
    for (int i = packages.size(); --i >= 0;)
        packages.remove (i, true);
}
