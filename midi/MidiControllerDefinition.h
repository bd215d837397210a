#pragma once

#include <juce_core/juce_core.h>

class ZelvLibraryPackage;

// One model of MIDI chanter or controller, read from a ".CTM" entry of a library package: the
// MIDI note of its reference fingering, the notes its fingerings send (kept relative to that
// note), its preferred channels and an optional note that starts and stops the drones.
//
// The document's root may have any tag and carries "name", "id", "fondamental",
// "chanterchannel", "controlchannel" and "bourdon"; each child element, whatever its tag, is one
// fingering with its MIDI note in "midi".
class MidiControllerDefinition
{
public:
    MidiControllerDefinition() = default;

    // Reads the entry of the package. An entry the package cannot open stays invalid (the package
    // tells the user); an empty or damaged one is reported here (once) and stays invalid, and
    // channels that do not exist are reported with the file's path.
    MidiControllerDefinition (const juce::String& entryName, const ZelvLibraryPackage& package);

    // Parses one definition document. A text that is not a well-formed document changes nothing
    // and gives what is wrong; otherwise the result is empty. A chanter channel outside -1..15,
    // or a control channel outside -2..15, counts as none and is added to `corrections`.
    juce::String readXml (const juce::String& text, juce::StringArray* corrections = nullptr);

    // Index of the first fingering with that relative note; -1 when there is none.
    int indexOfNote (int relativeNote) const { return notes.indexOf (relativeNote); }

    int fundamental = -1;      // MIDI note of the reference fingering
    int id = -1;               // the controller type id
    juce::String name;         // display name, also the label key of the type lists
    int chanterChannel = -1;   // preferred chanter channel 1..15, 0 for every channel, -1 for none
    int controlChannel = -1;   // channel of the drone note: -2 for any channel, -1 for none
    int droneNote = -1;        // note that starts and stops the drones; -1 for none
    bool valid = false;        // a name, an id and only good notes
    juce::Array<int> notes;    // the fingering notes in file order, relative to the fundamental

    JUCE_LEAK_DETECTOR (MidiControllerDefinition)
};
