#pragma once

#include "params/ZelvParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvBroadcasterLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiAssignment;
class Translation;
class ZelvContext;

// The table of the mapping page: one row per MIDI assignment of the shared MIDI state, in the
// order of the host parameters (group, parameter, kind, controller or note, inversion, switch
// type). The selected row is the global "MIDI_CONTROL_PARAMETER": choosing a row selects it there
// (the MIDI state then shows that assignment in the editing parameters), and a selection made
// elsewhere (another open editor) moves the table's. Edits of the assignment (learn, the editing
// widgets) show at the next change message of the editing parameters.
//
// Column headers are translated when the page is built; cell texts at every repaint.
//
// Message thread only. The parameters and the MIDI state may go before the table, which then
// shows no rows.
class ZelvMIDIParameterTab : public juce::Component,
                             public juce::TableListBoxModel,
                             public juce::ChangeListener
{
public:
    ZelvMIDIParameterTab();
    ~ZelvMIDIParameterTab() override;

    enum Column { group = 1, parameter, kind, number, inversed, switchType };

    // Binds the editing parameters of the global settings, lays out the columns and selects the
    // first row.
    void bindToContext (ZelvContext& context);

    // The text of a cell, as painted.
    juce::String getCellText (int row, int columnId) const;

    juce::TableListBox& getTable() { return table; }

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int, bool) override {}
    void selectedRowsChanged (int lastRowSelected) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

private:
    const MidiAssignment* assignmentAt (int row) const;
    juce::String translate (const juce::String& key) const;

    juce::TableListBox table { {}, nullptr };
    juce::Font cellFont { 20.0f, juce::Font::plain };
    juce::WeakReference<Translation> translation;
    ZelvBroadcasterLink<ZelvStringEnumParameter, ZelvParameter> controlParameter { *this };
    ZelvBroadcasterLink<ZelvParameter> switchTypeLink { *this }, inversedLink { *this }, ccNoteLink { *this },
        valueLink { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvMIDIParameterTab)
};
