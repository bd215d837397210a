// The layers read bottom-up: platform/ knows nothing above it, and the parameter model knows
// no editor and, of the engine, only the library catalogue that preset lists count packages with.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Lists the quoted includes of the .h and .cpp files under a folder and its subfolders, each as
// "path: target". An include of "ui/B.h" in params/A.h becomes "params/A.h: ui/B.h", so a failure
// names the file at fault. Includes in angle brackets are not collected.
juce::StringArray includesOf (const juce::String& folder)
{
    juce::StringArray found;
    const juce::File root (ZELVANE_SOURCE_DIR);
    for (const auto& entry : juce::RangedDirectoryIterator (root.getChildFile (folder), true, "*.h;*.cpp"))
    {
        juce::StringArray lines;
        lines.addLines (entry.getFile().loadFileAsString());
        for (const auto& line : lines)
            if (line.trimStart().startsWith ("#include \""))
                found.add (entry.getFile().getRelativePathFrom (root) + ": "
                           + line.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false));
    }
    return found;
}

// Keeps the entries whose target begins with a forbidden prefix. Allowed targets are compared
// whole and before the prefixes, so "engine/ZelvLibrary.h" can pass while other headers under
// "engine/" are still reported.
juce::StringArray offending (const juce::String& folder, const juce::StringArray& forbiddenPrefixes,
                             const juce::StringArray& allowed = {})
{
    juce::StringArray bad;
    for (const auto& include : includesOf (folder))
    {
        const auto target = include.fromFirstOccurrenceOf (": ", false, false);
        if (allowed.contains (target))
            continue;
        for (const auto& prefix : forbiddenPrefixes)
            if (target.startsWith (prefix))
                bad.add (include);
    }
    return bad;
}

TEST (LayeringTest, PlatformIncludesNoLayerAboveIt)
{
    const auto bad = offending ("platform", { "params/", "engine/", "midi/", "ui/", "player/", "standalone/" });
    EXPECT_TRUE (bad.isEmpty()) << bad.joinIntoString ("\n");
}

TEST (LayeringTest, ParametersIncludeNoEditorAndOnlyTheLibraryOfTheEngine)
{
    // "midi/" is not in this list, unlike the one for platform, so the parameters may include it.
    const auto bad = offending ("params", { "ui/", "engine/", "player/", "standalone/" }, { "engine/ZelvLibrary.h" });
    EXPECT_TRUE (bad.isEmpty()) << bad.joinIntoString ("\n");
}
}
