/*
 * Keeps the held notes packed at the front of two parallel arrays, with `count` marking the end;
 * anything beyond it is stale.
 */
#include "midi/MidiHeldNotes.h"

int MidiHeldNotes::indexOf (int note) const
{
    for (int i = 0; i < count; ++i)
        if (notes[(std::size_t) i] == note)
            return i;

    return -1;
}

void MidiHeldNotes::press (int note, float velocity)
{
    // Pressing a held note again keeps its place and its first velocity.
    if (note < 0 || note >= capacity || contains (note) || count >= capacity)
        return;

    notes[(std::size_t) count] = note;
    velocities[(std::size_t) count] = velocity;
    ++count;
}

void MidiHeldNotes::removeLast()
{
    if (count > 0)
        --count;
}

void MidiHeldNotes::removeAt (int index)
{
    if (index < 0 || index >= count)
        return;

    // Closing the gap preserves press order, which `getLastNote` depends on.
    for (int i = index; i < count - 1; ++i)
    {
        notes[(std::size_t) i] = notes[(std::size_t) i + 1];
        velocities[(std::size_t) i] = velocities[(std::size_t) i + 1];
    }

    --count;
}
