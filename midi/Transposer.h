#pragma once

#include <juce_core/juce_core.h>

// A note map: for some incoming notes, relative to a reference, the note to sound instead.
// Notes absent from the map sound as they are. Used for the chanter modes and the harmony
// intervals of the second voice, and stored in presets as a "Transposer" element.
class Transposer
{
public:
    Transposer();                                   // "_custom", id -2, no notes
    explicit Transposer (const juce::XmlElement& element);

    // Replaces the notes by the element's: "name" (default "GHB"), "id" (default -2), and one pair
    // "noteIn" / "noteOut" per child element of any tag; pairs whose two notes are equal are dropped.
    void readXml (const juce::XmlElement& element);
    // Appends a "Transposer" child with the name and one "Note" child per pair (the id is not written).
    void writeXml (juce::XmlElement& parent) const;

    // noteOut - note for the first pair of that note; 0 when the note is not moved.
    int getOffset (int note) const;
    int map (int note) const { return note + getOffset (note); }

    // Moves the note by the offset; an offset of 0 removes the note from the map.
    void setNote (int note, int offset);

    // Takes over the other map's notes; the name and id stay.
    void copyFrom (const Transposer& other);
    void clear();

    int size() const { return noteIn.size(); }

    juce::String name;
    int id = -2;
    juce::Array<int> noteIn;
    juce::Array<int> noteOut;
};

// Deletes every map of the list, last first.
void clearTransposerArray (juce::OwnedArray<Transposer>& transposers);
