#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Which MIDI controller or note moves one parameter, and how. The shared MIDI state owns the
// record; the parameter keeps a plain pointer to it. The fields are read inside the render and
// changed on the message thread (learn, the mapping editor, the configuration file), so the
// changing ones are atomic.
class MidiAssignment
{
public:
    enum SwitchType { momentary = 1, toggle = 2, automatic = 3 };

    MidiAssignment (juce::String parameterId, juce::String parameterLabelKey, juce::String parameterGroupKey);

    // Marks the record as listed by the MIDI state, at that position.
    void attach (bool continuous, int index);

    void setNumber (int newNumber);
    void setIsCC (bool controller);

    std::atomic<bool> inList { false };
    std::atomic<int> listIndex { -1 };
    const juce::String id;
    const juce::String labelKey;
    const juce::String groupKey;
    std::atomic<bool> isContinuous { false };  // moved by controller values (a double parameter)
    std::atomic<bool> isCC { true };           // the number is a controller number, else a note number
    std::atomic<int> number { -1 };            // -1: not assigned
    std::atomic<bool> inversed { false };      // 127 - v for values; press and release swapped for switches
    std::atomic<int> switchType { momentary };

    JUCE_DECLARE_NON_COPYABLE (MidiAssignment)
};
