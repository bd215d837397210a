/*
 * Takes type, time and size from a single stat call, so they describe the same file.
 */
#include "platform/ZelvFileStamp.h"

#include <sys/stat.h>

ZelvFileStamp ZelvFileStamp::of (const juce::File& file)
{
    struct stat info {};

    // stat follows symbolic links, so a link to a regular file counts as one.
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0
        || ! S_ISREG (info.st_mode))
        return {};

    ZelvFileStamp stamp;
    stamp.exists = true;
    stamp.modificationNanoseconds = (juce::int64) info.st_mtim.tv_sec * 1000000000LL + (juce::int64) info.st_mtim.tv_nsec;
    stamp.size = (juce::int64) info.st_size;
    return stamp;
}
