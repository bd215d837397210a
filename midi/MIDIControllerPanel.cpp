/*
 * Lays out the MIDI chanter configuration page from a constant table of widgets and handles its
 * one action in code, the renaming of the current configuration. Controls reach their parameters
 * through the ids in the table; the constructor only adjusts the explanatory velocity text
 * afterwards. A rename runs in two steps: buttonClicked opens the dialog with the present name,
 * and the dialog's answer arrives in renameAccepted, which sets the name parameter. Both steps
 * look that parameter up afresh through configurationName, so no pointer to it is held while the
 * dialog is open.
 */
#include "midi/MIDIControllerPanel.h"

#include "engine/ZelvContext.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringParameter.h"
#include "ui/ZelvTextEditor.h"

namespace
{
using Row = ZelvWidgetRow;
using J = juce::Justification;

constexpr juce::uint32 onColour = 0xff008000;
// The alpha byte is 00, so the background is fully transparent whatever the other three bytes
// hold.
constexpr juce::uint32 transparentBackground = 0x00495358;

const Row::Look text { .fontHeight = 20.0f };
const Row::Look textRight { .fontHeight = 20.0f, .justification = J::centredRight };
const Row::Look heading { .fontHeight = 36.0f, .fontStyle = 1 };
const Row::Look display { .fontHeight = 20.0f, .fontStyle = 3, .justification = J::centred };
const Row::Look switchButton { .colour = onColour };
// Only the rename row uses this look; listened goes with the one button that buttonClicked acts
// on.
const Row::Look pressButton { .colour = onColour, .listened = true };
const Row::Look lamp { .normalPicture = "lamp", .downPicture = "lamp_lit" };
const Row::Look plain {};

using namespace ZelvIds;

// Several rows may share one parameter id and so present the same value in different forms:
// holdTimeKnob turns MIDI_HOLDTIME, holdTimeCaption labels it and holdTimeValue shows it. A switch
// and its lamp are paired the same way, with the lamp at the left: the velocity lamp spans x 27 to
// 59 and its switch starts at 60. A label row has either a text key or a parameter id, not both. A
// frame stands before the widgets inside it, so that they lie on top.
const ZelvWidgetRow controllerRows[] {
    { "commonFrame", "new group", Row::zelvGroup, "", "", { 8, 244, 1008, 194 }, plain },
    { "commonTitle", "audioRecorderTitle", Row::label, "_midi_common", "", { 24, 252, 376, 48 }, heading },
    { "velocity", "learnButton", Row::textButton, "", MIDI_VELOCITY, { 60, 301, 154, 38 }, switchButton },
    { "droneTitle", "midiDroneTitle", Row::label, "_midi_drone", "", { 24, 382, 195, 48 }, text },
    { "chanterFrame", "new group", Row::zelvGroup, "_midi_chanter", "", { 8, 48, 1008, 122 }, plain },
    { "chanterChannelCaption", "zelvLabel6_Title", Row::label, "_channel", "", { 821, 70, 103, 32 }, textRight },
    { "chanterChannel", "new zelv combo box", Row::comboBox, "", MIDI_CHANTER_CHANNEL, { 932, 70, 72, 32 }, plain },
    { "keyboardFrame", "new group", Row::zelvGroup, "_midi_keyboard", "", { 8, 174, 1008, 65 }, plain },
    { "keyboardChannelCaption", "zelvLabel2_Title", Row::label, "_channel", "", { 821, 190, 103, 32 }, textRight },
    { "keyboardChannel", "new zelv combo box", Row::comboBox, "", MIDI_KEYBOARD_CHANNEL, { 932, 190, 72, 32 },
      plain },
    { "transpositionCaption", "zelvLabel2_Title", Row::label, "_transposition", "", { 490, 190, 130, 32 }, text },
    { "keyboardDetune", "new Zelv slider", Row::stepperSlider, "", MIDI_KEYBOARD_DETUNE, { 612, 186, 73, 40 }, plain },
    { "keyboardDetuneValue", "new ZelvLabel", Row::valueLabel, "", MIDI_KEYBOARD_DETUNE, { 689, 190, 95, 32 }, text },
    { "fundamentalValue", "new ZelvLabel", Row::valueLabel, "", MIDI_BB3_EQUIV, { 555, 122, 48, 24 }, textRight },
    { "chanterLearn", "new button", Row::textButton, "", MIDI_CHANTER_LEARN, { 870, 115, 80, 38 }, switchButton },
    { "fundamentalCaption", "new ZelvLabel", Row::label, "", MIDI_BB3_EQUIV, { 604, 122, 192, 24 }, text },
    { "learnCountdown", "new ZelvLabel", Row::valueLabel, "", MIDI_CHANTER_LEARN_TIMER, { 958, 118, 48, 32 }, text },
    { "controllerCaption", "zelvLabel10_Title", Row::label, "_default_midi_chanter", "", { 24, 118, 215, 32 }, text },
    { "holdTimeKnob", "new Zelv slider", Row::rotarySlider, "", MIDI_HOLDTIME, { 843, 253, 50, 50 }, plain },
    { "holdTimeCaption", "zelvLabel11_Title", Row::label, "", MIDI_HOLDTIME, { 613, 261, 236, 32 }, text },
    { "velocityLamp", "new button", Row::imageButton, "", MIDI_VELOCITY, { 27, 305, 32, 32 }, lamp },
    { "modeManagement", "learnButton", Row::textButton, "", MIDI_CHANTER_MODE_MGT_ON, { 486, 67, 329, 38 },
      switchButton },
    { "modeManagementLamp", "new button", Row::imageButton, "", MIDI_CHANTER_MODE_MGT_ON, { 460, 70, 32, 32 }, lamp },
    { "keyboardOn", "learnButton", Row::textButton, "", MIDI_KEYBOARD_ON, { 320, 187, 96, 38 }, switchButton },
    { "keyboardOnLamp", "new button", Row::imageButton, "", MIDI_KEYBOARD_ON, { 288, 190, 32, 32 }, lamp },
    { "chanterOn", "learnButton", Row::textButton, "", MIDI_CHANTER_ON, { 320, 67, 96, 38 }, switchButton },
    { "chanterOnLamp", "new button", Row::imageButton, "", MIDI_CHANTER_ON, { 288, 70, 32, 32 }, lamp },
    { "chanterTitle", "audioRecorderTitle", Row::label, "_midi_chanter", "", { 24, 62, 176, 48 }, heading },
    { "keyboardTitle", "audioRecorderTitle", Row::label, "_midi_keyboard", "", { 24, 182, 256, 48 }, heading },
    { "pitchBendRange", "pitchbendRangeSlider", Row::stepperSlider, "", MIDI_PITCHBEND_RANGE, { 816, 344, 73, 40 },
      plain },
    { "pitchBendRangeCaption", "pitchbendRange_Title", Row::label, "", MIDI_PITCHBEND_RANGE, { 613, 348, 188, 32 },
      text },
    { "pitchBendRangeValue", "pitchbendRangeLabel", Row::valueLabel, "", MIDI_PITCHBEND_RANGE, { 898, 348, 96, 32 },
      text },
    { "velocityText", "velocityLabel", Row::textEditor, "_velocity", "", { 222, 304, 776, 32 }, text },
    { "holdTimeValue", "holdtimeValueLabel", Row::valueLabel, "", MIDI_HOLDTIME, { 911, 261, 96, 32 }, text },
    { "controllerType", "new zelv combo box", Row::comboBox, "", MIDI_CHANTER_TYPE_DEFAULT, { 225, 119, 278, 32 },
      plain },
    { "reinitChanter", "reinitChanterButton", Row::textButton, "", MIDI_BB3_FORCED, { 783, 115, 80, 38 },
      switchButton },
    { "droneStartMode", "midiDroneList", Row::comboBox, "", MIDI_DRONE_START_MODE, { 225, 391, 278, 32 }, plain },
    { "droneChannelCaption", "midiDroneChannel_Title", Row::label, "", MIDI_DRONE_CHANNEL, { 821, 391, 103, 32 },
      textRight },
    { "droneChannel", "midiDroneChannelComboBox", Row::comboBox, "", MIDI_DRONE_CHANNEL, { 932, 391, 72, 32 }, plain },
    { "droneNoteKnob", "midiDroneNoteSlider", Row::rotarySlider, "", MIDI_DRONE_NOTE, { 668, 388, 42, 42 }, plain },
    { "droneNoteValue", "midiDroneNote_lcd", Row::valueLabel, "", MIDI_DRONE_NOTE, { 720, 397, 86, 24 }, display },
    { "droneNoteCaption", "midiDroneNoteLabel_Title", Row::label, "", MIDI_DRONE_NOTE, { 613, 393, 65, 32 }, text },
    { "droneStartLength", "midiDroneLenghtList", Row::comboBox, "", MIDI_DRONE_START_LENGTH, { 516, 391, 87, 32 },
      plain },
    { "configuration", "currentMidiConfigurationList", Row::comboBox, "", MIDI_CURRENT_MIDI_CONFIGURATION,
      { 337, 11, 278, 32 }, plain },
    { "configurationCaption", "midiconfigurationLabel_Title  ", Row::label, "_preset_current_midi_configuration", "",
      { 8, 11, 322, 32 }, text },
    { "rename", "midiConfRenameButton", Row::textButton, "_rename_configuration", "", { 632, 8, 182, 38 },
      pressButton },
    { "aftertouch", "aftertouchButton", Row::textButton, "", MIDI_AFTERTOUCH, { 60, 342, 154, 38 }, switchButton },
    { "aftertouchLamp", "aftertouchImageButton", Row::imageButton, "", MIDI_AFTERTOUCH, { 27, 345, 32, 32 }, lamp },
    { "aftertouchRangeCaption", "aftertouchRange_Title", Row::label, "_range", "", { 328, 348, 63, 32 }, text },
    { "aftertouchRange", "aftertouchRangeSlider", Row::stepperSlider, "", MIDI_AFTERTOUCH_RANGE, { 395, 344, 73, 40 },
      plain },
    { "aftertouchRangeValue", "aftertouchRangeLabel", Row::valueLabel, "", MIDI_AFTERTOUCH_RANGE,
      { 472, 348, 110, 32 }, text },
    { "aftertouchSpeed", "aftertouchSpeedList", Row::comboBox, "", MIDI_AFTERTOUCH_SPEED, { 224, 346, 94, 32 }, plain },
};

// Looks up the name under the bare id, without the suffix that MidiChanterConfiguration can append
// to tell its parameter sets apart. The result is null when the context has no registry, and both
// callers then do nothing.
ZelvStringParameter* configurationName (ZelvContext& context)
{
    auto* registry = context.getParameterRegistry();
    return registry != nullptr ? registry->getStringParameter (MIDI_CONF_NAME) : nullptr;
}
}

// The span views a static array, so it stays valid for the whole run and needs no page to exist.
std::span<const ZelvWidgetRow> MIDIControllerPanel::widgetRows()
{
    return controllerRows;
}

// The context is kept besides being handed to the widget table, because the rename needs it later
// for the dialog and the registry.
MIDIControllerPanel::MIDIControllerPanel (ZelvContext& contextToUse)
    : context (contextToUse),
      widgets (contextToUse)
{
    widgets.build (controllerRows, *this, this);

    // The line beside the velocity switch that says what it does: a text, not a field.
    auto& velocityText = widgets.get<ZelvTextEditor> ("velocityText");
    velocityText.setMultiLine (true, true);
    velocityText.setReturnKeyStartsNewLine (true);
    velocityText.setReadOnly (true);
    velocityText.setScrollbarsShown (false);
    velocityText.setCaretVisible (false);
    velocityText.setPopupMenuEnabled (false);
    velocityText.setColour (juce::TextEditor::backgroundColourId, juce::Colour (transparentBackground));
    // JUCE keeps separate colours for the outline with and without keyboard focus, so both are
    // cleared to leave no frame in either state.
    velocityText.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    velocityText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);

    // The bounds are fixed by the table and resized() does nothing, so a new size would not move a
    // widget. The three frames stack without overlap, at y 48 to 170, 174 to 239 and 244 to 438.
    setSize (width, height);
}

MIDIControllerPanel::~MIDIControllerPanel() = default;

void MIDIControllerPanel::buttonClicked (juce::Button* button)
{
    // The switches toggle their parameters themselves; the rename button asks for a name.
    if (widgets.fieldOf (button) != "rename")
        return;

    // The page passes itself as the handler that receives the answer, and the present name as the
    // text to start from. Without a name parameter no dialog opens.
    if (auto* name = configurationName (context))
        context.showMidiConfRenameDialog (this, name->getText());
}

void MIDIControllerPanel::renameAccepted (const juce::String& newName)
{
    // The configuration current at this moment takes the name (another may have been chosen
    // while the dialog showed); an empty answer keeps the old name.
    if (newName.isEmpty())
        return;

    // The false makes this a change that is announced, unlike the silent true used when the
    // console is cleared, so the parameter's owner can store the new name in the configuration.
    if (auto* name = configurationName (context))
        name->setValue (newName, false);
}
