/*
 * Builds the options page from a table of rows and carries out what its buttons ask for.
 * buttonClicked turns the clicked widget back into its row's field name, then opens a link or
 * folder or shows the file browser. The browser answers through fileSelected, where the pending
 * action decides between import and export. An import goes on in the save-preset dialog; an export
 * is written at once, or waits in exportAskedAbout until confirmationAnswered gets a yes to
 * overwriting.
 */
#include "ui/panels/AboutPanel.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/Translation.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvLauncher.h"
#include "ui/ZelvArt.h"
#include "ui/panels/ZelvHelpLinks.h"

#include <utility>

namespace
{
using Row = ZelvWidgetRow;
using namespace ZelvIds;

constexpr const char* presetFiles = "*.PST";
constexpr const char* rightsNotice = "(c) The Zelvane makers";

// Names the few look fields the labels vary, so that a row can give them by position; the others
// keep the defaults of Row::Look.
Row::Look text (float height, int style = 0, juce::Justification justification = juce::Justification::centredLeft,
                bool global = false)
{
    return { .fontHeight = height, .fontStyle = style, .justification = justification, .global = global };
}

// The rows below copy these looks while the table is initialised, so they have to stay defined
// above it.
const Row::Look globalCaption = text (20, 0, juce::Justification::centredLeft, true);
const Row::Look title = text (36, 1, juce::Justification::centred);
const Row::Look button { .listened = true };
const Row::Look folder { .listened = true, .normalPicture = "symbol_folder", .downPicture = "symbol_folder_framed" };

// The field names are also the keys buttonClicked and the constructor look up, so renaming one
// here means renaming it there. Language and notation have no code on this page: caption and box
// name the same parameter, and their global look binds them in the global settings.
const ZelvWidgetRow widgetRows[] {
    { "presetGroup", "new group", Row::zelvGroup, "", "", { 320, 8, 463, 216 } },
    { "preferenceGroup", "new group", Row::zelvGroup, "", "", { 8, 8, 306, 216 } },
    { "copyrightLabel", "copyrightLabel", Row::label, "", "", { 344, 462, 664, 24 },
      text (14.9f, 0, juce::Justification::centred) },
    { "languageTitle", "zelvLabel_Title", Row::label, "_language", LANGUAGE, { 24, 72, 120, 32 }, globalCaption },
    { "notationTitle", "zelvLabel2_Title", Row::label, "_notation", NOTATION, { 24, 125, 120, 32 }, globalCaption },
    { "importPresetButton", "importPresetButton", Row::textButton, "_import_preset", "", { 334, 66, 210, 42 }, button },
    { "exportPresetButton", "exportPresetButton", Row::textButton, "_export_preset", "", { 561, 67, 210, 42 }, button },
    { "preferenceTitle", "preferenceTitle", Row::label, "_preferences", "", { 15, 24, 292, 36 }, title },
    { "presetTitle", "presetTitle", Row::label, "_instrument", "", { 328, 24, 448, 36 }, title },
    { "caf_contactButton", "caf_contactButton", Row::textButton, "_support", "", { 824, 119, 150, 45 }, button },
    { "caf_facebookButton", "caf_facebookButton", Row::textButton, "FACEBOOK", "", { 824, 172, 150, 45 }, button },
    { "caf_manualButton", "caf_manualButton", Row::textButton, "_user_manual", "", { 824, 13, 150, 45 }, button },
    { "openUserButton", "openUserButton", Row::imageButton, "", "", { 332, 118, 64, 48 }, folder },
    { "openLibButton", "openLibButton", Row::imageButton, "", "", { 560, 118, 64, 48 }, folder },
    { "userFolderLabel_Title", "userFolderLabel_Title", Row::label, "_open_user_folder", "", { 395, 125, 172, 32 }, text (20) },
    { "zvFolderLabel_Title", "zvFolderLabel_Title", Row::label, "_open_ZV_folder", "", { 623, 125, 156, 32 }, text (20) },
    { "languageBox", "new zelv combo box", Row::comboBox, "", LANGUAGE, { 147, 72, 154, 32 }, { .global = true } },
    { "notationBox", "new zelv combo box", Row::comboBox, "", NOTATION, { 147, 124, 154, 32 }, { .global = true } },
    { "caf_tutoButton", "caf_tutoButton", Row::textButton, "_tutorials", "", { 825, 66, 150, 45 }, button },
};

const juce::Rectangle<float> logoArea { 817, 282, 166, 165 };
}

std::span<const ZelvWidgetRow> AboutPanel::rows() { return widgetRows; }

AboutPanel::WebLink::WebLink()
    : juce::HyperlinkButton (webSiteText, juce::URL (webSiteLink))
{
    setTooltip (webSiteLink);
    // White at four fifths opacity: 0xcc is 204 of 255.
    setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xccffffff));
}

// Does not call the base class, whose clicked() would launch the URL itself.
void AboutPanel::WebLink::clicked()
{
    ZelvHelpLinks::openLink (webSiteLink);
}

// The date and time are fixed when this source file is compiled, not when the program is linked,
// so they change only when this file is built again.
juce::String AboutPanel::bottomLine()
{
    // The compiler's date pads a day below 10 with a second blank.
    const auto built = juce::String (__DATE__).replace ("  ", " ") + " " + __TIME__;
    return "Zelvane " + ZelvCommonParameterManager::getCurrentVersionText() + " " + built + " " + rightsNotice;
}

AboutPanel::AboutPanel (ZelvContext& instance)
    : context (instance),
      widgets (instance),
      savePresetDialog ({}, instance),
      fileChooser (instance)
{
    // The page is the button listener for the rows marked as listened. The web link is no row and
    // handles its own click.
    widgets.build (widgetRows, *this, this);

    webLink.setBounds (32, 461, 279, 24);
    addAndMakeVisible (webLink);

    // Added after the widgets, so that they lie above them, and as hidden children, so that the
    // page opens without them.
    for (juce::Component* dialog : { (juce::Component*) &savePresetDialog, (juce::Component*) &fileChooser })
    {
        dialog->setTopLeftPosition (0, 0);
        addChildComponent (dialog);
    }

    // The row leaves its text key empty because this line is put together at run time.
    widgets.get<ZelvLabel> ("copyrightLabel").setTextKey (bottomLine());
    setSize (width, height);
}

AboutPanel::~AboutPanel() = default;

// The remembered path is returned as it stands, without a check that it still exists. Missing
// global settings or an empty value lead on to the music folder, and a missing music folder to an
// empty string.
juce::String AboutPanel::startLocation() const
{
    if (auto* last = context.globalSettings != nullptr ? context.globalSettings->getStringParameter (PRESET_LAST_IMPORT_EXPORT)
                                                       : nullptr)
        if (last->getText().isNotEmpty())
            return last->getText();

    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return music.isDirectory() ? music.getFullPathName() : juce::String();
}

// The order of the chain matters: the null check must stay ahead of the manual and tutorial
// branches, which dereference the translation, and behind the others, which work without one. A
// component the table did not make has the field "" and matches no branch.
void AboutPanel::buttonClicked (juce::Button* clicked)
{
    const auto field = widgets.fieldOf (clicked);
    auto* translation = context.getTranslation();

    if (field == "importPresetButton")
        chooseFile (FileAction::importing);
    else if (field == "exportPresetButton")
        chooseFile (FileAction::exporting);
    else if (field == "caf_contactButton")
        ZelvHelpLinks::openLink (supportLink);
    else if (field == "caf_facebookButton")
        ZelvHelpLinks::openLink (communityLink);
    else if (field == "openUserButton")
        openFolder (ZelvContext::userDataFolder());
    else if (field == "openLibButton")
        openFolder (ZelvContext::factoryLibraryFolder());
    else if (translation == nullptr)
        return;
    // No manual or no tutorials for the current language: nothing opens.
    else if (field == "caf_manualButton")
        ZelvHelpLinks::openUserManual (*translation, juce::File (ZelvContext::factoryLibraryFolder()));
    else if (field == "caf_tutoButton")
        ZelvHelpLinks::openTutorials (*translation);
}

void AboutPanel::chooseFile (FileAction action)
{
    // Set before the browser opens, because fileSelected receives only a path and reads from here
    // what it is for.
    pendingFileAction = action;

    if (action == FileAction::importing)
        fileChooser.show (true, startLocation(), presetFiles, "_import_preset", "_please_select_the_file_you_want_to_import", this);
    else
        fileChooser.show (false, startLocation(), presetFiles, "_export_preset",
                          "_please_enter_the_file_name_you_want_to_export_to", this);
}

void AboutPanel::fileSelected (const juce::String& path)
{
    // juce::File expects an absolute path, so an empty or relative one ends here without a
    // message.
    if (! juce::File::isAbsolutePath (path))
        return;

    if (pendingFileAction == FileAction::exporting)
        exportTo (path);
    else if (pendingFileAction == FileAction::importing)
        importFrom (path);
}

// Without global settings nothing is remembered, and startLocation falls back to the music folder.
void AboutPanel::setLastPath (const juce::String& path)
{
    if (auto* last = context.globalSettings != nullptr ? context.globalSettings->getStringParameter (PRESET_LAST_IMPORT_EXPORT)
                                                       : nullptr)
        last->setValue (path, false);
}

void AboutPanel::exportTo (const juce::String& path)
{
    // A folder chosen with no file name typed, or a name that is a folder: nothing is written.
    const juce::File chosen (path);
    // The extension is appended, not exchanged: "lead" becomes "lead.PST" and "lead.v2" becomes
    // "lead.v2.PST". The test ignores case, so "lead.pst" stays as typed.
    const auto file = chosen.hasFileExtension ("PST") ? chosen : juce::File (path + ".PST");

    // Both names need the test. Without the first, choosing the folder "sounds" would write
    // "sounds.PST" beside it; the second catches a folder that is itself called "sounds.PST".
    if (chosen.isDirectory() || file.isDirectory())
    {
        context.showMessage ("_error", "_a_folder_has_this_name");
        return;
    }

    // Remembered before the question below, so the path is kept even if the user declines to
    // overwrite.
    setLastPath (file.getFullPathName());

    if (file.exists())
    {
        // Holds the exact file across the question, since the answer brings back only a number.
        exportAskedAbout = file;
        context.showConfirmation ("_file_already_exists", "_are_you_sure_you_want_to_overwrite_it", "_Overwrite", "_cancel",
                                  this);
        return;
    }

    writeExport (file);
}

// Acts on 1, the value ConfirmationDialog reports for yes. The exchange empties the stored file
// before writing, so a repeated answer finds nothing to write.
void AboutPanel::confirmationAnswered (int answer)
{
    if (answer == 1 && exportAskedAbout != juce::File())
        writeExport (std::exchange (exportAskedAbout, juce::File()));
}

// Reached directly for a new file and through confirmationAnswered for an existing one. The tests
// run left to right, so the source is not used when null and the export is not tried on a folder;
// all three failures show the same message.
void AboutPanel::writeExport (const juce::File& file)
{
    auto* source = context.getSource();

    // A folder that took the name since the question was asked is not replaced either.
    if (source == nullptr || file.isDirectory() || ! source->getPresetSelection().exportCurrentPreset (file))
        context.showMessage ("_error", "_the_preset_could_not_be_exported");
}

// The file must be handed to the dialog before prepare(), which reads it. The path is remembered
// first, so the next browser opens there even when the file turns out to hold no preset.
void AboutPanel::importFrom (const juce::String& path)
{
    setLastPath (path);
    savePresetDialog.importFile = path;

    // The dialog opens filled from the file, or the file is no preset of its own.
    if (! savePresetDialog.prepare())
        context.showMessage ("_error", "_the_file_holds_no_preset");
}

// A folder that does not exist is passed over silently; nothing is created or reported.
void AboutPanel::openFolder (const juce::String& folder) const
{
    if (juce::File::isAbsolutePath (folder) && juce::File (folder).isDirectory())
        ZelvLauncher::openFile (juce::File (folder));
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    ZelvArt::get ("logo").drawWithin (g, logoArea);
}
