/*
 * Taps through the file selection panel over a temporary folder that holds two presets in
 * different letter case, a tune, a text file and a sub-folder. Each show replaces the browser with
 * one rooted at the given folder and filtered by the given pattern. OK then hides the panel and
 * passes one path to the callback handler, while Cancel hides it and passes none. Since the
 * browser reads its folder in the background, two tests pump messages afterwards to let pending
 * work arrive.
 */
#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "WidgetFixtures.h"

#include "params/Translation.h"
#include "ui/FileSelectionPanel.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::Finger;

// Keeps every path it is given, so a choice reported twice shows up as two entries.
struct RecordingChoice final : public FileSelectionCallbackHandler
{
    void fileSelected (const juce::String& path) override { paths.add (path); }
    juce::StringArray paths;
};

class FileSelectionPanelTest : public ::testing::Test
{
protected:
    FileSelectionPanelTest()
    {
        for (const auto* name : { "reel.PST", "jig.pst", "tune.bww", "notes.txt" })
            zelvtest::writeText (folder.getChildFile (name), "x");

        folder.getChildFile ("Sets").createDirectory();
    }

    ~FileSelectionPanelTest() override { folder.deleteRecursively(); }

    // Comes first because the panel is built from its context and must be destroyed before it.
    zelvtest::WidgetWorld world;
    juce::File folder { juce::File::createTempFile ("zelvfiles") };
    FileSelectionPanel panel { world.context() };
    RecordingChoice choice;
};

TEST_F (FileSelectionPanelTest, ShowsEveryFolderAndTheFilesOfThePatternInAnyLetterCase)
{
    EXPECT_EQ (panel.getBrowser(), nullptr);
    EXPECT_FALSE (panel.isVisible());

    panel.show (true, folder.getFullPathName(), "*.PST", "_import_preset", "_preset_folder", &choice);
    auto* browser = panel.getBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (224, 128, 559, 242));
    EXPECT_EQ (browser->getRoot(), folder);
    EXPECT_EQ (panel.getTitleLabel().getText(), world.context().getTranslation()->translate ("_import_preset"));

    // These calls ask the browser's filter directly, so they need not wait for the folder to be
    // read.
    EXPECT_TRUE (browser->isFileSuitable (folder.getChildFile ("reel.PST")));
    EXPECT_TRUE (browser->isFileSuitable (folder.getChildFile ("jig.pst")));
    EXPECT_FALSE (browser->isFileSuitable (folder.getChildFile ("tune.bww")));
    EXPECT_FALSE (browser->isFileSuitable (folder.getChildFile ("notes.txt")));
    EXPECT_TRUE (browser->isDirectorySuitable (folder.getChildFile ("Sets")));

    // A second show makes a new browser with only its own pattern.
    panel.show (true, folder.getChildFile ("tune.bww").getFullPathName(), "*.bww;*.mid", "_tune", "_tune", &choice);
    // Must be fetched again after each show, as the earlier pointer belongs to the browser just
    // replaced.
    browser = panel.getBrowser();
    // Show was given the path of a file this time; the browser starts in the folder that contains
    // it.
    EXPECT_EQ (browser->getRoot(), folder);
    EXPECT_TRUE (browser->isFileSuitable (folder.getChildFile ("tune.bww")));
    // No such file was written: the filter judges by the name alone.
    EXPECT_TRUE (browser->isFileSuitable (folder.getChildFile ("song.MID")));
    EXPECT_FALSE (browser->isFileSuitable (folder.getChildFile ("reel.PST")));
    zelvtest::pumpMessages (50);  // while the browser reads the folder
}

TEST_F (FileSelectionPanelTest, OkHandsOverTheChosenOrTypedPathAndCancelNothing)
{
    struct Case
    {
        const char* what;
        bool openMode;
        const char* typedName;
        juce::File expected;
    };

    // The name is joined to the folder as typed, so "new set" gets no extension, and an empty name
    // gives the folder's own path.
    for (const auto& c : { Case { "an existing file", true, "reel.PST", folder.getChildFile ("reel.PST") },
                           Case { "a new name to save under", false, "new set", folder.getChildFile ("new set") },
                           Case { "no name: the folder shown", true, "", folder } })
    {
        SCOPED_TRACE (c.what);
        choice.paths.clear();
        panel.show (c.openMode, folder.getFullPathName(), "*.PST", "_export_preset", "_preset_folder", &choice);
        panel.getBrowser()->setFileName (c.typedName);

        Finger (panel.getOkButton()).tap();
        EXPECT_FALSE (panel.isVisible());
        EXPECT_EQ (choice.paths, juce::StringArray { c.expected.getFullPathName() });
    }

    choice.paths.clear();
    panel.show (true, folder.getFullPathName(), "*.PST", "_import_preset", "_preset_folder", &choice);
    Finger (panel.getCancelButton()).tap();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (choice.paths.isEmpty());
}

TEST_F (FileSelectionPanelTest, ABrowserReplacedWhileItReadsAFolderLeavesNothingBehind)
{
    // Gives each browser a longer folder to read, so that replacements can fall in the middle of
    // it.
    for (int i = 0; i < 200; ++i)
        zelvtest::writeText (folder.getChildFile ("set" + juce::String (i) + ".PST"), "x");

    // Each show replaces a browser that has just started to read the folder with its filter.
    for (int i = 0; i < 20; ++i)
        panel.show (true, folder.getFullPathName(), i % 2 == 0 ? "*.PST" : "*.txt", "_import_preset", "_preset_folder",
                    &choice);

    // Lets messages left over from the replaced browsers arrive while the panel is still alive.
    zelvtest::pumpMessages (50);
    // The last pass has i = 19, which is odd, so the filter in force is "*.txt".
    EXPECT_TRUE (panel.getBrowser()->isFileSuitable (folder.getChildFile ("notes.txt")));
}
}
