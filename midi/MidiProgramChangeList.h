#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The program-change list: which MIDI program number (1 to 128) selects which preset, by name.
// A number is held by one preset at most and a preset holds one number at most; names are
// compared exactly.
//
// Its file lists, after two explanatory lines, every preset as "number;name;group" (number -1
// for a preset without one), group after group, each group's presets ordered by name. A name or
// group holding ";", CR or LF is written with those (and "%") as %XX escapes and a fourth field
// "escaped", so that it reads back whole; every other record keeps the plain form older readers
// know. The file can be edited by hand; lines that are not records are skipped when it is read.
//
// Message thread only.
class MidiProgramChangeList
{
public:
    // One preset group as the preset list holds it: its name and its presets' names in list order.
    struct PresetGroup
    {
        juce::String name;
        juce::StringArray presetNames;
    };

    int size() const { return numbers.size(); }
    int getNumber (int index) const { return numbers[index]; }
    juce::String getPresetName (int index) const { return presetNames[index]; }

    // The first entry of that preset; -1 when it has none.
    int indexOfPreset (const juce::String& name) const;
    // The preset's number; -1 when it has none.
    int getProgramChangeForPreset (const juce::String& name) const;
    // The preset of the first entry with that number; empty when there is none.
    juce::String getPresetForProgramChange (int number) const;

    // Removes every entry of that number or that preset, then ties the number to the preset
    // (unless the number is -1, which only clears).
    void setProgramChange (const juce::String& name, int number);
    void removeAt (int index);
    void clear();

    // Replaces the entries by the records of a file's bytes. A line ends at a line feed, a
    // carriage return (with the line feed after it) or a zero byte; "number;name[;group]" with a
    // number above 0 and a name is a record; other lines, and lines that are not UTF-8, are
    // skipped. A later record for the same number or name replaces an earlier one.
    void readFrom (const juce::MemoryBlock& bytes);

    // The file's text: the two explanatory lines, then the record of every preset of the groups.
    juce::String toText (const juce::String& firstLine, const juce::String& secondLine,
                         const std::vector<PresetGroup>& groups) const;

    // True for the bytes of a file that is not a program-change list at all, which must not be
    // overwritten: binary data (control characters other than tabs and line ends), or lines after
    // the explanatory ones none of which is a record, assigned or not. Skipping single lines is
    // for lines edited by hand.
    static bool isForeign (const juce::MemoryBlock& bytes);

private:
    juce::Array<int> numbers;
    juce::StringArray presetNames;  // parallel to numbers
};
