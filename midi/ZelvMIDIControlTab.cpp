/*
 * Lists MIDI inputs from a snapshot, items, and switches them through the device manager, which
 * holds the enabled state. Rows ask the manager for that state whenever they are painted, so a
 * toggle only has to end in a repaint. checkMidiInputs compares the snapshot with the inputs
 * present now, and refreshDevices hands the old snapshot to the manager before replacing it.
 */
#include "midi/ZelvMIDIControlTab.h"

#include "engine/ZelvContext.h"
#include "params/Translation.h"
#include "platform/ZelvMidiInputs.h"
#include "standalone/ZelvAudioDeviceManager.h"

namespace
{
constexpr juce::uint32 noItemsColour = 0xff808080;

bool holds (const juce::Array<juce::MidiDeviceInfo>& inputs, const juce::MidiDeviceInfo& input)
{
    // Name and identifier must both match, so an input renamed under the same identifier counts as
    // one new and one removed.
    for (const auto& i : inputs)
        if (i.name == input.name && i.identifier == input.identifier)
            return true;

    return false;
}
}

ZelvMIDIControlTab::ZelvMIDIControlTab()
    : juce::ListBox ({}, nullptr),
      items (availableInputs())
{
    setModel (this);
    setOutlineThickness (1);
    setRowHeight (rowHeight);
    updateContent();
}

ZelvMIDIControlTab::~ZelvMIDIControlTab()
{
    // The list box base outlives items, so it is detached from its model while the rows can still
    // be asked for.
    setModel (nullptr);
}

ZelvAudioDeviceManager* ZelvMIDIControlTab::deviceManager()
{
    return ZelvAudioDeviceManager::instance;
}

juce::Array<juce::MidiDeviceInfo> ZelvMIDIControlTab::availableInputs()
{
    // Without a device manager nothing could be enabled: the host delivers MIDI.
    if (deviceManager() == nullptr)
        return {};

    return ZelvMidiInputs::get().getAvailableDevices();
}

void ZelvMIDIControlTab::setTranslation (ZelvContext& context)
{
    translation = context.getTranslation();
}

juce::String ZelvMIDIControlTab::translate (const juce::String& key) const
{
    // The weak reference turns null when the translation is deleted; the key then stands in for
    // the text.
    return translation != nullptr ? translation->translate (key) : key;
}

int ZelvMIDIControlTab::getNumRows()
{
    return items.size();
}

bool ZelvMIDIControlTab::isInputEnabled (int row) const
{
    auto* manager = deviceManager();
    return manager != nullptr && juce::isPositiveAndBelow (row, items.size())
           && manager->isMidiInputDeviceEnabled (items.getReference (row).identifier);
}

void ZelvMIDIControlTab::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    auto& lookAndFeel = getLookAndFeel();

    if (rowIsSelected)
    {
        const auto highlight = lookAndFeel.findColour (juce::TextEditor::highlightColourId);
        g.fillAll (highlight.withMultipliedAlpha (0.6f));
    }

    const bool enabled = isInputEnabled (row);
    // The tick box ends where the name starts: at a height of 36 its side is 27, so it spans x 9
    // to 36 and y 4.5 to 31.5.
    const int x = height;
    const float side = 0.75f * (float) height;
    lookAndFeel.drawTickBox (g, *this, (float) x - side, ((float) height - side) / 2.0f, side, side, enabled, true,
                             true, false);

    g.setFont ((float) height * 0.6f);
    g.setColour (findColour (juce::ListBox::textColourId).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.drawText (items.getReference (row).name, x, 0, width - x - 2, height, juce::Justification::centredLeft, true);
}

void ZelvMIDIControlTab::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    // The name starts at an x equal to the row height, so a click left of that belongs to the tick
    // box.
    if (e.x < getRowHeight())
        toggleDevice (row);
}

void ZelvMIDIControlTab::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    toggleDevice (row);
}

void ZelvMIDIControlTab::returnKeyPressed (int lastRowSelected)
{
    // With no row selected this is -1, which toggleDevice ignores.
    toggleDevice (lastRowSelected);
}

void ZelvMIDIControlTab::toggleDevice (int row)
{
    auto* manager = deviceManager();

    if (manager == nullptr || ! juce::isPositiveAndBelow (row, items.size()))
        return;

    const auto& identifier = items.getReference (row).identifier;
    manager->setMidiInputDeviceEnabled (identifier, ! manager->isMidiInputDeviceEnabled (identifier));
    repaint();
}

void ZelvMIDIControlTab::refreshDevices()
{
    // The manager must get the old list before items is replaced, as that list tells it which
    // inputs are new.
    if (auto* manager = deviceManager())
        manager->enableNewMidiInputs (items);

    items = availableInputs();
    updateContent();
    repaint();
}

juce::String ZelvMIDIControlTab::checkMidiInputs()
{
    juce::String report;
    const auto available = availableInputs();

    for (const auto& input : available)
        if (! holds (items, input))
            report << translate ("_new_midi_input") << " " << input.name << "\n";

    for (const auto& input : items)
        if (! holds (available, input))
            report << translate ("_removed_midi_input") << " " << input.name << "\n";

    // Both comparisons need the old items, so the refresh waits until the report is complete. The
    // next call then reports only later changes.
    if (report.isNotEmpty())
        refreshDevices();

    return report;
}

void ZelvMIDIControlTab::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (items.isEmpty())
    {
        g.setColour (juce::Colour (noItemsColour));
        g.setFont (13.0f);
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}
