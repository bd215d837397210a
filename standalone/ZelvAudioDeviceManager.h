#pragma once

#include "params/ZelvParameterOwner.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <vector>

class ZelvContext;
class ZelvParameter;
class ZelvStringEnumParameter;
class ZelvDoubleParameter;
class ZelvBoolParameter;
class ZelvCommonParameterManager;

// The standalone program's audio and MIDI devices. The audio choices (driver, output device,
// channel pair, sample rate, buffer size) are the global settings' list parameters, which this
// manager owns: it fills them from what is open and applies what the user selects in them. It
// publishes the device's CPU load on "CPU" every 200 ms.
//
// Drivers come from the ZelvAudioDeviceTypes seam and MIDI inputs from the ZelvMidiInputs seam.
// The MIDI input functions below take the place of JUCE's own (which open inputs through JUCE
// directly): enabled inputs, their callbacks and their part of the saved state are kept here.
//
// One per program, a member of the plug-in holder; `instance` points at it while it lives.
// Message thread, except that MIDI callbacks run on the inputs' threads and a list parameter
// changed elsewhere is applied by the next timer tick.
class ZelvAudioDeviceManager : public juce::AudioDeviceManager,
                               public ZelvParameterOwner,
                               private juce::Timer
{
public:
    static inline ZelvAudioDeviceManager* instance = nullptr;

    static constexpr int cpuIntervalMilliseconds = 200;
    static constexpr const char* errorTitle = "AudioDevice Error";

    ZelvAudioDeviceManager();
    ~ZelvAudioDeviceManager() override;

    // Binds the device lists (global settings) and "CPU" (the context's preset registry), starts
    // the CPU timer and, when no MIDI input is enabled yet, enables them all.
    void initialise (ZelvContext& context);
    // Gives the parameters back (owners reset, timer stopped); call before their registries go.
    void releaseParameters();

    // Opens the devices from a saved state, as JUCE's initialise does; the state's MIDI inputs are
    // enabled through the MIDI seam. A state whose root is not exactly "DEVICESETUP" counts as none.
    // When no device of the driver opens, the default device of another driver is tried.
    juce::String initialise (int numInputChannelsNeeded, int numOutputChannelsNeeded, const juce::XmlElement* savedState,
                             bool selectDefaultDeviceOnFailure, const juce::String& preferredDefaultDeviceName = {},
                             const AudioDeviceSetup* preferredSetupOptions = nullptr);

    // The state to save: JUCE's explicitly chosen audio set-up with the enabled MIDI inputs (and
    // those enabled before that are unplugged now). Null when nothing was chosen.
    std::unique_ptr<juce::XmlElement> createStateXml() const;

    // Refills the five lists from what is open and selects the current values, without telling
    // the owner. With no device open, the first device of the list is tried once.
    void refreshDeviceLists();

    void parameterChanged (ZelvParameter* parameter) override;

    // How many "AudioDevice Error" notices this manager has shown.
    int getNumErrorsShown() const noexcept { return errorsShown; }

    // MIDI inputs.
    void enableNewMidiInputs (juce::Array<juce::MidiDeviceInfo> previousInputs);
    void setMidiInputEnabled (const juce::MidiDeviceInfo& input, bool enabled);
    void setMidiInputDeviceEnabled (const juce::String& identifier, bool enabled);
    bool isMidiInputDeviceEnabled (const juce::String& identifier) const;
    // An empty identifier listens to every enabled input.
    void addMidiInputDeviceCallback (const juce::String& identifier, juce::MidiInputCallback* callback);
    void removeMidiInputDeviceCallback (const juce::String& identifier, juce::MidiInputCallback* callback);

    // The device types come from the seam.
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    enum class ListRefresh { tryFirstDevice, asItIs };

    void refreshDeviceLists (ListRefresh refresh);
    void openAnotherDriver();
    void fillChannelList (juce::AudioIODevice& device, const AudioDeviceSetup& setup);
    void fillSampleRateList (juce::AudioIODevice& device);
    void fillBufferSizeList (juce::AudioIODevice& device);
    void applyChange (ZelvParameter* parameter);
    void switchDriver (const juce::String& typeName);
    juce::String applySetup (const AudioDeviceSetup& setup);
    juce::String selectedKey (const ZelvStringEnumParameter& list) const;
    void timerCallback() override;

    struct OpenMidiInput;
    void deliverMidi (const juce::String& identifier, juce::MidiInput* source, const juce::MidiMessage& message);

    juce::AudioSourcePlayer sourcePlayer;  // never given a source: silence
    ZelvCommonParameterManager* boundRegistry = nullptr;
    ZelvStringEnumParameter* driverList = nullptr;
    ZelvStringEnumParameter* deviceList = nullptr;
    ZelvStringEnumParameter* sampleRateList = nullptr;
    ZelvStringEnumParameter* bufferSizeList = nullptr;
    ZelvStringEnumParameter* channelList = nullptr;
    ZelvDoubleParameter* cpu = nullptr;
    ZelvBoolParameter* backgroundAllowed = nullptr;  // kept; its owner stays the settings manager
    int errorsShown = 0;

    // Lists changed off the message thread, applied by the timer.
    std::atomic<bool> pendingDriver { false }, pendingDevice { false }, pendingSampleRate { false },
        pendingBufferSize { false }, pendingChannel { false };

    std::vector<std::unique_ptr<OpenMidiInput>> openMidiInputs;
    juce::Array<juce::MidiDeviceInfo> savedMidiInputs;  // enabled in the saved state
    bool midiInputsChosen = false;

    struct MidiCallback
    {
        juce::String identifier;
        juce::MidiInputCallback* callback;
    };

    juce::Array<MidiCallback> midiCallbacks;
    juce::CriticalSection midiCallbackLock;

    JUCE_DECLARE_NON_COPYABLE (ZelvAudioDeviceManager)
};
