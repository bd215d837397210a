/*
 * Expands a text table into plain rows and holds a parameter registry against them with GoogleTest
 * checks. expectRegistryHolds is the entry point: it expands the table, compares the counts, looks
 * for repeated ids, then hands each row and its index to expectRowMatches. That one checks the
 * fields shared by all types and picks the typed lookup from the second column, with double rows
 * going on to expectDoubleRow. Row order matters, since row i is compared with parameter i. The
 * registry should still hold its initial values, because current values are checked against the
 * defaults too.
 */
#pragma once

// Checks a registry against a table of its parameters written as text, one row per line:
//   ID|D|group|label|minimum|maximum|step|default|unit|decimals|display|drag   double; display is
//       "-" (as it is), "dB" (decibels above the floor given by the step), "xA" (value times A)
//       or "xA-B" (value times A minus B)
//   ID|B|group|label|on or off        ID|S|group|label|initial text        ID|N|group|label|note
//   ID|E|group|label|popup or chooser (string enum)                        ID|NE|group|label (note enum)
//   @midi SUFFIX   the twenty parameters of a MIDI chanter configuration, ids followed by SUFFIX
// Empty lines and lines starting with "//" are skipped.

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvtest
{
// One MIDI chanter configuration, before the id suffix.
inline const char* const midiConfigurationRows = R"(
MIDI_CONF_NAME|S|_midi|_midi_conf_name|conf name
MIDI_CHANTER_ON|B|_midi|_midi_chanter_on|off
MIDI_CHANTER_TYPE_DEFAULT|E|_midi|_midi_control_type_default|chooser
MIDI_BB3_EQUIV|N|_midi|_midi_bb3_equiv|70
MIDI_BB3_FORCED|B|_midi|_midi_bb3_forced|off
MIDI_CHANTER_CHANNEL|E|_midi|_midi_chanter_channel|chooser
MIDI_CHANTER_MODE_MGT_ON|B|_midi|_midi_chanter_mode_mgt_on|off
MIDI_KEYBOARD_CHANNEL|E|_midi|_midi_keyboard_channel|chooser
MIDI_KEYBOARD_DETUNE|D|_midi|_midi_keyboard_detune|-36|36|1|0|_1/2_tone|0|-|2
MIDI_KEYBOARD_ON|B|_midi|_midi_keyboard_on|on
MIDI_VELOCITY|B|_midi|_midi_velocity|off
MIDI_HOLDTIME|D|_midi|_midi_holdtime|0.005|2|0.005|0.1|s|3|-|10
MIDI_PITCHBEND_RANGE|D|_midi|_midi_pitchbend_range|1|12|1|1|_1/2_tone|0|-|2
MIDI_AFTERTOUCH|B|_midi|_midi_aftertouch|off
MIDI_AFTERTOUCH_RANGE|D|_midi|_midi_aftertouch_range|0|2|0.05|0.2|_1/2_tone|2|-|5
MIDI_AFTERTOUCH_SPEED|E|_midi|_midi_aftertouch_speed|popup
MIDI_DRONE_CHANNEL|E|_midi|_midi_drone_channel|chooser
MIDI_DRONE_START_MODE|E|_midi|_midi_drone_start_mode|popup
MIDI_DRONE_NOTE|N|_midi|_midi_drone_note|70
MIDI_DRONE_START_LENGTH|E|_midi|_midi_drone_start_length|popup
)";

// Turns the table into one string per parameter, in table order. An @midi line is replaced in
// place by midiConfigurationRows, run through this same function so that the blank line opening
// that literal is dropped.
inline juce::StringArray expandCatalogueRows (const juce::String& table)
{
    juce::StringArray rows;

    for (auto line : juce::StringArray::fromLines (table))
    {
        line = line.trim();

        if (line.isEmpty() || line.startsWith ("//"))
            continue;

        if (line.startsWith ("@midi"))
        {
            // With "@midi _2" the suffix is "_2" and MIDI_VELOCITY|B|... becomes
            // MIDI_VELOCITY_2|B|...; only the id before the first bar changes. A bare "@midi"
            // gives an empty suffix and leaves the ids as they are.
            const auto suffix = line.fromFirstOccurrenceOf (" ", false, false).trim();

            for (const auto& midiRow : expandCatalogueRows (midiConfigurationRows))
                rows.add (midiRow.upToFirstOccurrenceOf ("|", false, false) + suffix + "|"
                          + midiRow.fromFirstOccurrenceOf ("|", false, false));
            continue;
        }

        rows.add (line);
    }

    return rows;
}

inline void expectDoubleRow (ZelvDoubleParameter& p, const juce::StringArray& c)
{
    const double minimum = c[4].getDoubleValue(), maximum = c[5].getDoubleValue(), step = c[6].getDoubleValue();
    const auto display = c[10];
    const bool decibels = display == "dB";
    double scale = 1.0, offset = 0.0;

    if (display.startsWith ("x"))
    {
        // For "x100-50" the scale is 100 and the offset -50, so a value of 0.75 is expected to
        // show as 25. Without a minus the whole rest of the text is the scale.
        scale = display.substring (1).upToFirstOccurrenceOf ("-", false, false).getDoubleValue();
        offset = display.containsChar ('-') ? -display.fromFirstOccurrenceOf ("-", false, false).getDoubleValue() : 0.0;
    }

    const auto shown = [&] (double v)
    {
        if (! decibels)
            return v * scale + offset;
        // The step column serves as the floor in decibel rows: with 0.001, a value of 0 shows as
        // -60 dB instead of reaching log10 (0).
        return v < step ? 20.0 * std::log10 (step) : 20.0 * std::log10 (v);
    };

    EXPECT_EQ (p.getMinimum(), minimum);
    EXPECT_EQ (p.getMaximum(), maximum);
    EXPECT_EQ (p.getDefault(), c[7].getDoubleValue());
    EXPECT_EQ (p.getDoubleValue(), c[7].getDoubleValue());
    EXPECT_EQ (p.getUnitKey(), c[8]);
    EXPECT_EQ (p.getDecimals(), c[9].getIntValue());
    EXPECT_EQ (p.isDecibelMode(), decibels);
    EXPECT_EQ (p.getDragDivisor(), c[11].getDoubleValue());
    EXPECT_NEAR (p.getDisplayMinimum(), shown (minimum), 1e-9);
    EXPECT_NEAR (p.getDisplayMaximum(), shown (maximum), 1e-9);
    EXPECT_NEAR (p.getDisplayValue(), shown (c[7].getDoubleValue()), 1e-6);
    // In decibel rows the step column is already used as the floor, so the parameter's own step is
    // expected to be the fixed 0.000001 and the displayed one 0.1. Elsewhere the displayed step is
    // only scaled, since an offset cancels out between two values.
    EXPECT_NEAR (p.getStep(), decibels ? 0.000001 : step, 1e-15);
    EXPECT_NEAR (p.getDisplayStep(), decibels ? 0.1 : step * scale, 1e-12);
}

inline void expectRowMatches (ZelvAbstractParameterManager& registry, int index, const juce::String& row)
{
    // Empty fields are kept as empty tokens, so the later columns stay at their indices.
    const auto c = juce::StringArray::fromTokens (row, "|", "");
    const auto& id = c[0];
    const auto& type = c[1];
    SCOPED_TRACE (row.toStdString());

    auto* p = registry.getParameter (index);
    // A failed ASSERT leaves only this function, so p is not dereferenced when null and the caller
    // still goes on to the next row.
    ASSERT_NE (p, nullptr);
    ASSERT_EQ (p->getId(), id);
    EXPECT_EQ (registry.findParameter (id), p);
    EXPECT_EQ (p->getGroupKey(), c[2]);
    EXPECT_EQ (p->getLabelKey(), c[3]);

    if (type == "D")
    {
        auto* d = registry.getDoubleParameter (id);
        ASSERT_NE (d, nullptr);
        expectDoubleRow (*d, c);
    }
    else if (type == "B")
    {
        auto* b = registry.getBoolParameter (id);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getDefault(), c[4] == "on");
        EXPECT_EQ (b->getBoolValue(), c[4] == "on");
    }
    else if (type == "S")
    {
        auto* s = registry.getStringParameter (id);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->getText(), c[4]);
    }
    else if (type == "N")
    {
        auto* n = registry.getNoteParameter (id);
        ASSERT_NE (n, nullptr);
        EXPECT_EQ (n->getNote(), c[4].getIntValue());
    }
    else if (type == "E")
    {
        auto* e = registry.getStringEnumParameter (id);
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (e->isStandardPopup(), c[4] == "popup");
    }
    else if (type == "NE")
    {
        auto* e = registry.getNoteEnumParameter (id);
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (e->getNumItems(), 0);
        EXPECT_EQ (e->getSelectedValue(), -1);
    }
    else
    {
        FAIL() << "unknown type in the table";
    }
}

// Every row's parameter exists once, at its row's position, as the row gives it.
inline void expectRegistryHolds (ZelvAbstractParameterManager& registry, const juce::String& table)
{
    const auto rows = expandCatalogueRows (table);
    EXPECT_EQ (registry.getNumParameters(), rows.size());

    juce::StringArray ids;
    for (int i = 0; i < registry.getNumParameters(); ++i)
        ids.add (registry.getParameter (i)->getId());
    // The comparison is case-sensitive, so ids that differ only in case count as different.
    juce::StringArray unique (ids);
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), ids.size()) << "an id is used twice";

    for (int i = 0; i < rows.size(); ++i)
        expectRowMatches (registry, i, rows[i]);
}
}
