/*
 * Copies the tune files lying directly in a source folder, not in its subfolders, into the
 * library's tune folder, stopping with an exception at the first copy that fails, while files
 * copied before it stay.
 */
#include "ZelvTuneFolder.h"

#include <stdexcept>

void ZelvTuneFolder::write (const juce::File& sourceFolder, const juce::File& libraryFolder)
{
    const auto tunes = sourceFolder.findChildFiles (juce::File::findFiles, false, "*.bww");

    if (tunes.isEmpty())
        throw std::runtime_error (("no tunes in " + sourceFolder.getFullPathName()).toStdString());

    const auto folder = libraryFolder.getChildFile (folderName);
    folder.createDirectory();

    for (const auto& tune : tunes)
        if (! tune.copyFileTo (folder.getChildFile (tune.getFileName())))
            throw std::runtime_error (("cannot copy " + tune.getFullPathName()).toStdString());
}
