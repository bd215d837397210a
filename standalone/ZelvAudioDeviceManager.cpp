/*
 * Keeps five list parameters and the open audio device in step, in both directions. Filling runs
 * from the device to the lists and selects silently; a user's choice comes back through
 * parameterChanged, turns into a changed device set-up and, if the device refuses it, into one
 * notice and a return to the earlier set-up. Choices made off the message thread only raise a
 * flag, which the timer turns into the same call. MIDI inputs follow a separate path: each open
 * input delivers on its own thread to the registered callbacks under one lock. Parameters must be
 * bound before the lists can be filled, and released before their registries go.
 */
#include "standalone/ZelvAudioDeviceManager.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "platform/ZelvAudioDeviceTypes.h"
#include "platform/ZelvAudioThread.h"
#include "platform/ZelvMidiInputs.h"
#include "platform/ZelvNotices.h"

#include <sstream>

namespace
{
// A rate as the general stream format writes a double (up to six significant digits).
juce::String rateText (double rate)
{
    // A stream is used so that whole rates carry no decimals: 44100.0 becomes "44100 Hz".
    std::ostringstream out;
    out << rate;
    return juce::String (out.str()) + " Hz";
}

// The rate must not be 0, as it divides here; fillBufferSizeList passes a stand-by rate for that
// case. For example 512 samples at 48000 Hz give 512 * 1000 / 48000 = 10.67, shown as "512 samples
// (10.7 ms)".
juce::String bufferSizeText (int samples, double rate)
{
    return juce::String (samples) + " samples (" + juce::String (samples * 1000.0 / rate, 1) + " ms)";
}

// Both name and identifier must match, so two devices of the same name count as different inputs,
// and so does one device whose name has changed.
bool containsInput (const juce::Array<juce::MidiDeviceInfo>& inputs, const juce::MidiDeviceInfo& input)
{
    for (const auto& i : inputs)
        if (i.name == input.name && i.identifier == input.identifier)
            return true;

    return false;
}
}

// One enabled MIDI input: its messages reach the manager with the input's identifier.
struct ZelvAudioDeviceManager::OpenMidiInput final : public juce::MidiInputCallback
{
    // The info is copied, so the identifier and name stay usable for delivery and for the saved
    // state after the device is unplugged.
    OpenMidiInput (ZelvAudioDeviceManager& m, juce::MidiDeviceInfo i) : manager (m), info (std::move (i)) {}

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
    {
        manager.deliverMidi (info.identifier, source, message);
    }

    ZelvAudioDeviceManager& manager;
    const juce::MidiDeviceInfo info;
    std::unique_ptr<ZelvMidiInputs::OpenInput> input;  // closed first, as it calls back
};

ZelvAudioDeviceManager::ZelvAudioDeviceManager()
{
    // The newest manager takes the pointer; the destructor clears it only if it still points at
    // the one being destroyed.
    instance = this;
}

ZelvAudioDeviceManager::~ZelvAudioDeviceManager()
{
    // The parameters and the source player go first: sourcePlayer is a member here and dies before
    // the JUCE base class, which would otherwise still hold a pointer to it as a callback.
    releaseParameters();
    removeAudioCallback (&sourcePlayer);

    // Inputs close before the callbacks they deliver to.
    openMidiInputs.clear();

    if (instance == this)
        instance = nullptr;
}

void ZelvAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    ZelvAudioDeviceTypes::get().createTypes (types);
}

//==============================================================================
void ZelvAudioDeviceManager::initialise (ZelvContext& context)
{
    // Needs the global settings and the preset registry to exist. Becoming the owner of a list is
    // what makes a choice in it arrive at parameterChanged, so the lists work only from here until
    // releaseParameters.
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace ZelvIds;
    auto& global = *context.globalSettings;
    boundRegistry = &global;

    const auto bind = [this, &global] (const char* id)
    {
        auto* list = global.getStringEnumParameter (id);
        jassert (list != nullptr);
        list->setOwner (this);
        return list;
    };

    driverList = bind (AUDIO_DRIVER_LIST);
    deviceList = bind (AUDIO_DEVICE_LIST);
    channelList = bind (AUDIO_CHANNEL_LIST);
    sampleRateList = bind (SAMPLE_RATE_LIST);
    bufferSizeList = bind (BUFFER_SIZE_LIST);
    backgroundAllowed = global.getBoolParameter (BACKGROUND_ALLOWED);

    cpu = context.getParameterRegistry()->getDoubleParameter (CPU);
    jassert (cpu != nullptr);
    cpu->setOwner (this);

    startTimer (cpuIntervalMilliseconds);

    const auto available = ZelvMidiInputs::get().getAvailableDevices();
    // The same inputs are passed as the previous ones, so none of them counts as new: if one is
    // already enabled nothing changes, and if none is, they are all enabled.
    enableNewMidiInputs (available);
}

// Can run more than once, as the destructor calls it again after an explicit call: the pointers
// are null by then and the loop skips them. Null lists also make refreshDeviceLists and
// applyChange return at once.
void ZelvAudioDeviceManager::releaseParameters()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();

    // A parameter that has been given another owner since initialise keeps that owner.
    for (ZelvParameter* p : std::initializer_list<ZelvParameter*> { driverList, deviceList, channelList, sampleRateList,
                                                                    bufferSizeList, cpu })
        if (p != nullptr && p->getOwner() == this)
            p->setOwner (nullptr);

    driverList = deviceList = channelList = sampleRateList = bufferSizeList = nullptr;
    cpu = nullptr;
    backgroundAllowed = nullptr;
    boundRegistry = nullptr;
}

//==============================================================================
juce::String ZelvAudioDeviceManager::initialise (int numInputChannelsNeeded, int numOutputChannelsNeeded,
                                                 const juce::XmlElement* savedState, bool selectDefaultDeviceOnFailure,
                                                 const juce::String& preferredDefaultDeviceName,
                                                 const AudioDeviceSetup* preferredSetupOptions)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // JUCE matches tag names without regard to case; only our own root counts.
    if (savedState != nullptr && savedState->getTagName() != "DEVICESETUP")
        savedState = nullptr;

    // The audio part goes to JUCE; the MIDI inputs are opened here. A state holding only MIDI
    // inputs (no audio device was ever chosen) opens the default device.
    std::unique_ptr<juce::XmlElement> audioPart;

    if (savedState != nullptr)
    {
        // A copy is cut down because the caller's state is const and its MIDI inputs are still
        // read further down.
        audioPart = std::make_unique<juce::XmlElement> (*savedState);
        audioPart->deleteAllChildElementsWithTagName ("MIDIINPUT");

        // Without a device type there is no audio choice to restore, so JUCE gets a null state and
        // takes its default path instead of reading an incomplete one.
        if (! audioPart->hasAttribute ("deviceType"))
            audioPart.reset();
    }

    // This error is the one returned at the end, even when a device of another driver opens in the
    // next step.
    const auto error = juce::AudioDeviceManager::initialise (numInputChannelsNeeded, numOutputChannelsNeeded,
                                                             audioPart.get(), selectDefaultDeviceOnFailure,
                                                             preferredDefaultDeviceName, preferredSetupOptions);

    if (getCurrentAudioDevice() == nullptr)
        openAnotherDriver();

    // A saved state replaces the MIDI inputs that are open; without one they stay untouched. The
    // full saved list is kept, including inputs that are not plugged in, so that createStateXml
    // can write those back.
    if (savedState != nullptr)
    {
        savedMidiInputs.clear();

        for (auto* input : savedState->getChildWithTagNameIterator ("MIDIINPUT"))
            savedMidiInputs.add ({ input->getStringAttribute ("name"), input->getStringAttribute ("identifier") });

        openMidiInputs.clear();

        // Inputs are matched by identifier alone here, so a saved input whose name has changed is
        // still opened.
        for (const auto& input : ZelvMidiInputs::get().getAvailableDevices())
            for (const auto& saved : savedMidiInputs)
                if (saved.identifier == input.identifier)
                    setMidiInputDeviceEnabled (input.identifier, true);

        // Set even when the state lists no MIDI input, so that having none is itself saved as a
        // choice.
        midiInputsChosen = true;
    }

    return error;
}

void ZelvAudioDeviceManager::openAnotherDriver()
{
    // When the driver's devices are held by another (a sound card taken by a JACK server), the
    // default device of another driver plays instead; none chosen, so the next start tries again.
    const auto original = getCurrentAudioDeviceType();

    // The current driver has just failed and is skipped, as are drivers that list no output
    // device. The false argument keeps JUCE from treating the switch as the user's choice, so it
    // does not enter the saved state.
    for (auto* type : getAvailableDeviceTypes())
    {
        if (type->getTypeName() == original || type->getDeviceNames (false).isEmpty())
            continue;

        setCurrentAudioDeviceType (type->getTypeName(), false);

        if (getCurrentAudioDevice() != nullptr)
            return;
    }

    // No other driver opened a device either, so the original one is selected again and the driver
    // list shows it.
    setCurrentAudioDeviceType (original, false);
}

std::unique_ptr<juce::XmlElement> ZelvAudioDeviceManager::createStateXml() const
{
    // JUCE returns null until an audio set-up has been explicitly chosen. In that case a state
    // with MIDI inputs alone is built, which initialise recognises by its missing device type.
    auto state = juce::AudioDeviceManager::createStateXml();

    if (state == nullptr)
    {
        if (! midiInputsChosen)
            return nullptr;

        state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    }

    // JUCE may add entries for inputs it opened itself; they are replaced by the ones kept here,
    // so that no input is listed twice.
    state->deleteAllChildElementsWithTagName ("MIDIINPUT");
    juce::Array<juce::MidiDeviceInfo> written;

    for (const auto& open : openMidiInputs)
        written.add (open->info);

    // Inputs enabled before and unplugged now stay enabled for when they come back.
    const auto available = ZelvMidiInputs::get().getAvailableDevices();

    // For example, with A and B saved, B unplugged, and A and C open, the entries are A, C and
    // then B. A saved input that is plugged in but not open is left out.
    for (const auto& saved : savedMidiInputs)
        if (! containsInput (available, saved) && ! containsInput (written, saved))
            written.add (saved);

    for (const auto& input : written)
    {
        auto* child = state->createNewChildElement ("MIDIINPUT");
        child->setAttribute ("name", input.name);
        child->setAttribute ("identifier", input.identifier);
    }

    return state;
}

//==============================================================================
void ZelvAudioDeviceManager::refreshDeviceLists()
{
    refreshDeviceLists (ListRefresh::tryFirstDevice);
}

void ZelvAudioDeviceManager::refreshDeviceLists (ListRefresh refresh)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (driverList == nullptr)
        return;

    // All five are emptied before anything else, because the early returns below would otherwise
    // leave the rates, sizes or channels of an earlier device on show.
    for (auto* list : { driverList, deviceList, bufferSizeList, sampleRateList, channelList })
        list->clearItems();

    // Driver and device items are numbered from 1 in list order, and -1 stands for no selection.
    // The number is only a position, so selectedType - 1 leads back to the type, and selectedKey
    // finds the name.
    const auto& types = getAvailableDeviceTypes();  // scans them the first time
    const auto currentType = getCurrentAudioDeviceType();
    int selectedType = -1;

    for (int i = 0; i < types.size(); ++i)
    {
        driverList->addItem (i + 1, types[i]->getTypeName());

        if (types[i]->getTypeName() == currentType)
            selectedType = i + 1;
    }

    driverList->notifyItemsChanged();
    driverList->setSelectedValue (selectedType, true);

    if (selectedType < 0)
        return;

    auto* device = getCurrentAudioDevice();
    const auto names = types[selectedType - 1]->getDeviceNames (false);
    int selectedDevice = -1;

    for (int i = 0; i < names.size(); ++i)
    {
        deviceList->addItem (i + 1, names[i]);

        if (device != nullptr && names[i] == device->getName())
            selectedDevice = i + 1;
    }

    deviceList->notifyItemsChanged();

    if (device == nullptr)
    {
        // The first device is tried, which applies it and refills the lists when it opens. After a
        // failure the lists stay as they are, so that one choice gives one attempt and one notice.
        if (refresh == ListRefresh::tryFirstDevice)
            deviceList->setSelectedValue (1, false);

        return;
    }

    // Selected silently, since the device is already open: telling the owner would apply the
    // set-up again and refill the lists from within their own refill.
    deviceList->setSelectedValue (selectedDevice, true);
    const auto setup = getAudioDeviceSetup();
    fillChannelList (*device, setup);
    fillSampleRateList (*device);
    fillBufferSizeList (*device);
}

// An item's value is the number, from 1, of the pair's first channel. With four outputs the items
// are 1 and 3; if bits 2 and 3 are active, item 3 checks exactly those and is selected. When
// several pairs are active the last one is shown.
void ZelvAudioDeviceManager::fillChannelList (juce::AudioIODevice& device, const AudioDeviceSetup& setup)
{
    const auto names = device.getOutputChannelNames();
    int selected = -1;

    for (int i = 1; i <= names.size(); i += 2)
    {
        channelList->addItem (i, names[i - 1] + " & " + names[i]);

        if (setup.outputChannels[i - 1] || setup.outputChannels[i])
            selected = i;
    }

    channelList->notifyItemsChanged();
    channelList->setSelectedValue (selected, true);
}

void ZelvAudioDeviceManager::fillSampleRateList (juce::AudioIODevice& device)
{
    // The value is the rate itself as a whole number, which applyChange casts back to a double, so
    // no lookup is needed.
    for (const auto rate : device.getAvailableSampleRates())
        sampleRateList->addItem ((int) rate, rateText (rate));

    sampleRateList->notifyItemsChanged();
    sampleRateList->setSelectedValue ((int) device.getCurrentSampleRate(), true);
}

void ZelvAudioDeviceManager::fillBufferSizeList (juce::AudioIODevice& device)
{
    const auto current = device.getCurrentSampleRate();
    // A device that reports no rate yet would make the milliseconds divide by zero; 48000 stands
    // in for the labels only.
    const double rate = current == 0.0 ? 48000.0 : current;

    for (const auto size : device.getAvailableBufferSizes())
        bufferSizeList->addItem (size, bufferSizeText (size, rate));

    bufferSizeList->notifyItemsChanged();
    bufferSizeList->setSelectedValue (device.getCurrentBufferSizeSamples(), true);
}

//==============================================================================
void ZelvAudioDeviceManager::parameterChanged (ZelvParameter* parameter)
{
    // CPU has this manager as its owner too, but it matches no list here or in applyChange, so its
    // changes have no effect on the devices.
    if (ZelvAudioThread::isMessageThread())
    {
        applyChange (parameter);
        return;
    }

    // Devices are opened on the message thread: the running timer applies the change.
    const std::pair<ZelvParameter*, std::atomic<bool>*> pending[] {
        { driverList, &pendingDriver }, { deviceList, &pendingDevice }, { sampleRateList, &pendingSampleRate },
        { bufferSizeList, &pendingBufferSize }, { channelList, &pendingChannel } };

    for (const auto& [list, flag] : pending)
        if (parameter == list)
            flag->store (true);
}

void ZelvAudioDeviceManager::applyChange (ZelvParameter* parameter)
{
    if (parameter == nullptr || driverList == nullptr)
        return;

    // Taken before anything changes, as it is both the base for the new set-up and the state to
    // return to. Each branch alters one field, so the other choices carry over.
    const auto previous = getAudioDeviceSetup();
    auto setup = previous;
    juce::String error;

    if (parameter == driverList)
    {
        switchDriver (selectedKey (*driverList));
        refreshDeviceLists();
    }
    else if (parameter == deviceList)
    {
        setup.outputDeviceName = selectedKey (*deviceList);
        error = applySetup (setup);

        if (error.isEmpty())
            refreshDeviceLists();
    }
    else if (parameter == bufferSizeList)
    {
        setup.bufferSize = bufferSizeList->getSelectedValue();
        error = applySetup (setup);
    }
    else if (parameter == sampleRateList)
    {
        // The lists are refilled because the buffer labels show milliseconds, which depend on the
        // rate.
        setup.sampleRate = (double) sampleRateList->getSelectedValue();
        error = applySetup (setup);
        refreshDeviceLists();
    }
    else if (parameter == channelList)
    {
        // The inverse of fillChannelList: value 3 sets bits 3 and 2, the third and fourth outputs.
        // A value of -1 gives -1 and -2, which the check drops, so no output is set.
        const int first = channelList->getSelectedValue();
        setup.outputChannels.clear();

        for (const int bit : { first, first - 1 })
            if (bit >= 0)
                setup.outputChannels.setBit (bit);

        // JUCE ignores outputChannels while this flag is set and uses the device's default
        // channels.
        setup.useDefaultOutputChannels = false;
        error = applySetup (setup);
    }

    if (error.isEmpty())
        return;

    // One notice, then back to what was open; the lists show it without another attempt.
    ++errorsShown;
    // The refill uses asItIs because tryFirstDevice would select a device when none is open, which
    // leads back into applyChange and could fail and notify again without end.
    ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, errorTitle, error);
    applySetup (previous);
    refreshDeviceLists (ListRefresh::asItIs);
}

void ZelvAudioDeviceManager::switchDriver (const juce::String& typeName)
{
    // JUCE pauses 1.5 s after closing an open device before it switches type (a remedy for some
    // Windows drivers); closing it first spares the program that frozen moment.
    if (typeName != getCurrentAudioDeviceType())
        for (auto* type : getAvailableDeviceTypes())
            if (type->getTypeName() == typeName)
                closeAudioDevice();

    // True marks this as an explicit choice, unlike the switches in openAnotherDriver, so it
    // becomes part of the saved state.
    setCurrentAudioDeviceType (typeName, true);
}

juce::String ZelvAudioDeviceManager::applySetup (const AudioDeviceSetup& setup)
{
    // The player is detached while the device is changed and attached again whether or not that
    // succeeded, so a failed attempt does not leave it unregistered.
    removeAudioCallback (&sourcePlayer);
    auto error = setAudioDeviceSetup (setup, true);
    addAudioCallback (&sourcePlayer);
    return error;
}

juce::String ZelvAudioDeviceManager::selectedKey (const ZelvStringEnumParameter& list) const
{
    return list.getItemLabelKey (list.indexOfValue (list.getSelectedValue()));
}

void ZelvAudioDeviceManager::timerCallback()
{
    const std::pair<ZelvParameter*, std::atomic<bool>*> pending[] {
        { driverList, &pendingDriver }, { deviceList, &pendingDevice }, { sampleRateList, &pendingSampleRate },
        { bufferSizeList, &pendingBufferSize }, { channelList, &pendingChannel } };

    // The flag is cleared before the change is applied, so a choice made meanwhile raises it again
    // and is handled by the next tick. The driver comes first, as the other lists depend on it.
    for (const auto& [list, flag] : pending)
        if (flag->exchange (false))
            applyChange (list);

    if (cpu == nullptr)
        return;

    // The load is rounded to the nearest step of the parameter. With a minimum of 0 and a step of
    // 0.5, a load of 37.4 gives (int) (74.8 + 0.5) = 75 steps, published as 37.5.
    const double load = juce::jlimit (0.0, 1.0, getCpuUsage()) * 100.0;
    const double step = cpu->getStep(), minimum = cpu->getMinimum();
    cpu->setDoubleValue ((int) ((load - minimum) / step + 0.5) * step + minimum, true, true);
}

//==============================================================================
void ZelvAudioDeviceManager::enableNewMidiInputs (juce::Array<juce::MidiDeviceInfo> previousInputs)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto available = ZelvMidiInputs::get().getAvailableDevices();
    // Worked out before the second loop, so that enabling the first input does not stop the rest.
    // If A was there before and is enabled, and B has been plugged in, only B is opened; if
    // nothing is enabled, both are.
    bool anyEnabled = false;

    for (const auto& input : available)
        anyEnabled = anyEnabled || isMidiInputDeviceEnabled (input.identifier);

    for (const auto& input : available)
        if (! anyEnabled || ! containsInput (previousInputs, input))
            setMidiInputDeviceEnabled (input.identifier, true);
}

void ZelvAudioDeviceManager::setMidiInputEnabled (const juce::MidiDeviceInfo& input, bool enabled)
{
    setMidiInputDeviceEnabled (input.identifier, enabled);
}

void ZelvAudioDeviceManager::setMidiInputDeviceEnabled (const juce::String& identifier, bool enabled)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (enabled == isMidiInputDeviceEnabled (identifier))
        return;

    // Reached only by a real change, so asking for the state an input already has does not count
    // as a choice to be saved.
    midiInputsChosen = true;

    if (! enabled)
    {
        for (auto it = openMidiInputs.begin(); it != openMidiInputs.end(); ++it)
        {
            if ((*it)->info.identifier == identifier)
            {
                // Erasing destroys the OpenMidiInput, whose last member, the open input, goes
                // first, while the identifier it delivers with still exists.
                openMidiInputs.erase (it);
                break;
            }
        }

        // A disabled input is no longer remembered as enabled when unplugged.
        for (int i = savedMidiInputs.size(); --i >= 0;)
            if (savedMidiInputs.getReference (i).identifier == identifier)
                savedMidiInputs.remove (i);

        return;
    }

    for (const auto& input : ZelvMidiInputs::get().getAvailableDevices())
    {
        if (input.identifier != identifier)
            continue;

        // The callback object must exist before the input opens, as messages may arrive at once.
        // It lives on the heap, so its address stays the same when the vector grows. If opening
        // fails it is dropped, and the input counts as disabled.
        auto open = std::make_unique<OpenMidiInput> (*this, input);
        open->input = ZelvMidiInputs::get().open (identifier, *open);

        if (open->input != nullptr)
            openMidiInputs.push_back (std::move (open));

        return;
    }
}

bool ZelvAudioDeviceManager::isMidiInputDeviceEnabled (const juce::String& identifier) const
{
    for (const auto& open : openMidiInputs)
        if (open->info.identifier == identifier)
            return true;

    return false;
}

void ZelvAudioDeviceManager::addMidiInputDeviceCallback (const juce::String& identifier,
                                                         juce::MidiInputCallback* callback)
{
    if (callback == nullptr)
        return;

    // Duplicates are not filtered: a callback added twice, or both for one identifier and for all
    // inputs, receives a message twice. Removal takes out all entries with the same callback and
    // identifier.
    const juce::ScopedLock lock (midiCallbackLock);
    midiCallbacks.add ({ identifier, callback });
}

void ZelvAudioDeviceManager::removeMidiInputDeviceCallback (const juce::String& identifier,
                                                            juce::MidiInputCallback* callback)
{
    // Waits for a delivery in progress on an input's thread, so once this returns the removed
    // entry is no longer called and its callback can be destroyed.
    const juce::ScopedLock lock (midiCallbackLock);

    for (int i = midiCallbacks.size(); --i >= 0;)
        if (midiCallbacks.getReference (i).callback == callback && midiCallbacks.getReference (i).identifier == identifier)
            midiCallbacks.remove (i);
}

void ZelvAudioDeviceManager::deliverMidi (const juce::String& identifier, juce::MidiInput* source,
                                          const juce::MidiMessage& message)
{
    if (message.isActiveSense())
        return;

    // Held while the callbacks run, so a slow callback delays the other inputs as well as adding
    // and removing.
    const juce::ScopedLock lock (midiCallbackLock);

    for (const auto& c : midiCallbacks)
        if (c.identifier.isEmpty() || c.identifier == identifier)
            c.callback->handleIncomingMidiMessage (source, message);
}
