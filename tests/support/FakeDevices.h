#pragma once

#include "platform/ZelvAudioDeviceTypes.h"
#include "platform/ZelvMidiInputs.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zelvtest
{
// What one fake audio output device offers and how it behaves.
struct FakeDeviceSpec
{
    explicit FakeDeviceSpec (juce::String deviceName) : name (std::move (deviceName)) {}

    juce::String name;
    juce::StringArray outputChannels { "Left", "Right" };
    juce::Array<double> sampleRates { 44100.0, 48000.0 };
    juce::Array<int> bufferSizes { 256, 512 };
    int defaultBufferSize = 512;
    juce::String openError;         // not empty: open fails with this text
    bool reportsNoRate = false;     // the current rate reads 0
    bool reportsNoBufferSize = false;  // the current buffer size reads 0
};

struct FakeTypeSpec
{
    juce::String name;
    std::vector<FakeDeviceSpec> devices;
};

// An output device without hardware: open records the request, start announces the device to
// its callback, and the test drives the callback with render().
class FakeAudioDevice final : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& typeName, FakeDeviceSpec spec);
    ~FakeAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return spec.outputChannels; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return spec.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec.bufferSizes; }
    int getDefaultBufferSize() override { return spec.defaultBufferSize; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return spec.openError; }

    int getCurrentBufferSizeSamples() override { return spec.reportsNoBufferSize ? 0 : bufferSize; }
    double getCurrentSampleRate() override { return spec.reportsNoRate ? 0.0 : rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Runs one device callback of this many samples; the buffer holds the active outputs.
    juce::AudioBuffer<float> render (int numSamples);

    // The last device of that name opened by any fake type, or null.
    static FakeAudioDevice* find (const juce::String& name);

private:
    FakeDeviceSpec spec;
    bool opened = false;
    double rate = 0.0;
    int bufferSize = 0;
    juce::BigInteger outputs;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class FakeAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType (FakeTypeSpec spec);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override { return forInput ? -1 : 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    FakeTypeSpec spec;
};

// The device types the device manager finds while this lives (the seam's double). A function
// instead of specs gives types of the test's own making (JUCE's JACK type alone, for instance).
class FakeAudioDeviceTypes final : public ZelvAudioDeviceTypes
{
public:
    explicit FakeAudioDeviceTypes (std::vector<FakeTypeSpec> types);
    explicit FakeAudioDeviceTypes (std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)> make);

    void createTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)> make;
    ZelvAudioDeviceTypes::ScopedOverride installed { *this };
};

// MIDI inputs held in memory while this lives (the seam's double); the test plugs and unplugs
// them and sends their messages.
class FakeMidiInputs final : public ZelvMidiInputs
{
public:
    explicit FakeMidiInputs (juce::Array<juce::MidiDeviceInfo> inputs = {});

    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override;
    std::unique_ptr<OpenInput> open (const juce::String& identifier, juce::MidiInputCallback& callback) override;

    void plug (const juce::MidiDeviceInfo& input);
    void unplug (const juce::String& identifier);
    bool isOpen (const juce::String& identifier) const;
    // Delivers the message from the input to whoever opened it, on the calling thread.
    void send (const juce::String& identifier, const juce::MidiMessage& message);

private:
    class Opened;

    mutable std::mutex mutex;
    juce::Array<juce::MidiDeviceInfo> available;
    std::multimap<juce::String, juce::MidiInputCallback*> opened;
    ZelvMidiInputs::ScopedOverride installed { *this };
};
}
