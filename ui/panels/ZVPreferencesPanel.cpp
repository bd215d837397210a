/*
 * Builds one page for both kinds of program from a single table, then either starts polling for
 * MIDI inputs (standalone) or hides and shrinks what a plug-in has no use for. The audio lists are
 * tied to parameters by their rows and need no code here. The MIDI input list stands outside the
 * table, so it is placed, translated and hidden by separate calls.
 */
#include "ui/panels/ZVPreferencesPanel.h"

#include "params/ZelvParameterIds.h"
#include "platform/ZelvDeliverable.h"

namespace
{
using Row = ZelvWidgetRow;
using J = juce::Justification;
using namespace ZelvIds;

// White at alpha 0x66, 102 of 255, so the outline is 40 percent opaque.
constexpr juce::uint32 frameOutline = 0x66ffffff;
constexpr juce::uint32 frameTitle = 0xffffffff;
constexpr juce::uint32 updateOnColour = 0xffffa100;

const Row::Look field { .fontHeight = 20.0f, .global = true };
const Row::Look heading { .fontHeight = 28.0f, .fontStyle = 1, .justification = J::centred, .global = true };
const Row::Look list { .global = true };
// The update row names no parameter, so its click works only through buttonClicked.
const Row::Look pressButton { .colour = updateOnColour, .listened = true };

// Each frame comes before the widgets inside it, since later siblings lie in front. The audio rows
// are 48 apart, from 72 down to 312, and a caption shares its y with its list.
const ZelvWidgetRow preferencesRows[] {
    { "midiFrame", "new group", Row::zelvGroup, "", "", { 8, 8, 448, 354 }, list },
    { "update", "updateButton", Row::textButton, "_update", "", { 302, 312, 116, 38 }, pressButton },
    { "audioFrame", "new group", Row::zelvGroup, "", "", { 464, 8, 552, 354 }, list },
    { "deviceCaption", "outputLabel_Title", Row::label, "_audio_output", "", { 480, 168, 176, 32 }, field },
    { "bufferSizeCaption", "bufferLabel_Title", Row::label, "_buffer_size", "", { 480, 264, 176, 32 }, field },
    { "sampleRateCaption", "rateLabel_Title", Row::label, "_sample_rate", "", { 480, 312, 176, 32 }, field },
    { "device", "new zelv combo box", Row::comboBox, "", AUDIO_DEVICE_LIST, { 680, 168, 316, 32 }, list },
    { "bufferSize", "new zelv combo box", Row::comboBox, "", BUFFER_SIZE_LIST, { 680, 264, 316, 32 }, list },
    { "sampleRate", "new zelv combo box", Row::comboBox, "", SAMPLE_RATE_LIST, { 680, 312, 316, 32 }, list },
    { "driverCaption", "outputLabel2_Title", Row::label, "_audio_driver", "", { 480, 120, 176, 32 }, field },
    { "driver", "new zelv combo box", Row::comboBox, "", AUDIO_DRIVER_LIST, { 680, 120, 316, 32 }, list },
    { "channelCaption", "outputLabel3_Title", Row::label, "_audio_channel", "", { 480, 216, 176, 32 }, field },
    { "channel", "new zelv combo box", Row::comboBox, "", AUDIO_CHANNEL_LIST, { 680, 216, 316, 32 }, list },
    { "outputType", "new zelv combo box", Row::comboBox, "", AUDIO_OUTPUT_TYPE, { 680, 72, 316, 32 }, list },
    { "outputTypeCaption", "rateLabel3_Title", Row::label, "_audio_output_type", "", { 480, 72, 198, 32 }, field },
    { "audioTitle", "audioSettingsTitle", Row::label, "_audio_settings", "", { 480, 24, 520, 36 }, heading },
    { "midiTitle", "midiInputTitle", Row::label, "_midi_input", "", { 24, 24, 416, 36 }, heading },
};

const juce::Rectangle<int> midiInputsBounds { 24, 80, 416, 210 };
// Ends at 8 + 120 = 128, just enough to enclose the title (24 to 60) and the output type (72 to
// 104).
const juce::Rectangle<int> pluginAudioFrameBounds { 464, 8, 552, 120 };
}

std::span<const ZelvWidgetRow> ZVPreferencesPanel::widgetRows()
{
    return preferencesRows;
}

// Names must match fields of the table, because the results of find are used unchecked. A new row
// that a plug-in should not show has to be added here as well.
const juce::StringArray& ZVPreferencesPanel::standaloneOnlyFields()
{
    static const juce::StringArray fields { "midiTitle",   "midiFrame",    "update",         "deviceCaption",
                                            "driverCaption", "channelCaption", "bufferSizeCaption",
                                            "sampleRateCaption", "device", "bufferSize", "sampleRate", "driver",
                                            "channel" };
    return fields;
}

ZVPreferencesPanel::ZVPreferencesPanel (ZelvContext& context)
    : widgets (context)
{
    widgets.build (preferencesRows, *this, this);

    for (const auto* frame : { "midiFrame", "audioFrame" })
    {
        auto& group = widgets.get<juce::GroupComponent> (frame);
        group.setColour (juce::GroupComponent::outlineColourId, juce::Colour (frameOutline));
        group.setColour (juce::GroupComponent::textColourId, juce::Colour (frameTitle));
    }

    midiInputs.setName ("midiControlTab");
    midiInputs.setBounds (midiInputsBounds);
    midiInputs.setTranslation (context);
    // Added after the table is built, so the list lies in front of midiFrame.
    addAndMakeVisible (midiInputs);

    if (ZelvDeliverable::isStandalone())
        startTimer (midiCheckMilliseconds);
    else
        keepOnlyWhatThePluginUses();

    setSize (width, height);
}

ZVPreferencesPanel::~ZVPreferencesPanel()
{
    // Ends the polling before midiInputs is destroyed. In a plug-in no timer was started, and
    // stopping is then harmless.
    stopTimer();
}

// Widgets are hidden, not removed, so find and get still reach them.
void ZVPreferencesPanel::keepOnlyWhatThePluginUses()
{
    for (const auto& field : standaloneOnlyFields())
        widgets.find (field)->setVisible (false);

    midiInputs.setVisible (false);
    widgets.find ("audioFrame")->setBounds (pluginAudioFrameBounds);
}

void ZVPreferencesPanel::timerCallback()
{
    midiInputs.checkMidiInputs();  // the report is not shown: the list shows what changed
}

void ZVPreferencesPanel::buttonClicked (juce::Button* button)
{
    // Refreshes on demand, independently of the timer's regular check.
    if (widgets.fieldOf (button) == "update")
        midiInputs.refreshDevices();
}
