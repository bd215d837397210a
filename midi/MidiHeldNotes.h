#pragma once

#include <array>
#include <cstddef>

// The keyboard notes held now, oldest first, each at most once, with their velocities (0..1).
// Fixed storage: pressing and releasing never allocates. Owned by the audio thread.
class MidiHeldNotes
{
public:
    static constexpr int capacity = 128;

    bool contains (int note) const { return indexOf (note) >= 0; }
    int indexOf (int note) const;
    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    int getNote (int index) const { return notes[(std::size_t) index]; }
    float getVelocity (int index) const { return velocities[(std::size_t) index]; }
    int getLastNote() const { return count > 0 ? notes[(std::size_t) count - 1] : 0; }
    float getLastVelocity() const { return count > 0 ? velocities[(std::size_t) count - 1] : 0.0f; }

    // Appends the note unless it is held already; notes outside 0..127 are not kept.
    void press (int note, float velocity);
    void removeLast();
    void removeAt (int index);
    void clear() { count = 0; }

private:
    std::array<int, capacity> notes {};
    std::array<float, capacity> velocities {};
    int count = 0;
};
