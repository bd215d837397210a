#pragma once

#include "ui/ConfirmationDialogCallbackHandler.h"
#include "ui/FileSelectionCallbackHandler.h"
#include "ui/FileSelectionPanel.h"
#include "ui/ZelvSavePreset.h"
#include "ui/ZelvWidgetTable.h"

#include <span>

class ZelvContext;

// The options page (tab 7): what belongs to the user rather than to a preset, and the ways out of
// the program. The language and the note names of the whole program (global settings); import of
// a preset file into the user's presets and export of the current preset to a file, through the
// page's own file browser and save-preset dialog; the user's folder and the factory library opened
// in the desktop's file browser; the manual and the tutorials of the current language, a mail to
// the support and the product's pages on the web; the product, its version and build date.
//
// Exports never lose or hide anything: a name that is a folder is refused, a file already there is
// replaced only after the user says yes to the very path asked about (another instance may change
// the shared last-used path meanwhile), and a failed export is told.
//
// Links and files open through the launcher only. Message thread only.
class AboutPanel : public juce::Component,
                   public FileSelectionCallbackHandler,
                   public ConfirmationDialogCallbackHandler,
                   public juce::Button::Listener
{
public:
    explicit AboutPanel (ZelvContext& context);
    ~AboutPanel() override;

    static constexpr int width = 1024, height = 490;

    // The product's addresses (settings of the product, not of the user).
    static constexpr const char* supportLink = "mailto:support@zelvane.example";
    static constexpr const char* communityLink = "https://zelvane.example/community";
    static constexpr const char* webSiteLink = "https://www.zelvane.example";
    static constexpr const char* webSiteText = "www.zelvane.example";

    // The line at the bottom: the product, its version, its build date and time, the rights notice.
    static juce::String bottomLine();

    // Where the file browser opens: the file used last (any instance, any run), else the user's
    // music folder, else nowhere in particular (empty).
    juce::String startLocation() const;

    const ZelvWidgetTable& getWidgets() const { return widgets; }
    static std::span<const ZelvWidgetRow> rows();
    FileSelectionPanel& getFileChooser() { return fileChooser; }
    ZelvSavePreset& getSavePresetDialog() { return savePresetDialog; }
    juce::HyperlinkButton& getWebLink() { return webLink; }

    void buttonClicked (juce::Button* button) override;
    // The file chosen for the export or the import the user started last.
    void fileSelected (const juce::String& path) override;
    // Yes to replacing the file of the export asked about.
    void confirmationAnswered (int answer) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    enum class FileAction { none, exporting, importing };

    // The product's web site, opened through the launcher rather than the shell.
    class WebLink : public juce::HyperlinkButton
    {
    public:
        WebLink();
        void clicked() override;
    };

    void chooseFile (FileAction action);
    void exportTo (const juce::String& path);
    void importFrom (const juce::String& path);
    void writeExport (const juce::File& file);
    void openFolder (const juce::String& folder) const;
    void setLastPath (const juce::String& path);

    ZelvContext& context;
    ZelvWidgetTable widgets;
    WebLink webLink;
    ZelvSavePreset savePresetDialog;
    FileSelectionPanel fileChooser;
    FileAction pendingFileAction = FileAction::none;
    juce::File exportAskedAbout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
