/*
 * Lets the user choose a name and folder for a preset, checks them against the preset list and
 * hands them to the preset selection. prepare comes first: it fills the controls and shows the
 * dialog. The save button runs save, which hides the dialog and then refuses, asks for
 * confirmation or calls store; a confirmed overwrite reaches store through confirmationAnswered.
 * Nothing is carried between these steps, so store reads the name, folder and move flag again from
 * the hidden dialog. Folder numbers count from 1 in the combo box, groups from 0 in the list.
 */
#include "ui/ZelvSavePreset.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringParameter.h"
#include "ui/ZelvOverlayVeil.h"

namespace
{
std::unique_ptr<ZelvLabel> fieldLabel (const char* key, juce::Rectangle<int> bounds)
{
    auto label = std::make_unique<ZelvLabel> ("new ZelvLabel", key);
    label->setFont (juce::Font (22.0f));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setBounds (bounds);
    return label;
}
}

ZelvSavePreset::ZelvSavePreset (const juce::String& fileToImport, ZelvContext& instance)
    : importFile (fileToImport), context (instance)
{
    // Looked up once and not owned; it stays null without a registry, so each later use tests it
    // first.
    if (auto* registry = instance.getParameterRegistry())
        moveFile = registry->getBoolParameter (ZelvIds::MOVE_FILE);

    group = std::make_unique<juce::GroupComponent> ("new group", juce::String());
    group->setBounds (222, 16, 552, 278);

    folderComboBox = std::make_unique<juce::ComboBox> ("folderComboBox");
    folderComboBox->setEditableText (true);
    folderComboBox->setJustificationType (juce::Justification::centredLeft);
    folderComboBox->setTextWhenNothingSelected (userFolderName);
    folderComboBox->setTextWhenNoChoicesAvailable (userFolderName);
    folderComboBox->setBounds (422, 162, 320, 32);

    nameLabel = fieldLabel ("_preset_name", { 247, 104, 160, 32 });
    folderLabel = fieldLabel ("_preset_folder", { 247, 163, 160, 32 });

    savePresetButton = std::make_unique<ZelvTextButton> ("savePresetButton", "_save");
    savePresetButton->setBounds (270, 218, 150, 46);
    cancelButton2 = std::make_unique<ZelvTextButton> ("cancelButton2", "_cancel");
    cancelButton2->setBounds (575, 218, 150, 46);

    nameEditor = std::make_unique<ZelvTextEditor> ("nameEditor");
    nameEditor->setMultiLine (false);
    nameEditor->setReturnKeyStartsNewLine (false);
    nameEditor->setReadOnly (false);
    nameEditor->setCaretVisible (true);
    nameEditor->setScrollbarsShown (true);
    nameEditor->setPopupMenuEnabled (true);
    nameEditor->setFont (juce::Font (20.0f));
    nameEditor->setJustification (juce::Justification::centredLeft);
    nameEditor->setIndents (8, 0);
    nameEditor->setBounds (422, 104, 320, 32);

    moveTextButton = std::make_unique<ZelvTextButton> ("moveTextButton", "move file");
    moveTextButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff008000));
    moveTextButton->setBounds (248, 40, 498, 38);

    // The casts give the braced list a single element type, which the loop needs. The group is
    // added first and so lies behind the controls it frames.
    for (juce::Component* child : { (juce::Component*) group.get(), (juce::Component*) folderComboBox.get(),
                                    (juce::Component*) nameLabel.get(), (juce::Component*) folderLabel.get(),
                                    (juce::Component*) savePresetButton.get(), (juce::Component*) cancelButton2.get(),
                                    (juce::Component*) nameEditor.get(), (juce::Component*) moveTextButton.get() })
        addAndMakeVisible (child);

    moveTextButton->bindToParameter (instance, ZelvIds::MOVE_FILE, false);

    for (auto* label : { nameLabel.get(), folderLabel.get() })
        label->bindToParameter (instance, {}, false, false, 0);

    for (auto* button : { savePresetButton.get(), cancelButton2.get() })
        button->bindToParameter (instance, {}, false);

    folderComboBox->addListener (this);

    for (auto* button : { savePresetButton.get(), cancelButton2.get(), moveTextButton.get() })
        button->addListener (this);

    setSize (width, height);
}

ZelvSavePreset::~ZelvSavePreset()
{
    folderComboBox->removeListener (this);

    for (auto* button : { savePresetButton.get(), cancelButton2.get(), moveTextButton.get() })
        button->removeListener (this);
}

juce::String ZelvSavePreset::currentPresetName() const
{
    auto* registry = context.getParameterRegistry();
    auto* name = registry != nullptr ? registry->getStringParameter (ZelvIds::PRESET_NAME) : nullptr;
    return name != nullptr ? name->getText() : juce::String();
}

bool ZelvSavePreset::isMoving() const
{
    return moveFile != nullptr && moveFile->getBoolValue();
}

void ZelvSavePreset::fillFolders()
{
    folderComboBox->clear (juce::dontSendNotification);

    auto* source = context.getSource();

    if (source == nullptr)
        return;

    const auto& list = source->getPresetSelection().getList();

    // The ids start at 1 because a combo box uses 0 for no selection. An unnamed group is skipped
    // without renumbering the rest: when the second has no name, the third still gets 3.
    for (int g = 0; g < list.getNumGroups(); ++g)
        if (const auto& name = list.getGroup (g)->name; name.isNotEmpty())
            folderComboBox->addItem (name, g + 1);
}

bool ZelvSavePreset::prepare()
{
    auto* source = context.getSource();

    if (source == nullptr)
        return false;

    auto& presets = source->getPresetSelection();
    auto& list = presets.getList();
    // Both branches below select a folder by id, which needs the items to be in the box already.
    fillFolders();

    if (importFile.isNotEmpty())
    {
        // Only a preset file is imported: a folder (what the file panel gives when no file name
        // was typed) or a relative path is refused.
        if (! juce::File::isAbsolutePath (importFile) || juce::File (importFile).isDirectory())
            return false;

        const auto found = list.checkPresetFileToImport (juce::File (importFile));

        if (found == -2)
            return false;

        // The thousands of a positive result are the 1-based folder number: 3007 selects item 3,
        // the group with index 2. Any other result that was not refused selects nothing here.
        if (found > 0)
            folderComboBox->setSelectedId (found / 1000, juce::dontSendNotification);

        // store passes this flag on, so one left set by an earlier save would turn the import into
        // a move.
        if (isMoving())
            moveFile->setBoolValue (false, false, false);

        nameEditor->setText (list.getImportPresetName(), false);
    }
    else
    {
        const auto factory = list.isPresetFactory (presets.getCurrentPresetId());

        if (moveFile != nullptr)
        {
            if (moveFile->getBoolValue())
                moveFile->setBoolValue (false, false, false);

            // A factory preset is copied, never moved.
            moveFile->setEnabled (! factory);
        }

        folderComboBox->setSelectedId (presets.getCurrentGroup() + 1, juce::dontSendNotification);
        // With the suffix the proposed name differs from the current one, which, kept in the same
        // folder, would lead to the overwrite question.
        nameEditor->setText (currentPresetName() + " CPY", false);
    }

    toFront (true);
    setVisible (true);
    return true;
}

juce::String ZelvSavePreset::folderText() const
{
    // An empty box shows the user's folder, and that is what it stands for.
    const auto text = folderComboBox->getText();
    return text.isNotEmpty() ? text : juce::String (userFolderName);
}

int ZelvSavePreset::chosenFolderNumber() const
{
    // An editable box reports 0 once its text differs from the selected item, so typed text goes
    // on to the comparison below. An empty box does too, and finds the user's folder if that is
    // listed.
    if (const auto id = folderComboBox->getSelectedId(); id > 0)
        return id;

    // A typed name that is exactly a listed folder's is that folder, not a second one.
    const auto text = folderText();

    for (int i = 0; i < folderComboBox->getNumItems(); ++i)
        if (folderComboBox->getItemText (i) == text)
            return folderComboBox->getItemId (i);

    // 0 becomes group -1 in save and store, where folderText supplies the name of the new folder.
    return 0;
}

void ZelvSavePreset::buttonClicked (juce::Button* button)
{
    if (button == cancelButton2.get())
        setVisible (false);
    else if (button == moveTextButton.get())
        nameEditor->setText (isMoving() ? currentPresetName() : currentPresetName() + " CPY", false);
    else if (button == savePresetButton.get())
        save();
}

void ZelvSavePreset::save()
{
    auto* source = context.getSource();
    const auto name = nameEditor->getText();
    // The dialog closes on every path, even when the name is then refused. Its controls keep their
    // contents, which store still needs after a confirmation.
    setVisible (false);

    if (source == nullptr || name.isEmpty())
        return;

    const auto& presets = source->getPresetSelection();
    const auto& list = presets.getList();
    const auto folder = chosenFolderNumber();
    const auto targetGroup = folder - 1;
    const auto existing = list.findPresetIdByName (name);

    // A name may already exist only in the target group or in the current preset's own group. With
    // the current group 0 and the target 2, a match in group 1 is refused.
    if (existing != -1 && ZelvPresetList::groupOf (existing) != targetGroup
        && ZelvPresetList::groupOf (existing) != presets.getCurrentGroup())
    {
        context.showMessage ("_existing_preset", "_A_preset_with_the_same_name_already_exists_in_other_folder");
        return;
    }

    // After the check above, a match outside the chosen folder can only lie in the current group.
    // A move may keep that name, a copy may not: a match with id 1004 and folder 3 chosen gives 1
    // against 3 and is refused.
    if (! isMoving() && existing != -1 && existing / 1000 != folder)
    {
        context.showMessage ("_existing_preset", "_You_cant_make_a_copy_of_a_preset_with_the_same_name");
        return;
    }

    // The answer comes later through confirmationAnswered, so nothing is stored yet and save ends
    // here.
    if (list.isPresetNameInGroup (name, targetGroup))
    {
        context.showConfirmation ("_Overwrite_confirmation", "_Do_you_want_to_overwrite_the_preset?", "_Overwrite",
                                  "_cancel", this);
        return;
    }

    store();
}

void ZelvSavePreset::store()
{
    auto* source = context.getSource();

    // The source is fetched and tested again, since time may have passed between the question and
    // its answer.
    if (source == nullptr)
        return;

    const auto folder = chosenFolderNumber();
    source->getPresetSelection().savePreset (nameEditor->getText(), folder - 1, folderText(), isMoving(),
                                             importFile.isNotEmpty());
}

void ZelvSavePreset::confirmationAnswered (int answer)
{
    // Any answer other than 1 leaves the list as it is; the dialog is already hidden by then.
    if (answer == 1)
        store();
}

void ZelvSavePreset::paint (juce::Graphics& g)
{
    // The rectangle matches the group box from the constructor to within a few pixels, so the two
    // have to be moved together.
    ZelvOverlayVeil::paint (g, *this, { 220, 20, 556, 280 });
}
