#pragma once

#include "engine/ZelvLibraryPackage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// Small instruments built in memory for the voice tests: ramp samples whose every value tells
// its index (to check positions, loops and cross-fades), looped sines (to check levels and
// pitch), packed with their definitions into a ZIP package held in memory.
namespace zelvtest
{
// Sample i of a ramp holds (i + 1) / 65536: exact in 32-bit floats, and never 0.
float rampValue (int index);
juce::AudioBuffer<float> rampAudio (int length);

// A sine of the given frequency, amplitude and length.
juce::AudioBuffer<float> sineAudio (double frequency, double sampleRate, int length, float amplitude = 0.5f);

// One sample of a fixture instrument; it is stored as a 32-bit float WAV file "<name>.wav".
struct FixtureSample
{
    juce::String name;
    juce::AudioBuffer<float> audio;
    double fileRate = 48000.0;
    int note = 69;
    double frequency = 440.0;
    double pitch = 1.0;
    float gain = 1.0f;
    int start = 0, end = 0, cross = 0;
};

// A sample holding a sine looped over whole periods: the loop [0, rate) of one second holds the
// frequency rounded to a whole number of Hz, which is what its FREQ says.
FixtureSample loopedSine (const juce::String& name, int note, double frequency, double fileRate = 48000.0,
                          float amplitude = 0.5f);

// A looped ramp sample (values as rampValue) with the given markers.
FixtureSample loopedRamp (const juce::String& name, int note, int length, int start, int end, int cross,
                          double fileRate = 48000.0);

struct FixtureInstrument
{
    juce::String entry; // e.g. "Test.CHT", "Drones.DRO", "Click.FX"
    juce::String name;
    int bb3 = 70;
    std::vector<FixtureSample> samples;
};

// An instrument of looped sines, one sample "N<note>" per note at its tempered frequency from
// A = 440 Hz.
FixtureInstrument sineChanter (const juce::String& entry, const juce::String& name, const std::vector<int>& notes,
                               int bb3 = 70, double fileRate = 48000.0);

// The definition document of an instrument.
juce::String instrumentDefinitionText (const FixtureInstrument& instrument);

// A memory package holding the definitions and samples of the instruments.
class FixturePackage
{
public:
    explicit FixturePackage (const std::vector<FixtureInstrument>& instruments);
    ~FixturePackage();

    ZelvLibraryPackage* get() const noexcept { return package.get(); }
    operator ZelvLibraryPackage*() const noexcept { return package.get(); }

private:
    juce::MemoryBlock bytes;
    std::unique_ptr<ZelvLibraryPackage> package;
};

// A NOTE element naming an instrument and sample, for the VOICE elements the tests read.
std::unique_ptr<juce::XmlElement> noteElement (const juce::String& instrument, const juce::String& sample,
                                               bool activeAtStart = false);

// A VOICE element of notes over the instrument's samples, every one active at start; a chanter's
// is mono, another voice's not.
juce::XmlElement voiceElement (const juce::String& instrument, const std::vector<juce::String>& samples, bool chanter,
                               int reference = 0);

// The frequency of a (roughly) periodic signal from its rising zero crossings, interpolated
// between samples; 0 with fewer than two crossings.
double zeroCrossingFrequency (const float* data, int count, double sampleRate);
double centsBetween (double frequency, double reference);
// The amplitude of the sine of that frequency in the signal (a single-bin Fourier sum).
double toneAmplitude (const float* data, int count, double sampleRate, double frequency);
double rms (const float* data, int count);
}
