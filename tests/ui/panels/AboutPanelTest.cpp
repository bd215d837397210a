// The options page in the editor of an instance over the factory library: its table, the global
// choices, preset export and import through its file browser and save-preset dialog (a refused
// and a failed export told, the overwrite question kept to its path), and its links.
#include "ui/panels/AboutPanel.h"

#include "params/Translation.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "ui/ZVMainFrame.h"

#include "EditorFixtures.h"
#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "PageChecks.h"
#include "TestDoubles.h"
#include "WidgetFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::Binding;
using zelvtest::Follows;
using namespace ZelvIds;

// The page under test is the real one inside an open editor, but its messages and questions go to
// a recording hub. Tests can then read what the user would have been told and answer a question by
// calling the page directly.
class AboutPanelTest : public ::testing::Test
{
protected:
    // This runs after the members are set up, so the editor is already open when the recording hub
    // takes over.
    AboutPanelTest() { world.context().uiHub = &hub; }

    // The hub is destroyed before the world, so the context is pointed back at the frame first;
    // otherwise the editor would close with a pointer to a dead hub. The temporary folder goes
    // with everything the test wrote in it.
    ~AboutPanelTest() override
    {
        world.context().uiHub = &frame;
        files.deleteRecursively();
    }

    void click (const juce::String& field)
    {
        // The cast to a reference throws if the field is not a button, so a wrong widget type
        // fails the test at once. The click is posted as a message and takes effect in the pump
        // below.
        dynamic_cast<juce::Button&> (*page.getWidgets().find (field)).triggerClick();
        zelvtest::pumpMessages (10);
    }

    ZelvStringParameter& lastPath() const { return *world.global().getStringParameter (PRESET_LAST_IMPORT_EXPORT); }
    ZelvPresetSelection& presets() const { return world.source().getPresetSelection(); }
    // The name is read from the list entry of the current preset, so it follows when another
    // preset becomes current.
    juce::String currentName() const { return presets().getList().getEntry (presets().getCurrentPresetId())->getStringAttribute ("NAME"); }

    // The one request the hub was asked for since the last look, as "kind title text".
    juce::String lastRequest()
    {
        if (hub.requests.empty())
            return "none";
        // The request is copied because clear() destroys the original. If several were made, the
        // last is returned and the others are dropped, so tests that care about the number look at
        // hub.requests directly.
        const auto r = hub.requests.back();
        hub.requests.clear();
        return r.kind + " " + r.titleKey + " " + r.textKey;
    }

    // The order of these members matters: the frame comes from the world's editor and the page
    // from the frame, each initialised from the one before.
    zelvtest::EditorWorld world;
    ZVMainFrame& frame = world.openEditor().getMainFrame();
    AboutPanel& page = *dynamic_cast<AboutPanel*> (frame.getPage (ZVMainFrame::options));
    zelvtest::RecordingUiHub hub;
    // createTempFile() picks an unused name without creating anything on disk.
    juce::File files = juce::File::createTempFile ("zelvexport");
    // The folder is made by this initialiser, which must stay below the name it uses.
    bool madeFolder = files.createDirectory().wasOk();
};

TEST_F (AboutPanelTest, ItsTableIsSoundAndItsGlobalChoicesFollowTheSettings)
{
    // The problems are joined and compared with an empty text, so a failure prints what is wrong
    // with the table.
    EXPECT_EQ (zelvtest::problemsOfWidgetTable (AboutPanel::rows(), world.context(), { AboutPanel::width, AboutPanel::height })
                   .joinIntoString ("\n"), "");
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 114, 1024, 490));
    EXPECT_FALSE (page.getFileChooser().isVisible());
    EXPECT_FALSE (page.getSavePresetDialog().isVisible());
    EXPECT_EQ (page.getWebLink().getBounds(), juce::Rectangle<int> (32, 461, 279, 24));

    const Binding bindings[] {
        { "notationBox", NOTATION, Follows::value, true },
        { "languageTitle", LANGUAGE, Follows::caption, true },
        { "notationTitle", NOTATION, Follows::caption, true },
    };
    for (const auto& binding : bindings)
        EXPECT_EQ (zelvtest::bindingProblem (page.getWidgets(), world.context(), binding), "");

    // The bottom line names the product and its version, in every language.
    auto& bottom = page.getWidgets().get<juce::Label> ("copyrightLabel");
    EXPECT_TRUE (bottom.getText().startsWith ("Zelvane " + ZelvCommonParameterManager::getCurrentVersionText() + " "));

    // Choosing a language in the list re-translates the page at once, but for the bottom line.
    auto& language = *world.global().getStringEnumParameter (LANGUAGE);
    const auto before = bottom.getText();
    auto& languages = page.getWidgets().get<juce::ComboBox> ("languageBox");
    // The choice must differ from the current language, or the box would have no change to report:
    // 1 becomes 3, and any other value becomes 1.
    languages.setSelectedId (language.getSelectedValue() == 1 ? 3 : 1);
    zelvtest::pumpMessages (20);
    EXPECT_EQ (language.getSelectedValue(), languages.getSelectedId());
    EXPECT_EQ (page.getWidgets().get<juce::Button> ("importPresetButton").getButtonText(),
               world.context().getTranslation()->translate ("_import_preset"));
    // The bottom line is compared with its text from before the change, since it must stay as it
    // was while the button above is translated anew.
    EXPECT_EQ (bottom.getText(), before);
}

TEST_F (AboutPanelTest, AnExportedPresetComesBackThroughTheImport)
{
    // With an empty last path, the first browser opens without help from an earlier export.
    lastPath().setValue ({}, false);
    click ("exportPresetButton");
    ASSERT_TRUE (page.getFileChooser().isVisible());
    ASSERT_NE (page.getFileChooser().getBrowser(), nullptr);
    EXPECT_TRUE (page.getFileChooser().getBrowser()->isSaveMode());

    // What the file browser's OK hands over: a name typed without its extension.
    const auto typed = files.getChildFile ("Session tune");
    // The page is called directly in place of the browser's OK button. The path goes in without an
    // extension, and the page adds ".PST" before it writes and remembers it.
    page.fileSelected (typed.getFullPathName());
    const auto exported = files.getChildFile ("Session tune.PST");
    ASSERT_TRUE (exported.existsAsFile());
    EXPECT_EQ (lastPath().getText(), exported.getFullPathName());
    EXPECT_EQ (lastRequest(), "none");

    // The next browser opens where the last one ended.
    click ("importPresetButton");
    // The remembered path is that of a file, while the browser's root is the folder that holds it.
    EXPECT_EQ (page.getFileChooser().getBrowser()->getRoot(), files);

    page.fileSelected (exported.getFullPathName());
    auto& dialog = page.getSavePresetDialog();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getNameEditor().getText(), currentName());

    // Saved under a name of its own in a folder of the user's: the same preset as the exported one.
    auto original = *presets().getList().getEntry (presets().getCurrentPresetId());
    dialog.getNameEditor().setText ("Session tune", false);
    dialog.getFolderBox().setText ("Imports", juce::dontSendNotification);
    zelvtest::Finger (dialog.getSaveButton()).tap();
    zelvtest::pumpMessages (20);

    const auto id = presets().getList().findPresetIdByName ("Session tune");
    // An id above 0 means the name was found. The test stops otherwise, because the entry is
    // dereferenced next.
    ASSERT_GT (id, 0);
    auto imported = *presets().getList().getEntry (id);
    // The name was changed on purpose, and the read-only and factory marks belong to where a
    // preset lives, so these are evened out before the comparison.
    imported.setAttribute ("NAME", original.getStringAttribute ("NAME"));
    for (auto* attribute : { "READONLY", "FACTORY" })
    {
        imported.removeAttribute (attribute);
        original.removeAttribute (attribute);
    }
    // With false, the order of the attributes counts as well. Setting NAME again changes it in
    // place and so keeps that order.
    EXPECT_TRUE (imported.isEquivalentTo (&original, false)) << imported.toString() << "\n" << original.toString();
}

TEST_F (AboutPanelTest, AnExportNameGetsItsExtensionOnceInAnyLetterCase)
{
    // An ending that already matches in any letter case is kept as typed, so "jig.Pst" stays
    // "jig.Pst". Another ending counts as part of the name, so "notes.txt" becomes
    // "notes.txt.PST".
    struct Case { const char* typed; const char* written; };

    for (const auto& c : { Case { "reel", "reel.PST" }, Case { "reel.pst", "reel.pst" }, Case { "jig.Pst", "jig.Pst" },
                           Case { "notes.txt", "notes.txt.PST" } })
    {
        click ("exportPresetButton");
        page.fileSelected (files.getChildFile (c.typed).getFullPathName());
        EXPECT_TRUE (files.getChildFile (c.written).existsAsFile()) << c.typed;
        EXPECT_EQ (lastRequest(), "none") << c.typed;
    }
}

TEST_F (AboutPanelTest, AnExportOntoAFolderIsRefusedAndAFailedOneIsTold)
{
    const auto songs = files.getChildFile ("Songs");
    // This folder stands in the way only after the extension is added: choosing "Named" leads to
    // "Named.PST". "Songs" is refused for the name exactly as chosen.
    const auto named = files.getChildFile ("Named.PST");
    songs.createDirectory();
    named.createDirectory();
    const auto lastBefore = lastPath().getText();

    for (const auto& chosen : { songs, files.getChildFile ("Named") })
    {
        click ("exportPresetButton");
        page.fileSelected (chosen.getFullPathName());
        EXPECT_EQ (lastRequest(), "message _error _a_folder_has_this_name") << chosen.getFullPathName();
    }
    EXPECT_FALSE (files.getSiblingFile ("Songs.PST").exists());
    // A refused export must not move the place where the next browser opens.
    EXPECT_EQ (lastPath().getText(), lastBefore);
    EXPECT_TRUE (named.isDirectory());

    // A folder that cannot hold the file: the export is told as failed, never as done.
    const auto notAFolder = zelvtest::writeText (files.getChildFile ("plain.txt"), "text");
    click ("exportPresetButton");
    page.fileSelected (notAFolder.getChildFile ("tune").getFullPathName());
    EXPECT_EQ (lastRequest(), "message _error _the_preset_could_not_be_exported");
}

TEST_F (AboutPanelTest, TheOverwriteQuestionKeepsThePathItAskedAbout)
{
    const auto old = zelvtest::writeText (files.getChildFile ("old.PST"), "keep me");
    click ("exportPresetButton");
    page.fileSelected (old.getFullPathName());

    // Exactly one question is required before its fields are read by index.
    ASSERT_EQ (hub.requests.size(), 1u);
    EXPECT_EQ (hub.requests[0].kind, "confirmation");
    EXPECT_EQ (hub.requests[0].titleKey, "_file_already_exists");
    EXPECT_EQ (hub.requests[0].handler, &page);
    hub.requests.clear();
    EXPECT_EQ (old.loadFileAsString(), "keep me");  // nothing written before the answer

    // Another instance exports elsewhere meanwhile: the shared last path moves.
    const auto elsewhere = files.getChildFile ("elsewhere.PST");
    // If the page wrote to the shared last path when the answer comes, the preset would land in
    // this file. It must use the path it kept when it asked.
    lastPath().setValue (elsewhere.getFullPathName(), false);

    // An answer of 1 means yes, passed straight to the page as the dialog would do.
    page.confirmationAnswered (1);
    EXPECT_TRUE (old.loadFileAsString().contains ("ZELV_PRESET_LIST"));
    EXPECT_FALSE (elsewhere.exists());
    EXPECT_EQ (lastRequest(), "none");

    // A later yes with no question pending writes nothing.
    old.replaceWithText ("keep me");
    page.confirmationAnswered (1);
    EXPECT_EQ (old.loadFileAsString(), "keep me");
}

TEST_F (AboutPanelTest, AFileThatHoldsNoPresetIsNotImportedAndTheUserIsTold)
{
    const auto notes = zelvtest::writeText (files.getChildFile ("notes.PST"), "no preset here");
    click ("importPresetButton");
    page.fileSelected (notes.getFullPathName());

    EXPECT_FALSE (page.getSavePresetDialog().isVisible());
    EXPECT_EQ (lastRequest(), "message _error _the_file_holds_no_preset");
    // The chosen path is remembered even though the import failed.
    EXPECT_EQ (lastPath().getText(), notes.getFullPathName());
}

TEST_F (AboutPanelTest, LinksAndFoldersOpenThroughTheLauncher)
{
    // The launcher is made before the first click, so that every request below is recorded.
    zelvtest::RecordingLauncher launcher;
    const auto manual = juce::File (world.context().getTranslation()->getUserManualPath());
    // The manual has to exist here, because its path is one of the expected requests.
    ASSERT_TRUE (manual.existsAsFile());

    for (auto* field : { "caf_contactButton", "caf_facebookButton", "caf_manualButton", "caf_tutoButton",
                         "openUserButton", "openLibButton" })
        click (field);
    page.getWebLink().triggerClick();
    zelvtest::pumpMessages (10);

    // The order is that of the clicks, with the web link last, so a swapped pair of links fails
    // too.
    const juce::StringArray expected { AboutPanel::supportLink, AboutPanel::communityLink, manual.getFullPathName(),
                                       world.context().getTranslation()->getTutorialLink(),
                                       juce::File (ZelvContext::userDataFolder()).getFullPathName(),
                                       juce::File (ZelvContext::factoryLibraryFolder()).getFullPathName(),
                                       AboutPanel::webSiteLink };
    EXPECT_EQ (launcher.requests().joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST (AboutPanelWithoutLibraryTest, NoManualAndNoTutorialsOpenNothing)
{
    // This world has no factory library, so it stands apart from the fixture, whose own world is
    // made with the default options. The two buttons must then ask the launcher for nothing.
    zelvtest::EditorWorld world ({ .factoryLibrary = false });
    auto& page = *dynamic_cast<AboutPanel*> (world.openEditor().getMainFrame().getPage (ZVMainFrame::options));
    zelvtest::RecordingLauncher launcher;

    for (auto* field : { "caf_manualButton", "caf_tutoButton" })
        dynamic_cast<juce::Button&> (*page.getWidgets().find (field)).triggerClick();
    zelvtest::pumpMessages (10);

    EXPECT_TRUE (launcher.requests().isEmpty()) << launcher.requests().joinIntoString (", ");
}
}
