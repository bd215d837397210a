#pragma once

#include "ZelvTextTable.h"

// The two note-map tables compiled into the program, built from their readable sources:
// the second-voice harmonies (ZELV_HARMONY) and the chanter scale modes (ZELV_GAMME).
// Both are documents of TRANSPOSER elements ("name", "id") holding NOTE elements
// ("noteIn", "noteOut"), in the order of the source's sections.
class ZelvTableBuilder
{
public:
    static juce::String buildHarmonyTable (const ZelvTextTable& source);
    static juce::String buildModeTable (const ZelvTextTable& source);

    // "a..b > c; d > e" into (noteIn, noteOut) pairs, ranges expanded in order.
    static std::vector<std::pair<int, int>> parsePairs (const juce::String& text, const juce::String& where);
};
