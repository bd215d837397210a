/*
 * Runs the processor from the audio device and keeps the state of both in the settings. A device
 * callback enters the size enforcer, which cuts long blocks, then the holder, which swaps in
 * silent input when muted, then the player, which renders the processor; MIDI input goes straight
 * to the player. The constructor restores the device and the processor state before it connects
 * the processor to the player, and the destructor disconnects the processor before deleting it.
 */
#include "standalone/StandalonePluginHolder.h"

#include "engine/ZelvaneAudioProcessor.h"
#include "platform/ZelvNotices.h"

namespace
{
constexpr const char* audioSetupKey = "audioSetup";
constexpr const char* muteInputKey = "shouldMuteInput";
constexpr const char* filterStateKey = "filterState";
constexpr const char* noDeviceText = "No audio output device could be opened: Zelvane runs without sound.";
}

StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse, const juce::String& preferredName,
                                                std::optional<juce::AudioDeviceManager::AudioDeviceSetup> setup)
    : settings (settingsToUse), preferredDefaultDeviceName (preferredName), preferredSetup (std::move (setup))
{
    JUCE_ASSERT_MESSAGE_THREAD
    shouldMuteInput.addListener (this);
    // juce::Value calls its listeners later, from the message loop. Until then the callback goes
    // by muteInput, which itself starts as true, so input is muted at first even when the setting
    // reloaded below is false.
    shouldMuteInput = true;

    // Created first: the device manager needs the processor's context, and reloadAudioDeviceState
    // needs its output channel count.
    createPlugin();
    deviceManager.initialise (processor->getContext());

    // The processor has no audio input, so no input is opened and nothing can feed back.
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    reloadAudioDeviceState();
    // The player has no processor yet, so the state is restored while no audio callback runs the
    // processor.
    reloadPluginState();
    startPlaying();
    deviceManager.refreshDeviceLists();

    // Said once: a failed attempt to open a device has said it already.
    if (deviceManager.getCurrentAudioDevice() == nullptr && deviceManager.getNumErrorsShown() == 0)
        ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, ZelvAudioDeviceManager::errorTitle, noDeviceText);
}

// The processor state is not stored here; savePluginState must run before, or the settings keep
// the state stored last.
StandalonePluginHolder::~StandalonePluginHolder()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopPlaying();
    deviceManager.releaseParameters();
    deletePlugin();
    saveAudioDeviceState();
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
    shouldMuteInput.removeListener (this);
}

//==============================================================================
void StandalonePluginHolder::createPlugin()
{
    // Set only around the construction, so that the processor's constructor finds itself wrapped
    // as standalone.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    processor = std::make_unique<ZelvaneAudioProcessor>();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;

    processor->disableNonMainBuses();
    // Provisional values, in force until the player prepares the processor with the opened
    // device's own rate and block size.
    processor->setRateAndBufferSizeDetails (44100.0, 512);
}

void StandalonePluginHolder::deletePlugin()
{
    // The player keeps a plain pointer to the processor, so it must drop it before the deletion. A
    // repeated call does no harm, as it only sets null again.
    stopPlaying();
    processor.reset();
}

void StandalonePluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void StandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

int StandalonePluginHolder::numInputChannels() const
{
    return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
}

// Gives the channel count to open the device with: 2 for a stereo main bus or a missing processor,
// and 1 for a MIDI effect with no channels at all, which would otherwise ask for none.
int StandalonePluginHolder::numOutputChannels() const
{
    if (processor == nullptr)
        return 2;

    const int outputs = processor->getMainBusNumOutputChannels();
    return outputs == 0 && numInputChannels() == 0 && processor->isMidiEffect() ? 1 : outputs;
}

//==============================================================================
void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue (filterStateKey, data.toBase64Encoding());
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;

    // A missing key, undecodable text or an empty block leaves the processor as it is.
    if (data.fromBase64Encoding (settings->getValue (filterStateKey)) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    const auto state = deviceManager.createStateXml();
    // A null state is stored as an empty value, which getXmlValue reads back as null, so the next
    // start has no saved set-up to apply.
    settings->setValue (audioSetupKey, state.get());
    settings->setValue (muteInputKey, (bool) shouldMuteInput.getValue());
}

void StandalonePluginHolder::reloadAudioDeviceState()
{
    std::unique_ptr<juce::XmlElement> savedState;

    if (settings != nullptr)
    {
        savedState = settings->getXmlValue (audioSetupKey);
        shouldMuteInput = settings->getBoolValue (muteInputKey, true);
    }

    // Audio input stays closed: the processor has none.
    deviceManager.initialise (0, numOutputChannels(), savedState.get(), true, preferredDefaultDeviceName,
                              preferredSetup.has_value() ? &*preferredSetup : nullptr);
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    muteInput.store ((bool) value.getValue());
}

//==============================================================================
void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const int inputs = device->getActiveInputChannels().countNumberOfSetBits();
    const int size = juce::jmax (0, device->getCurrentBufferSizeSamples());

    // Allocated here, before blocks arrive, so the audio callback need not allocate.
    if (emptyBuffer.getNumChannels() != inputs || emptyBuffer.getNumSamples() != size)
        emptyBuffer.setSize (inputs, size);

    emptyBuffer.clear();
    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                               int numInputs, float* const* outputChannelData,
                                                               int numOutputs, int numSamples,
                                                               const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInput.load (std::memory_order_relaxed) && numInputs > 0)
    {
        // The silent buffer is as large as the device's announced block, which the enforcer keeps to.
        numInputs = juce::jmin (numInputs, emptyBuffer.getNumChannels());
        // When the device announced no size, the enforcer passes blocks whole while the silent
        // buffer holds 0 samples; the player then gets no input channels rather than the live
        // ones.
        inputChannelData = numSamples <= emptyBuffer.getNumSamples() ? emptyBuffer.getArrayOfReadPointers() : nullptr;

        if (inputChannelData == nullptr)
            numInputs = 0;
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputs, outputChannelData, numOutputs, numSamples,
                                             context);
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

//==============================================================================
void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The pointer tables are sized at the start so that cutting a block allocates nothing on the
    // device thread.
    maximumSize = device->getCurrentBufferSizeSamples();
    inputs.resize ((size_t) device->getActiveInputChannels().countNumberOfSetBits());
    outputs.resize ((size_t) device->getActiveOutputChannels().countNumberOfSetBits());
    inner.audioDeviceAboutToStart (device);
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputChannelData, int numInputs, float* const* outputChannelData, int numOutputs,
    int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    if (numSamples <= 0)
        return;

    // A maximum of 0 must be handled here, or the loop below would never advance.
    if (maximumSize <= 0 || numSamples <= maximumSize)
    {
        inner.audioDeviceIOCallbackWithContext (inputChannelData, numInputs, outputChannelData, numOutputs, numSamples,
                                                context);
        return;
    }

    // Channels beyond those the device announced have no pointer slot: they are left silent.
    const int ins = juce::jmin (numInputs, (int) inputs.size());
    const int outs = juce::jmin (numOutputs, (int) outputs.size());

    for (int ch = outs; ch < numOutputs; ++ch)
        if (outputChannelData[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[ch], numSamples);

    // With a maximum of 512, a block of 1200 samples is handed on as 512, 512 and 176. Null
    // channel pointers stay null, since an offset added to them would look like a real channel.
    for (int offset = 0; offset < numSamples; offset += maximumSize)
    {
        const int length = juce::jmin (maximumSize, numSamples - offset);

        for (int ch = 0; ch < ins; ++ch)
            inputs[(size_t) ch] = inputChannelData[ch] != nullptr ? inputChannelData[ch] + offset : nullptr;

        for (int ch = 0; ch < outs; ++ch)
            outputs[(size_t) ch] = outputChannelData[ch] != nullptr ? outputChannelData[ch] + offset : nullptr;

        inner.audioDeviceIOCallbackWithContext (inputs.data(), ins, outputs.data(), outs, length, context);
    }
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}
