// The help the pages open outside the program: only the language's manual file inside the
// library, only links that a dictionary gives; everything else opens nothing.
#include "ui/panels/ZelvHelpLinks.h"

#include "params/Translation.h"
#include "params/ZelvStringEnumParameter.h"

#include "LibraryFixtures.h"
#include "ParameterTestSupport.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace
{
// TearDown destroys the translation through stop() before the base class's own members and the
// launcher go, so a test may leave it running when it ends.
class ZelvHelpLinksTest : public zelvtest::TempFoldersTest
{
protected:
    juce::File library() const { return folders.factoryLibrary(); }

    // The translation over the test's library, in its first language.
    Translation& start()
    {
        // make_unique builds the new object before the assignment destroys an old one, so calling
        // start() twice without stop() would have two translations alive for a moment.
        texts = std::make_unique<zelvtest::TranslationWithLanguage> (library());
        return texts->translation();
    }

    void stop() { texts.reset(); }
    void TearDown() override { stop(); }

    zelvtest::RecordingLauncher launcher;
    std::unique_ptr<zelvtest::TranslationWithLanguage> texts;
};

TEST_F (ZelvHelpLinksTest, OnlyAnExistingManualFileInsideTheLibraryIsOpened)
{
    zelvtest::writeText (library().getChildFile ("manuals/manual_en.html"), "<html/>");
    // The folder exists and its name ends in .html, so a check of existence or of the name alone
    // would accept it.
    library().getChildFile ("manuals/folder.html").createDirectory();
    // This file really exists, so the refusal of "../outside.html" has to come from its place and
    // not from its absence.
    zelvtest::writeText (library().getParentDirectory().getChildFile ("outside.html"), "<html/>");

    struct Case
    {
        const char* what;
        const char* manual;
        bool opened;
    };

    const Case cases[] = {
        { "the manual file", "manuals/manual_en.html", true },
        { "no manual named (the library folder)", "", false },
        { "a manual that is not there", "manuals/manual_xx.html", false },
        { "a folder in the manual's place", "manuals/folder.html", false },
        { "a manual outside the library", "../outside.html", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each round starts without the dictionary of the round before, so the manual's name can
        // come only from the one written next.
        library().getChildFile ("Dictionnaries").deleteRecursively();
        zelvtest::writeDictionary (library(), "a.ZVD", "english", { { "_download_link", "https://example.org/get" } },
                                   { { "user_manual", c.manual }, { "tutorials_web", "" } });
        auto* translation = &start();
        // The launcher keeps its requests over all the rounds, so each round compares with its own
        // starting count: the first goes from 0 to 1, the others stay at 1.
        const auto before = launcher.requests().size();

        EXPECT_EQ (ZelvHelpLinks::openUserManual (*translation, library()), c.opened);
        EXPECT_EQ (launcher.requests().size(), before + (c.opened ? 1 : 0));
        if (c.opened)
        {
            EXPECT_EQ (launcher.requests().strings.getLast(), library().getChildFile (c.manual).getFullPathName());
        }

        stop();
    }
}

TEST_F (ZelvHelpLinksTest, OnlyLinksTheDictionariesGiveAreOpened)
{
    // "_bad_link" is in the dictionary but names a local file, which shows that being listed is
    // not enough for a link to be opened.
    zelvtest::writeDictionary (library(), "a.ZVD", "english",
                               { { "_download_link", "https://example.org/get" }, { "_bad_link", "file:///etc/passwd" } },
                               { { "tutorials_web", "" } });
    auto* translation = &start();

    EXPECT_FALSE (ZelvHelpLinks::openTutorials (*translation));                        // none given
    EXPECT_FALSE (ZelvHelpLinks::openTranslatedLink (*translation, "_no_such_key"));  // the key itself
    EXPECT_FALSE (ZelvHelpLinks::openTranslatedLink (*translation, "_bad_link"));
    EXPECT_FALSE (ZelvHelpLinks::openLink ("   "));
    EXPECT_TRUE (ZelvHelpLinks::openTranslatedLink (*translation, "_download_link"));
    // Comparing the whole list also proves that the four refused calls launched nothing, which
    // their return values alone would not show.
    EXPECT_EQ (launcher.requests(), juce::StringArray { "https://example.org/get" });
}
}
