#pragma once

#include "ui/MidiConfRenameDialogCallbackHandler.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvTextEditor.h"

class ZelvContext;

// The dialog in which the user gives a MIDI chanter configuration a new name, over the whole
// editor. Rename hands the name as typed to the asker's handler; cancel only closes. A new
// request while it shows replaces the asker and the name. Message thread only.
class MidiConfRenameDialog : public juce::Component,
                             public juce::Button::Listener
{
public:
    explicit MidiConfRenameDialog (ZelvContext& context);
    ~MidiConfRenameDialog() override;

    static constexpr int width = 1018, height = 740;

    // Takes the asker and the current name, comes to the front with the keyboard focus and shows.
    void show (MidiConfRenameDialogCallbackHandler* handler, const juce::String& currentName);

    ZelvTextEditor& getNameEditor() { return *nameEditor; }
    ZelvTextButton& getRenameButton() { return *renameButton; }
    ZelvTextButton& getCancelButton() { return *cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    MidiConfRenameDialogCallbackHandler* handler = nullptr;
    std::unique_ptr<juce::GroupComponent> group;
    std::unique_ptr<ZelvTextButton> cancelButton, renameButton;
    std::unique_ptr<ZelvLabel> titleLabel;
    std::unique_ptr<ZelvTextEditor> nameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConfRenameDialog)
};
