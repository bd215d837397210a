#pragma once

#include "standalone/ZelvAudioDeviceManager.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>
#include <optional>

class ZelvaneAudioProcessor;

// Ties the instrument's processor to the computer's audio and MIDI devices in the standalone
// program: it owns the processor, the device manager and the player that runs the processor from
// the device callback, restores the device set-up from the settings at start and stores it at the
// end ("audioSetup", "shouldMuteInput"; "filterState" on request).
//
// Built and destroyed on the message thread by the main window. The audio callbacks run on the
// device's thread; the mute flag is the only state they share with the message thread.
class StandalonePluginHolder : public juce::AudioIODeviceCallback,
                               private juce::Value::Listener
{
public:
    // The settings are not owned and may be null (nothing is then read or stored).
    explicit StandalonePluginHolder (juce::PropertySet* settings, const juce::String& preferredDefaultDeviceName = {},
                                     std::optional<juce::AudioDeviceManager::AudioDeviceSetup> preferredSetup = {});
    ~StandalonePluginHolder() override;

    void createPlugin();
    void deletePlugin();
    void startPlaying();
    void stopPlaying();

    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();
    void reloadAudioDeviceState();

    ZelvaneAudioProcessor* getProcessor() const noexcept { return processor.get(); }
    ZelvAudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::AudioProcessorPlayer& getPlayer() noexcept { return player; }
    juce::Value& getMuteInputValue() noexcept { return shouldMuteInput; }

    // juce::AudioIODeviceCallback, device thread; reached through the size enforcer.
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    // The callback registered with the device manager: it hands the holder blocks no longer than
    // the buffer size the device announced when it started, cutting longer ones into pieces. A
    // device that announces no size (0 or less) sets no limit.
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& callback) : inner (callback) {}

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels, int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;

    private:
        juce::AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
    };

private:
    void valueChanged (juce::Value& value) override;
    int numInputChannels() const;
    int numOutputChannels() const;

    juce::PropertySet* const settings;
    ZelvAudioDeviceManager deviceManager;  // declared first: it goes last, closing the device
    juce::AudioProcessorPlayer player;
    std::unique_ptr<ZelvaneAudioProcessor> processor;
    const juce::String preferredDefaultDeviceName;
    const std::optional<juce::AudioDeviceManager::AudioDeviceSetup> preferredSetup;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> emptyBuffer;
    CallbackMaxSizeEnforcer maxSizeEnforcer { *this };

    JUCE_DECLARE_NON_COPYABLE (StandalonePluginHolder)
};
