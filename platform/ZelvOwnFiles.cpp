/*
 * Saves the program's own files and turns failures into notices. write rules out an empty path,
 * then a folder in the way, and then tries the atomic write; success clears the keys of both
 * problems, so that a later failure is told again. setAside handles a file that could not be read
 * and tells the user where it went or that it stayed. The keys are held by ZelvNotices, so no
 * state is kept here.
 */
#include "platform/ZelvOwnFiles.h"

#include "platform/ZelvAtomicFile.h"
#include "platform/ZelvNotices.h"

namespace
{
constexpr auto warning = juce::MessageBoxIconType::WarningIcon;

// Keyed by the parent folder: if /a/x and /a/y both fail, one notice is shown, naming the file
// that failed first.
juce::String unwritableKey (const juce::File& file) { return "unwritable folder " + file.getParentDirectory().getFullPathName(); }
juce::String inTheWayKey (const juce::File& file) { return "folder in the way " + file.getFullPathName(); }
}

bool ZelvOwnFiles::write (const juce::File& file, const juce::String& text, const juce::String& what)
{
    if (file == juce::File())
        return false;

    if (file.isDirectory())
    {
        tellFolderInTheWay (file, what);
        return false;
    }

    if (! ZelvAtomicFile::writeText (file, text))
    {
        const auto folder = file.getParentDirectory().getFullPathName();
        ZelvNotices::notifyOnce (unwritableKey (file), warning, "Settings not saved",
                                 "The folder " + folder.quoted() + " cannot be written, so the " + what + " "
                                     + file.getFileName().quoted()
                                     + " and the other files kept there are not saved. The files already there "
                                       "are left as they are.");
        return false;
    }

    ZelvNotices::forget (unwritableKey (file));
    ZelvNotices::forget (inTheWayKey (file));
    return true;
}

bool ZelvOwnFiles::setAside (const juce::File& file, const juce::String& what, const juce::String& problem,
                             const juce::String& consequence)
{
    const auto aside = ZelvAtomicFile::moveAside (file);
    const auto opening = "The " + what + " " + file.getFullPathName().quoted() + " could not be read: " + problem + ".";

    // An empty File means that the move failed; the false below warns the caller not to write to
    // this path.
    if (aside == juce::File())
    {
        ZelvNotices::notifyOnce ("unreadable " + file.getFullPathName(), warning, "File unreadable",
                                 opening + " It could not be moved aside either, so it is left as it is and "
                                           "nothing is written over it.");
        return false;
    }

    // Told without a key, because the file has moved and the notice must give the name it has now.
    ZelvNotices::notify (warning, "File unreadable",
                         opening + " It was kept as " + aside.getFileName().quoted() + "; " + consequence);
    return true;
}

void ZelvOwnFiles::tellFolderInTheWay (const juce::File& file, const juce::String& what)
{
    ZelvNotices::notifyOnce (inTheWayKey (file), warning, "Settings not saved",
                             "A folder stands where the " + what + " " + file.getFullPathName().quoted()
                                 + " should be. The folder is left as it is; until it is moved, the " + what
                                 + " is neither read nor saved.");
}

void ZelvOwnFiles::tellDamaged (const juce::String& path, const juce::String& problem)
{
    // The problem is part of the key, so a different fault in the same file is still told.
    ZelvNotices::notifyOnce ("damaged " + path + " " + problem, warning, "Library file damaged",
                             "The library file " + path.quoted() + " is damaged: " + problem + ".");
}
