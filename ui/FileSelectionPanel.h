#pragma once

#include "ui/FileSelectionCallbackHandler.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"

class Translation;
class ZelvContext;

// The editor's own file chooser, an overlay over the page that owns it: a title, a line of text,
// JUCE's file browser and OK and cancel buttons. Each show starts a new browser at the caller's
// path with the caller's file pattern (matched in any letter case; every folder is shown), to pick
// an existing file or to type the name of a new one. OK hands the chosen path to the caller's
// handler; cancel only closes.
//
// Message thread only. The browser scans folders on a thread of its own, which reads only the
// filter: a new filter is put in place only once the browser that used the old one is gone.
class FileSelectionPanel : public juce::Component,
                           public juce::Button::Listener
{
public:
    explicit FileSelectionPanel (ZelvContext& context);
    ~FileSelectionPanel() override;

    static constexpr int width = 1018, height = 740;

    void show (bool openMode, const juce::String& initialPath, const juce::String& fileWildcard,
               const juce::String& titleKey, const juce::String& textKey, FileSelectionCallbackHandler* handler);

    // The browser of the last show; null before the first.
    juce::FileBrowserComponent* getBrowser() const { return browser.get(); }
    const juce::FileFilter* getFilter() const { return filter.get(); }
    ZelvTextButton& getOkButton() { return *okButton; }
    ZelvTextButton& getCancelButton() { return *cancelButton; }
    ZelvLabel& getTitleLabel() { return *titleLabel; }
    ZelvLabel& getTextLabel() { return *selectionText; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    const Translation* const translation;
    FileSelectionCallbackHandler* handler = nullptr;
    std::unique_ptr<juce::FileFilter> filter;
    std::unique_ptr<juce::GroupComponent> group;
    std::unique_ptr<juce::FileBrowserComponent> browser;
    std::unique_ptr<ZelvTextButton> okButton, cancelButton;
    std::unique_ptr<ZelvLabel> selectionText, titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileSelectionPanel)
};
