/*
 * Stores one parameter's MIDI assignment: the texts are fixed at construction, attach marks it as
 * listed with its kind and position, and the two setters write their atomic only when the value
 * differs.
 */
#include "midi/MidiAssignment.h"

MidiAssignment::MidiAssignment (juce::String parameterId, juce::String parameterLabelKey, juce::String parameterGroupKey)
    : id (std::move (parameterId)),
      labelKey (std::move (parameterLabelKey)),
      groupKey (std::move (parameterGroupKey))
{
}

void MidiAssignment::attach (bool continuous, int index)
{
    inList = true;
    isContinuous = continuous;
    listIndex = index;
}

void MidiAssignment::setNumber (int newNumber)
{
    if (number.load() != newNumber)
        number = newNumber;
}

void MidiAssignment::setIsCC (bool controller)
{
    if (isCC.load() != controller)
        isCC = controller;
}
