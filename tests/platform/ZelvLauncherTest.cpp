/*
 * Checks what may be handed to the system to open: links by their scheme and characters, files by
 * whether they exist. A recording launcher takes the requests during each test, so the tests can
 * compare what was asked for with what got through.
 */
#include "platform/ZelvLauncher.h"

#include "TempFolders.h"
#include "TestDoubles.h"

namespace
{
// The flag gives both the expected result and whether a request must have been recorded.
struct LinkCase
{
    const char* link;
    bool allowed;
};

class ZelvLauncherLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P (ZelvLauncherLinkTest, OpensOnlyPlainWebAndMailLinks)
{
    zelvtest::RecordingLauncher launcher;
    const auto& c = GetParam();

    EXPECT_EQ (ZelvLauncher::openLink (c.link), c.allowed) << c.link;
    // Checked apart from the result, since a link that was opened and then reported as refused
    // would pass the line above.
    EXPECT_EQ (launcher.requests().size(), c.allowed ? 1 : 0);

    if (c.allowed)
    {
        EXPECT_EQ (launcher.requests()[0], juce::String (c.link));
    }
}

// The accepted rows show that capitals in the scheme and parentheses in the path do no harm. The
// refused ones cover other schemes, a scheme with nothing after it, a leading dash, blanks, line
// breaks, quotes and characters that a shell would act on. Case names come from the position, so a
// row added in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P (Links, ZelvLauncherLinkTest, ::testing::Values (
    LinkCase { "https://example.org/download?os=linux&v=4.1.5", true },
    LinkCase { "HTTP://example.org/Manual_(EN).pdf", true },
    LinkCase { "mailto:support@example.org?subject=Zelvane", true },
    LinkCase { "file:///etc/passwd", false },
    LinkCase { "javascript:alert(1)", false },
    LinkCase { "ftp://example.org/x", false },
    LinkCase { "https://", false },
    LinkCase { "", false },
    LinkCase { "https://example.org/`touch /tmp/pwned`", false },
    LinkCase { "https://example.org/$(id)", false },
    LinkCase { "https://example.org/a;rm -rf ~", false },
    LinkCase { "https://example.org/a|b", false },
    LinkCase { "https://example.org/a b", false },
    LinkCase { "https://example.org/\"quoted\"", false },
    LinkCase { "https://example.org/'quoted'", false },
    LinkCase { "https://example.org/x\nrm", false },
    LinkCase { "-https://example.org", false }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (ZelvLauncherTest, OpensOnlyExistingFilesAndFolders)
{
    zelvtest::TempFolders folders;
    zelvtest::RecordingLauncher launcher;

    const auto manual = folders.factoryLibrary().getChildFile ("manual.pdf");
    manual.replaceWithText ("%PDF");

    EXPECT_TRUE (ZelvLauncher::openFile (manual));
    EXPECT_TRUE (ZelvLauncher::openFile (folders.userData()));
    EXPECT_FALSE (ZelvLauncher::openFile (folders.userData().getChildFile ("missing.pdf")));
    EXPECT_FALSE (ZelvLauncher::openFile (juce::File()));

    EXPECT_EQ (launcher.requests(), juce::StringArray (manual.getFullPathName(), folders.userData().getFullPathName()));
}
}
