#pragma once

#include "engine/ZelvSampleDataCache.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class ZelvLibraryPackage;

// One sample of an instrument definition: its settings as read from the definition's sample
// element, and its audio data, loaded from the package by the first acquire() and freed by the
// last release(). Only the data up to the loop end and one sample more is kept, in two channels
// (a mono file fills both); the sample after the loop end holds a copy of the first sample.
// Definitions of the same entry in other instances of the process share the data loaded
// (ZelvSampleDataCache): a sample is read from its file once however many instances play it.
//
// acquire() and release() belong to the message thread (they read files and allocate): never
// call them from the audio thread. The use count has no lock. An audio file that cannot be used
// (missing, not a WAV or AIFF file, no sound, cut off) is told to the user once, by its path.
class ZelvSampleDefinition
{
public:
    // Reads the values of the sample element (child elements matched in any case, absent ones
    // taking their defaults); no audio is loaded yet. The package is not owned. Values beyond
    // what a real instrument uses are limited (FREQ 0 to 20000 Hz, PITCH 1/16 to 16, GAIN 0 to
    // 16, START and CROSS not below 0); getCorrections() says what was changed.
    ZelvSampleDefinition (const juce::XmlElement& sampleElement, ZelvLibraryPackage* package);
    ~ZelvSampleDefinition();

    void acquire();
    void release();

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getFile() const noexcept { return file; }
    ZelvLibraryPackage* getPackage() const noexcept { return package; }
    double getFrequency() const noexcept { return frequency; }
    double getPitch() const noexcept { return pitch; }
    float getGain() const noexcept { return gain; }
    int getNote() const noexcept { return note; }
    int getLoopStart() const noexcept { return loopStart; }
    int getLoopEnd() const noexcept { return loopEnd; } // corrected once the data is loaded
    int getCrossFade() const noexcept { return crossFade; }
    int getFirstMark() const noexcept { return firstMark; }
    int getSecondMark() const noexcept { return secondMark; }
    bool getSearchMaximum() const noexcept { return searchMaximum; }

    const juce::StringArray& getCorrections() const noexcept { return corrections; }

    bool isLoaded() const noexcept { return loaded; }
    int getUseCount() const noexcept { return useCount; }
    int getLength() const noexcept { return length; } // samples kept in the buffer
    const juce::AudioBuffer<float>* getBuffer() const noexcept { return data != nullptr ? &data->buffer : nullptr; }
    // The data itself, for what is worked out from it and shared as it is (message thread).
    const ZelvSampleDataCache::Shared& getSharedData() const noexcept { return data; }
    double getFileSampleRate() const noexcept { return fileSampleRate; }
    int getFileBitDepth() const noexcept { return fileBitDepth; }

private:
    void loadData();
    // Reads the file into the data; false (the user told why, where it is a fault) when it
    // cannot be used.
    bool readData (ZelvSampleDataCache::Data& read);
    void useData (ZelvSampleDataCache::Shared shared);
    void unloadData();

    juce::String name, file;
    ZelvLibraryPackage* package;
    double frequency, pitch;
    float gain = 1.0f;
    int note, loopStart, loopEndAsRead, crossFade;
    int loopEnd = 0;
    bool loaded = false;
    int useCount = 0;
    int length = 0;
    ZelvSampleDataCache::Shared data;
    double fileSampleRate = 0.0;
    int fileBitDepth = 0;
    int firstMark, secondMark;
    bool searchMaximum;
    juce::StringArray corrections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvSampleDefinition)
};
