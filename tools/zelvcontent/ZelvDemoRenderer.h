#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// A short piece for listening to the factory sound: a preset's drones strike in, then its
// chanter plays the scale up and down and holds the keynote. The notes are read from the
// generated library through its preset list and definitions, and played the way the
// instrument loops them (from START to END, again and again).
class ZelvDemoRenderer
{
public:
    static void render (const juce::File& libraryFolder, const juce::String& packageName,
                        const juce::String& presetName, const juce::File& outputWav);
};
