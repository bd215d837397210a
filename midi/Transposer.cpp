/*
 * Keeps a note map as two parallel arrays, so that the same index in noteIn and noteOut forms one
 * pair. Edits are given as offsets but stored as absolute target notes, and lookups turn them back
 * into offsets. Neither reading nor setNote adds a pair that leaves its note where it is.
 */
#include "midi/Transposer.h"

Transposer::Transposer()
    : name ("_custom")
{
}

Transposer::Transposer (const juce::XmlElement& element)
{
    readXml (element);
}

void Transposer::readXml (const juce::XmlElement& element)
{
    clear();
    name = element.getStringAttribute ("name", "GHB");
    id = element.getIntAttribute ("id", -2);

    for (auto* child : element.getChildIterator())
    {
        // A missing attribute reads as 0, so a child with neither note gives 0 and 0 and is
        // dropped below.
        const int in = child->getIntAttribute ("noteIn", 0);
        const int out = child->getIntAttribute ("noteOut", 0);

        if (in != out)
        {
            noteIn.add (in);
            noteOut.add (out);
        }
    }
}

void Transposer::writeXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("Transposer");
    element->setAttribute ("name", name);

    for (int i = 0; i < noteIn.size(); ++i)
    {
        auto* note = element->createNewChildElement ("Note");
        note->setAttribute ("noteIn", noteIn[i]);
        note->setAttribute ("noteOut", noteOut[i]);
    }
}

int Transposer::getOffset (int note) const
{
    const int index = noteIn.indexOf (note);
    return index >= 0 ? noteOut[index] - note : 0;
}

void Transposer::setNote (int note, int offset)
{
    bool matched = false;

    for (int i = 0; i < noteIn.size(); ++i)
    {
        if (noteIn[i] != note)
            continue;

        matched = true;

        if (offset == 0)
        {
            noteIn.remove (i);
            noteOut.remove (i);
        }
        else if (i < noteOut.size())
        {
            // The offset counts from the note itself, not from its former target: note 60 set to 2
            // and later to 3 ends at 63.
            noteOut.set (i, note + offset);
        }
        else
        {
            noteOut.add (note + offset);
        }
    }

    if (! matched && offset != 0)
    {
        noteIn.add (note);
        noteOut.add (note + offset);
    }
}

void Transposer::copyFrom (const Transposer& other)
{
    if (&other == this)
        return;

    noteIn = other.noteIn;
    noteOut = other.noteOut;
}

void Transposer::clear()
{
    noteIn.clearQuick();
    noteOut.clearQuick();
}

void clearTransposerArray (juce::OwnedArray<Transposer>& transposers)
{
    // Going down keeps the indices still to be visited unchanged by each removal.
    for (int i = transposers.size(); --i >= 0;)
        transposers.remove (i, true);
}
