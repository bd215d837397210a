#pragma once

#include "ui/MidiConfRenameDialogCallbackHandler.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvTextEditor.h"
#include "ui/ZelvWidgetTable.h"

class ZelvContext;

// The dialog in which the user gives the current MIDI chanter configuration a new name, over the
// whole editor. Rename hands the name exactly as typed (even empty) to the asker's handler, then
// closes; cancel only closes; return and escape in the name field do neither. A new request while
// it shows replaces the asker and the name.
//
// Message thread only.
class MidiConfRenameDialog : public juce::Component,
                             public juce::Button::Listener
{
public:
    explicit MidiConfRenameDialog (ZelvContext& context);
    ~MidiConfRenameDialog() override;

    // The whole width of the editor, so that no strip of the page behind takes clicks.
    static constexpr int width = 1024, height = 740;

    // Takes the asker and the current name, comes to the front with the keyboard focus and shows.
    void show (MidiConfRenameDialogCallbackHandler* handler, const juce::String& currentName);

    ZelvTextEditor& getNameEditor() { return nameEditor; }
    ZelvTextButton& getRenameButton() const;
    ZelvTextButton& getCancelButton() const;
    const ZelvWidgetTable& getWidgets() const { return widgets; }

    // The frame, the buttons and the title; the name field is the dialog's own.
    static const ZelvWidgetRow rows[4];

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    MidiConfRenameDialogCallbackHandler* handler = nullptr;
    ZelvWidgetTable widgets;
    ZelvTextEditor nameEditor { "nameEditor" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConfRenameDialog)
};
