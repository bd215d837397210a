/*
 * Builds the page on which one parameter's MIDI mapping is chosen and edited. The constructor
 * creates the widgets from a constant table of rows, each with a key, a widget kind, an optional
 * text key or parameter id, bounds and a look, then adds the parameter list over them. Widgets
 * with a parameter id work straight on that parameter, so the only click handled in code is that
 * of the clear button, which goes to the shared MidiMapperCore.
 */
#include "midi/MIDIComponent.h"

#include "midi/MidiMapperCore.h"
#include "params/ZelvParameterIds.h"

namespace
{
using Row = ZelvWidgetRow;

constexpr juce::uint32 onColour = 0xff008000;

// Every parameter of the page is a global setting.
const Row::Look caption { .fontHeight = 20.0f, .global = true };
const Row::Look display { .fontHeight = 20.0f, .fontStyle = 3, .justification = juce::Justification::centred,
                              .global = true };
const Row::Look control { .global = true };
const Row::Look switchButton { .colour = onColour, .global = true };
const Row::Look pressButton { .colour = onColour, .listened = true, .global = true };
const Row::Look lamp { .global = true, .normalPicture = "lamp", .downPicture = "lamp_lit" };

// The first column is the key that find, get and fieldOf use, so it must stay unique; the second
// may repeat, as learnButton does for learn and inversion. The frame is the first row so that it
// lies behind the widgets made after it.
const ZelvWidgetRow mappingRows[] {
    { "frame", "new group", Row::zelvGroup, "", "", { 8, 8, 1016, 428 }, control },
    { "numberKnob", "zelvSlider2_B", Row::rotarySlider, "", ZelvIds::MIDI_CONTROL_VALUE, { 437, 382, 42, 42 }, control },
    { "channelCaption", "zelvLabel10_Title", Row::label, "_channel", "", { 24, 24, 216, 32 }, caption },
    { "channel", "new zelv combo box", Row::comboBox, "", ZelvIds::MIDI_CONTROL_CHANNEL, { 146, 24, 96, 32 }, control },
    { "learn", "learnButton", Row::textButton, "", ZelvIds::MIDI_CONTROL_LEARN, { 24, 385, 84, 36 }, switchButton },
    { "inversionLamp", "new button", Row::imageButton, "", ZelvIds::MIDI_CONTROL_INVERSED, { 752, 387, 32, 32 }, lamp },
    { "clear", "clearButton", Row::textButton, "_clear", "", { 113, 385, 84, 36 }, pressButton },
    { "ccNote", "new zelv combo box", Row::comboBox, "", ZelvIds::MIDI_CONTROL_CC_NOTE, { 323, 387, 96, 32 }, control },
    { "ccNoteCaption", "zelvLabel14_Title", Row::label, "", ZelvIds::MIDI_CONTROL_CC_NOTE, { 239, 391, 86, 24 },
      caption },
    { "numberDisplay", "zelvLabel15_lcd", Row::valueLabel, "", ZelvIds::MIDI_CONTROL_VALUE, { 489, 391, 86, 24 },
      display },
    { "inversion", "learnButton", Row::textButton, "", ZelvIds::MIDI_CONTROL_INVERSED, { 635, 385, 116, 36 },
      switchButton },
    { "switchTypeCaption", "zelvLabel14_Title", Row::label, "", ZelvIds::MIDI_CONTROL_SWITCH_TYPE,
      { 816, 391, 64, 24 }, caption },
    { "switchType", "new zelv combo box", Row::comboBox, "", ZelvIds::MIDI_CONTROL_SWITCH_TYPE,
      { 872, 387, 136, 32 }, control },
    { "channelUse", "midiChannelPrecision", Row::label, "_for_midi_parameters_and_program_changes", "",
      { 249, 24, 455, 32 }, caption },
};

// Fits between the channel row and the editing row: 72 + 302 ends at y 374, and the topmost
// editing widget, the number knob, starts at 382.
const juce::Rectangle<int> parameterTabBounds { 16, 72, 988, 302 };
}

std::span<const ZelvWidgetRow> MIDIComponent::widgetRows()
{
    return mappingRows;
}

MIDIComponent::MIDIComponent (ZelvContext& context)
    : widgets (context)
{
    widgets.build (mappingRows, *this, this);

    parameterTab.setName ("parameterTab");
    addAndMakeVisible (parameterTab);
    parameterTab.bindToContext (context);
    parameterTab.setBounds (parameterTabBounds);

    // resized() does nothing, so this only gives the page its size; the bounds set above stay as
    // they are.
    setSize (width, height);
}

MIDIComponent::~MIDIComponent() = default;

void MIDIComponent::buttonClicked (juce::Button* button)
{
    // Clear forgets the chosen parameter's controller or note, inversion and switch kind, and
    // the MIDI state saves it. Learn and inversion are switches that toggle themselves.
    if (widgets.fieldOf (button) == "clear")
        if (auto* core = MidiMapperCore::instance())
            core->resetMappingEditor();
}
