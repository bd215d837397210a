/*
 * Checks how the program's folders are chosen, from the weakest rule to the strongest: a default
 * taken from the system's places, then an environment variable, then an override held by a scoped
 * test object. The environment belongs to the whole process, so the variables are set through
 * objects that remove them when a test ends; otherwise one test's value would decide the folders
 * of the next.
 */
#include "platform/ZelvFolders.h"

#include "TempFolders.h"

#include <cstdlib>

namespace
{
// The destructor removes the variable and does not bring back an earlier value, so two of these
// for the same name are not to be nested.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const char* value) : variable (name)
    {
        ::setenv (name, value, 1);
    }

    ~ScopedEnvironment() { ::unsetenv (variable); }

private:
    // The pointer is kept, not a copy of the name, so the name must outlive the object, as a
    // string literal does.
    const char* variable;
};

TEST (ZelvFoldersTest, DefaultsAreBesideTheProgramInTheUserConfigAndSystemTemp)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (ZelvFolders::userData(), home.getChildFile ("Zelvane"));
    EXPECT_EQ (ZelvFolders::temp(), juce::File::getSpecialLocation (juce::File::tempDirectory));

    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    EXPECT_EQ (ZelvFolders::factoryLibrary(), program.getParentDirectory().getChildFile ("Library"));

    // The desktop's music folder, or none when it names no folder that exists.
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    EXPECT_EQ (ZelvFolders::music(), music.isDirectory() ? music : juce::File());
}

TEST (ZelvFoldersTest, EnvironmentMovesEachFolder)
{
    ScopedEnvironment library ("ZELVANE_FACTORY_LIBRARY", "/opt/zelv/Library");
    ScopedEnvironment user ("ZELVANE_USER_DIR", "/srv/piper");
    ScopedEnvironment temp ("ZELVANE_TEMP_DIR", "relative/tmp");

    EXPECT_EQ (ZelvFolders::factoryLibrary(), juce::File ("/opt/zelv/Library"));
    EXPECT_EQ (ZelvFolders::userData(), juce::File ("/srv/piper"));
    EXPECT_EQ (ZelvFolders::temp(), juce::File::getCurrentWorkingDirectory().getChildFile ("relative/tmp"));
}

TEST (ZelvFoldersTest, EmptyEnvironmentValueKeepsDefault)
{
    // Two blanks and not an empty text: a value of spaces alone counts as unset.
    ScopedEnvironment user ("ZELVANE_USER_DIR", "  ");
    const auto home = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (ZelvFolders::userData(), home.getChildFile ("Zelvane"));
}

TEST (ZelvFoldersTest, OverrideWinsOverEnvironmentAndIsUndone)
{
    // Gives the override something to win over, and the last check something to come back to.
    ScopedEnvironment user ("ZELVANE_USER_DIR", "/srv/piper");
    {
        zelvtest::TempFolders temp;
        EXPECT_EQ (ZelvFolders::userData(), temp.root().getChildFile ("User"));
        EXPECT_TRUE (ZelvFolders::userData().isDirectory());
        EXPECT_TRUE (ZelvFolders::factoryLibrary().isDirectory());
        EXPECT_TRUE (ZelvFolders::temp().isDirectory());
        EXPECT_TRUE (ZelvFolders::music().isDirectory());
        EXPECT_NE (ZelvFolders::userData(), ZelvFolders::temp());
    }
    EXPECT_EQ (ZelvFolders::userData(), juce::File ("/srv/piper"));
}
}
