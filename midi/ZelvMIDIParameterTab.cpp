/*
 * Fills a table from two parallel sources: the control parameter gives the row count and the
 * selection, and the MIDI mapper core gives the assignment behind each row. Row 0 stands for
 * parameter value 1, row 1 for value 2 and so on. Selection travels both ways, out through
 * selectedRowsChanged and back through changeListenerCallback. Until bindToContext has run, the
 * table has no model and no columns.
 */
#include "midi/ZelvMIDIParameterTab.h"

#include "engine/ZelvContext.h"
#include "midi/MidiAssignment.h"
#include "midi/MidiMapperCore.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"

namespace
{
constexpr juce::uint32 outlineColour = 0xff808080;
constexpr juce::uint32 selectedRowColour = 0xffadd8e6;
constexpr int headerHeight = 40;

struct ColumnRow
{
    int id;
    const char* headerKey;
    int width;
};

const ColumnRow columns[] {
    { ZelvMIDIParameterTab::group, "_group", 290 },
    { ZelvMIDIParameterTab::parameter, "_parameter", 290 },
    { ZelvMIDIParameterTab::kind, "_parameter_type", 90 },
    { ZelvMIDIParameterTab::number, "_CC_note", 70 },
    { ZelvMIDIParameterTab::inversed, "_inversed", 70 },
    { ZelvMIDIParameterTab::switchType, "_midi_control_switch_type", 110 },
};

const char* switchTypeKey (int type)
{
    switch (type)
    {
        case MidiAssignment::momentary: return "_moment";
        case MidiAssignment::toggle:    return "_toggle";
        case MidiAssignment::automatic: return "_auto";
        default:                        return "";
    }
}
}

ZelvMIDIParameterTab::ZelvMIDIParameterTab() = default;

ZelvMIDIParameterTab::~ZelvMIDIParameterTab()
{
    // The table is destroyed after the links and the translation; without a model it cannot ask
    // this object for rows in between.
    table.setModel (nullptr);
}

// Meant for one call per page: a second would add each column id again, which a JUCE table header
// does not allow. The translation is set first because the headers need it, and the control
// parameter comes before the model because it supplies the row count.
void ZelvMIDIParameterTab::bindToContext (ZelvContext& context)
{
    translation = context.getTranslation();

    if (auto* global = context.globalSettings)
    {
        controlParameter.attach (global->getStringEnumParameter (ZelvIds::MIDI_CONTROL_PARAMETER));
        // No value is read from these four links in this class; they bring in change messages, on
        // which the cells are painted again.
        switchTypeLink.attach (global->findParameter (ZelvIds::MIDI_CONTROL_SWITCH_TYPE));
        inversedLink.attach (global->findParameter (ZelvIds::MIDI_CONTROL_INVERSED));
        ccNoteLink.attach (global->findParameter (ZelvIds::MIDI_CONTROL_CC_NOTE));
        valueLink.attach (global->findParameter (ZelvIds::MIDI_CONTROL_VALUE));
    }

    addAndMakeVisible (table);
    table.setModel (this);

    // The first row is chosen when the page opens (which selects it in the MIDI state too).
    table.selectRow (0);

    table.setOutlineThickness (1);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (outlineColour));

    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::visible;

    for (const auto& column : columns)
        header.addColumn (translate (column.headerKey), column.id, column.width, 20, -1, flags);

    header.setSize (header.getWidth(), headerHeight);
    table.setHeaderHeight (headerHeight);
    table.getVerticalScrollBar().setAutoHide (true);
    // Only a vertical bar is shown, and the column widths add up to 920 pixels, so a wider column
    // needs a wider page.
    table.getViewport()->setScrollBarsShown (true, false);
    table.setMultipleSelectionEnabled (false);
}

juce::String ZelvMIDIParameterTab::translate (const juce::String& key) const
{
    return translation != nullptr ? translation->translate (key) : key;
}

int ZelvMIDIParameterTab::getNumRows()
{
    auto* p = controlParameter.get();
    return p != nullptr ? p->getNumItems() : 0;
}

const MidiAssignment* ZelvMIDIParameterTab::assignmentAt (int row) const
{
    auto* core = MidiMapperCore::instance();
    auto* p = controlParameter.get();

    // The parameter's item count and the core's assignment count are separate, so a row must lie
    // within both.
    if (core == nullptr || p == nullptr || ! juce::isPositiveAndBelow (row, p->getNumItems())
        || row >= core->getNumMidiAssignments())
        return nullptr;

    return core->getMidiAssignment (row);
}

juce::String ZelvMIDIParameterTab::getCellText (int row, int columnId) const
{
    const auto* assignment = assignmentAt (row);

    if (assignment == nullptr)
        return {};

    // Both values are loaded once, so that the tests and the text below agree even if the
    // assignment changes meanwhile. A number of -1 means that no controller or note is assigned.
    const int n = assignment->number.load();
    const bool continuous = assignment->isContinuous.load();

    switch (columnId)
    {
        case group:     return translate (assignment->groupKey);
        case parameter: return translate (assignment->labelKey);
        case kind:      return translate (continuous ? "_linear" : "_on_off");
        case number:
            if (n == -1)
                return {};
            return assignment->isCC.load() ? "CC " + juce::String (n) : NotationManager::getNoteName (n);
        case inversed:  return assignment->inversed.load() ? translate ("_yes") : juce::String();
        case switchType:
        {
            // A switch type appears only for an on/off assignment that has a number; an empty key
            // is never passed to the translation.
            const auto* key = n != -1 && ! continuous ? switchTypeKey (assignment->switchType.load()) : "";
            return *key != 0 ? translate (key) : juce::String();
        }
        default:        return {};
    }
}

void ZelvMIDIParameterTab::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (selectedRowColour));
}

void ZelvMIDIParameterTab::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    g.setColour (juce::Colours::black);
    g.setFont (cellFont);

    if (row < getNumRows())
    {
        const auto justification = columnId == group || columnId == parameter ? juce::Justification::centredLeft
                                                                              : juce::Justification::centred;
        g.drawText (getCellText (row, columnId), 2, 0, width - 4, height, justification, true);
    }

    // The column separator.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.fillRect (width - 1, 0, 1, height);
}

void ZelvMIDIParameterTab::selectedRowsChanged (int lastRowSelected)
{
    // Row 0 selects value 1. When no row is selected JUCE passes -1, which becomes value 0.
    if (auto* p = controlParameter.get())
        p->setSelectedValue (lastRowSelected + 1, false);
}

void ZelvMIDIParameterTab::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Comes before the selection, because selectRow accepts only rows the table already counts.
    table.updateContent();  // another instance may have added rows

    if (auto* p = controlParameter.get())
    {
        const int row = p->indexOfValue (p->getSelectedValue());

        // Selecting a row that is already selected causes no further selectedRowsChanged in JUCE,
        // so the exchange between table and parameter comes to rest.
        if (row >= 0)
            table.selectRow (row);
        else
            table.deselectAllRows();
    }

    repaint();
}

void ZelvMIDIParameterTab::resized()
{
    table.setBounds (getLocalBounds().reduced (8));
}
