/*
 * Works out where the program's folders lie, caching nothing. An installed override is looked at
 * first, then, for three of the folders, an environment variable, and last the default place. The
 * override is one process-wide value behind a mutex, and the lookups work on a copy of it.
 */
#include "platform/ZelvFolders.h"

#include <mutex>
#include <optional>

namespace
{
std::mutex overrideLock;
std::optional<ZelvFolders::Set> overridden;

std::optional<ZelvFolders::Set> currentOverride()
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    return overridden;
}

juce::File fromEnvironment (const char* variable, const juce::File& fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {}).trim();

    // Spaces alone count as unset, because the value was trimmed.
    if (value.isEmpty())
        return fallback;

    // An absolute value stands as it is; a relative one starts at the working directory, so "lib"
    // in /home/a gives /home/a/lib.
    return juce::File::getCurrentWorkingDirectory().getChildFile (value);
}
}

juce::File ZelvFolders::deliverableFolder()
{
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto folder = binary.getParentDirectory();

    // Inside a VST3 bundle the module lies in Contents/<architecture>/; resources go to Contents/Resources.
    const auto contents = folder.getParentDirectory();

    // For example, a module in /p/X.vst3/Contents/arch gives /p/X.vst3/Contents/Resources.
    if (contents.getFileName() == "Contents" && contents.getParentDirectory().hasFileExtension ("vst3"))
        return contents.getChildFile ("Resources");

    return folder;
}

juce::File ZelvFolders::factoryLibrary()
{
    if (auto set = currentOverride())
        return set->factoryLibrary;

    return fromEnvironment ("ZELVANE_FACTORY_LIBRARY", deliverableFolder().getChildFile ("Library"));
}

juce::File ZelvFolders::userData()
{
    if (auto set = currentOverride())
        return set->userData;

    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return fromEnvironment ("ZELVANE_USER_DIR", config.getChildFile ("Zelvane"));
}

juce::File ZelvFolders::temp()
{
    if (auto set = currentOverride())
        return set->temp;

    return fromEnvironment ("ZELVANE_TEMP_DIR", juce::File::getSpecialLocation (juce::File::tempDirectory));
}

juce::File ZelvFolders::music()
{
    if (auto set = currentOverride())
        return set->music;

    const auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // An empty File tells the caller that there is no such folder.
    return folder.isDirectory() ? folder : juce::File();
}

ZelvFolders::ScopedOverride::ScopedOverride (Set folders)
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    // The old set is put back by the destructor, so nested overrides must end in reverse order.
    previous = overridden;
    overridden = std::move (folders);
}

ZelvFolders::ScopedOverride::~ScopedOverride()
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    overridden = previous;
}
