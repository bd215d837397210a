#include "ui/panels/MidiConfRenameDialog.h"

#include "ui/ZelvOverlayVeil.h"

MidiConfRenameDialog::MidiConfRenameDialog (ZelvContext& context)
{
    group = std::make_unique<juce::GroupComponent> ("new group", juce::String());
    cancelButton = std::make_unique<ZelvTextButton> ("cancelButton", "_cancel");
    renameButton = std::make_unique<ZelvTextButton> ("renameButton", "_rename_configuration");
    titleLabel = std::make_unique<ZelvLabel> ("titleLabel", "_rename_midi_configuration");
    nameEditor = std::make_unique<ZelvTextEditor> ("nameEditor");

    group->setBounds (224, 134, 552, 278);
    cancelButton->setBounds (272, 336, 150, 46);
    renameButton->setBounds (577, 336, 150, 46);
    titleLabel->setBounds (248, 168, 496, 48);
    nameEditor->setBounds (336, 248, 320, 32);

    titleLabel->setFont (juce::Font (30.0f));
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setEditable (false, false, false);
    nameEditor->setMultiLine (false);
    nameEditor->setReturnKeyStartsNewLine (false);
    nameEditor->setCaretVisible (true);
    nameEditor->setPopupMenuEnabled (true);
    nameEditor->setFont (juce::Font (20.0f));
    nameEditor->setJustification (juce::Justification::centredLeft);
    nameEditor->setIndents (8, 0);
    nameEditor->setScrollbarsShown (true);

    for (juce::Component* child : { (juce::Component*) group.get(), (juce::Component*) cancelButton.get(),
                                    (juce::Component*) renameButton.get(), (juce::Component*) titleLabel.get(),
                                    (juce::Component*) nameEditor.get() })
        addAndMakeVisible (child);

    cancelButton->addListener (this);
    renameButton->addListener (this);
    titleLabel->bindToParameter (context, {}, false, false, 0);
    cancelButton->bindToParameter (context, {}, false);
    renameButton->bindToParameter (context, {}, false);

    setSize (width, height);
}

MidiConfRenameDialog::~MidiConfRenameDialog()
{
    cancelButton->removeListener (this);
    renameButton->removeListener (this);
}

void MidiConfRenameDialog::show (MidiConfRenameDialogCallbackHandler* asker, const juce::String& currentName)
{
    handler = asker;
    nameEditor->setText (currentName, false);
    toFront (true);
    setVisible (true);
}

void MidiConfRenameDialog::buttonClicked (juce::Button* button)
{
    if (button == renameButton.get())
    {
        const auto name = nameEditor->getText();
        setVisible (false);

        if (handler != nullptr)
            handler->renameAccepted (name);
    }
    else if (button == cancelButton.get())
    {
        setVisible (false);
    }
}

void MidiConfRenameDialog::paint (juce::Graphics& g)
{
    ZelvOverlayVeil::paint (g, *this, { 222, 136, 556, 280 });
}
