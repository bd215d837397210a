#pragma once

#include "params/ZelvBoolParameter.h"
#include "ui/ConfirmationDialogCallbackHandler.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvTextEditor.h"

class ZelvContext;

// The overlay in which the user names a preset and picks its folder before it is stored: the
// current preset saved under a new name (or moved), or a preset file imported. It keeps the list
// free of clashes: a name used in a third folder, or a copy under a name already listed elsewhere,
// is refused with a message; a name already in the chosen folder is overwritten only after the
// user confirms. A typed folder name is a new folder unless a folder of exactly that name exists.
//
// Message thread only. Its questions and messages go through the instance's UI hub.
class ZelvSavePreset : public juce::Component,
                       public ConfirmationDialogCallbackHandler,
                       public juce::ComboBox::Listener,
                       public juce::Button::Listener
{
public:
    ZelvSavePreset (const juce::String& importFile, ZelvContext& context);
    ~ZelvSavePreset() override;

    static constexpr int width = 1018, height = 740;
    static constexpr const char* userFolderName = "USER";

    // The preset file to import; empty to save the current preset under a new name.
    juce::String importFile;
    juce::String& importPath = importFile;  // the same, by the name some pages use

    // Fills the folder list and the name and shows the dialog; false (nothing shown) when the
    // file to import is refused: not a preset file of one preset, or a folder.
    bool prepare();

    juce::ComboBox& getFolderBox() { return *folderComboBox; }
    ZelvTextEditor& getNameEditor() { return *nameEditor; }
    ZelvTextButton& getSaveButton() { return *savePresetButton; }
    ZelvTextButton& getCancelButton() { return *cancelButton2; }
    ZelvTextButton& getMoveButton() { return *moveTextButton; }

    void confirmationAnswered (int answer) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void fillFolders();
    void save();
    void store();
    // The folder chosen: the listed folder's 1-based number, or 0 for a new one.
    int chosenFolderNumber() const;
    juce::String folderText() const;
    juce::String currentPresetName() const;
    bool isMoving() const;

    ZelvContext& context;
    ZelvBoolParameter* moveFile = nullptr;
    std::unique_ptr<juce::GroupComponent> group;
    std::unique_ptr<juce::ComboBox> folderComboBox;
    std::unique_ptr<ZelvLabel> nameLabel, folderLabel;
    std::unique_ptr<ZelvTextButton> savePresetButton, cancelButton2;
    std::unique_ptr<ZelvTextEditor> nameEditor;
    std::unique_ptr<ZelvTextButton> moveTextButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvSavePreset)
};
