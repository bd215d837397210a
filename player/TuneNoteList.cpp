/*
 * Builds the play list entry by entry: a note is shifted by the accidental of its degree and its
 * length bounded before it goes in. Accidentals act at that moment, so changing them later leaves
 * the entries already listed as they are.
 */
#include "player/TuneNoteList.h"

#include <cmath>

int TuneNoteList::degreeOf (int note) noexcept
{
    switch (note)
    {
        case LG: case HG: return degreeG;
        case LA: case HA: return degreeA;
        case B: return degreeB;
        case C: return degreeC;
        case D: return degreeD;
        case E: return degreeE;
        case F: return degreeF;
        default: return -1;
    }
}

int TuneNoteList::withAccidental (int note) const noexcept
{
    const auto degree = degreeOf (note);
    return degree < 0 ? note : note + accidentals[(size_t) degree];
}

double TuneNoteList::limited (double duration) noexcept
{
    // NaN compares false with 0 and fmin ignores it, so without this test it would come out as
    // maxBeats.
    if (std::isnan (duration))
        return 0.0;

    return duration < 0.0 ? std::fmax (duration, -maxBeats) : std::fmin (duration, maxBeats);
}

void TuneNoteList::addNote (int note, double duration, bool grace, bool beforeLast)
{
    const TuneEntry entry { withAccidental (note), limited (duration), grace };

    // Either way of adding can move the entries in memory, so pointers from last() or lastMelody()
    // must not be kept across this call.
    if (beforeLast && ! list.empty())
        list.insert (list.end() - 1, entry);
    else
        list.push_back (entry);
}

TuneEntry* TuneNoteList::lastMelody() noexcept
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->isMelody())
            return &*it;

    return nullptr;
}

double TuneNoteList::melodyLength() const noexcept
{
    double sum = 0.0;

    for (const auto& entry : list)
        if (entry.isMelody() && entry.duration > 0.0)
            sum += entry.duration;

    return sum;
}
