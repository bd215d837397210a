/*
 * Writes, replaces and sets aside files so that a target is swapped only once its new content is
 * complete. The byte and text forms and the copying fallback of moveOver all go through write(),
 * which abandons the temporary file at the first failure.
 */
#include "platform/ZelvAtomicFile.h"

#include "platform/ZelvClock.h"

#include <cstdio>

bool ZelvAtomicFile::write (const juce::File& target, const Writer& writer)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    // Its destructor deletes the temporary file on each early return below.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        if (! writer (out))
            return false;

        // Buffered data may fail only when it reaches the disk, so the status is checked after the
        // flush. The block then closes the stream before the rename.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

bool ZelvAtomicFile::writeBytes (const juce::File& target, const void* data, size_t numBytes)
{
    return write (target, [data, numBytes] (juce::OutputStream& out) { return out.write (data, numBytes); });
}

bool ZelvAtomicFile::writeText (const juce::File& target, const juce::String& text)
{
    return write (target, [&text] (juce::OutputStream& out)
    {
        const auto* utf8 = text.toRawUTF8();
        return out.write (utf8, text.getNumBytesAsUTF8());
    });
}

bool ZelvAtomicFile::moveOver (const juce::File& file, const juce::File& target)
{
    if (! file.existsAsFile() || target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    // Without this, the copying path below could end by deleting the file it had just written.
    if (file == target)
        return true;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    // rename replaces the target in one step, or fails and leaves both as they were.
    if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;

    const bool copied = write (target, [&file] (juce::OutputStream& out)
    {
        juce::FileInputStream in (file);
        // Comparing the count with the full length turns a short read into an abandoned write.
        return in.openedOk() && out.writeFromInputStream (in, -1) == in.getTotalLength();
    });

    return copied && file.deleteFile();
}

juce::File ZelvAtomicFile::moveAside (const juce::File& unreadable)
{
    if (! unreadable.existsAsFile())
        return {};

    const auto base = unreadable.getFileName() + ".bad-" + ZelvClock::now().formatted ("%Y%m%d-%H%M%S");
    auto destination = unreadable.getSiblingFile (base);

    // A taken name gets "-2", then "-3", so earlier set-aside files are kept.
    for (int suffix = 2; destination.exists(); ++suffix)
        destination = unreadable.getSiblingFile (base + "-" + juce::String (suffix));

    return unreadable.moveFileTo (destination) ? destination : juce::File();
}
