/*
 * Asks for a new name for the MIDI chanter configuration and passes it to whoever opened the
 * dialog. The static rows describe the frame, title and buttons, while the constructor sets up the
 * name field by hand. An opening goes through show, which stores the asker and fills the field; a
 * click then comes back through buttonClicked, which reads the field, hides the dialog and calls
 * the asker.
 */
#include "ui/panels/MidiConfRenameDialog.h"

#include "ui/ZelvOverlayVeil.h"
#include "ui/ZelvTextButton.h"

namespace
{
using Row = ZelvWidgetRow;
}

const ZelvWidgetRow MidiConfRenameDialog::rows[4] {
    { "group", "new group", Row::plainGroup, "", "", { 224, 134, 552, 278 } },
    { "cancel", "cancelButton", Row::textButton, "_cancel", "", { 272, 336, 150, 46 }, { .listened = true } },
    { "rename", "renameButton", Row::textButton, "_rename_configuration", "", { 577, 336, 150, 46 }, { .listened = true } },
    { "title", "titleLabel", Row::label, "_rename_midi_configuration", "", { 248, 168, 496, 48 },
      { .fontHeight = 30, .justification = juce::Justification::centred } },
};

MidiConfRenameDialog::MidiConfRenameDialog (ZelvContext& context)
    : widgets (context)
{
    setName ("MidiConfRenameDialog");
    widgets.build (rows, *this, this);

    nameEditor.setMultiLine (false);
    nameEditor.setReturnKeyStartsNewLine (false);
    nameEditor.setReadOnly (false);
    nameEditor.setCaretVisible (true);
    nameEditor.setPopupMenuEnabled (true);
    nameEditor.setScrollbarsShown (true);
    nameEditor.setFont (juce::Font (20.0f));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setIndents (8, 0);
    nameEditor.setText ({}, false);
    nameEditor.setBounds (336, 248, 320, 32);
    addAndMakeVisible (nameEditor);

    setSize (width, height);
}

MidiConfRenameDialog::~MidiConfRenameDialog() = default;

ZelvTextButton& MidiConfRenameDialog::getRenameButton() const { return widgets.get<ZelvTextButton> ("rename"); }
ZelvTextButton& MidiConfRenameDialog::getCancelButton() const { return widgets.get<ZelvTextButton> ("cancel"); }

void MidiConfRenameDialog::show (MidiConfRenameDialogCallbackHandler* asker, const juce::String& currentName)
{
    // Kept as a plain pointer and not cleared on closing, so the asker must live as long as Rename
    // can be clicked. Null is accepted: Rename then just closes.
    handler = asker;
    nameEditor.setText (currentName, false);
    toFront (true);
    setVisible (true);
}

void MidiConfRenameDialog::buttonClicked (juce::Button* button)
{
    const auto field = widgets.fieldOf (button);

    if (field == "rename")
    {
        const auto name = nameEditor.getText();
        // Hidden before the handler runs, so a handler that calls show again leaves the dialog
        // open. The name is already copied, so refilling the field cannot alter it.
        setVisible (false);

        if (handler != nullptr)
            handler->renameAccepted (name);
    }
    else if (field == "cancel")
    {
        setVisible (false);
    }
}

void MidiConfRenameDialog::paint (juce::Graphics& g)
{
    // Spans x 222 to 778, two pixels beyond the group frame (224 to 776) at either side; keep it
    // in step with that row.
    ZelvOverlayVeil::paint (g, *this, { 222, 136, 556, 280 });
}
