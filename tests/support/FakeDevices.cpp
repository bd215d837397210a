/*
 * Stands in for audio hardware and MIDI inputs with objects a test drives by hand.
 * FakeAudioDeviceTypes fills a list with device types, a type creates devices from its spec, and
 * each device enters itself in liveDevices so that a test can find it by name and pull audio
 * through its callback with render. No thread is started here: audio and MIDI callbacks run on the
 * thread that calls render or send. FakeMidiInputs keeps a table of open inputs, which each Opened
 * handle joins when made and leaves when destroyed.
 */
#include "FakeDevices.h"

namespace zelvtest
{
namespace
{
std::mutex registryLock;
std::vector<FakeAudioDevice*> liveDevices;
}

FakeAudioDevice::FakeAudioDevice (const juce::String& typeName, FakeDeviceSpec deviceSpec)
    : juce::AudioIODevice (deviceSpec.name, typeName), spec (std::move (deviceSpec))
{
    const std::lock_guard<std::mutex> lock (registryLock);
    liveDevices.push_back (this);
}

FakeAudioDevice::~FakeAudioDevice()
{
    // Closing comes before the lock is taken, so audioDeviceStopped runs without it and may itself
    // call find.
    close();
    const std::lock_guard<std::mutex> lock (registryLock);
    liveDevices.erase (std::remove (liveDevices.begin(), liveDevices.end(), this), liveDevices.end());
}

FakeAudioDevice* FakeAudioDevice::find (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (registryLock);

    // Newest first, so when two live devices share a name the one made last is returned.
    for (auto it = liveDevices.rbegin(); it != liveDevices.rend(); ++it)
        if ((*it)->getName() == name)
            return *it;

    return nullptr;
}

juce::String FakeAudioDevice::open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double sampleRate,
                                    int bufferSizeSamples)
{
    if (spec.openError.isNotEmpty())
        return spec.openError;

    opened = true;
    rate = sampleRate;
    bufferSize = bufferSizeSamples;
    outputs = outputChannels;
    // Requested channels the device lacks are dropped: asking for bits 0 to 3 of a two-channel
    // device gives beyond = 3 + 1 - 2 = 2, and bits 2 and 3 are cleared.
    const int beyond = outputs.getHighestBit() + 1 - spec.outputChannels.size();

    if (beyond > 0)
        outputs.setRange (spec.outputChannels.size(), beyond, false);
    return {};
}

void FakeAudioDevice::close()
{
    stop();
    opened = false;
}

void FakeAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;

    // The former callback is told to stop first, and the new one is stored only after its
    // audioDeviceAboutToStart has returned, so a render made from within that call does not reach
    // it.
    stop();
    newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
}

void FakeAudioDevice::stop()
{
    // callback is cleared before the notification, so a repeated or nested stop does not notify
    // twice.
    if (auto* c = std::exchange (callback, nullptr))
        c->audioDeviceStopped();
}

juce::AudioBuffer<float> FakeAudioDevice::render (int numSamples)
{
    // With no active output the buffer still has one channel, while the callback is told there are
    // none.
    juce::AudioBuffer<float> buffer (juce::jmax (1, outputs.countNumberOfSetBits()), numSamples);
    buffer.clear();

    if (callback != nullptr)
        callback->audioDeviceIOCallbackWithContext (nullptr, 0, buffer.getArrayOfWritePointers(),
                                                    outputs.countNumberOfSetBits(), numSamples, {});

    return buffer;
}

//==============================================================================
FakeAudioDeviceType::FakeAudioDeviceType (FakeTypeSpec typeSpec)
    : juce::AudioIODeviceType (typeSpec.name), spec (std::move (typeSpec))
{
}

juce::StringArray FakeAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    juce::StringArray names;

    if (! wantInputNames)
        for (const auto& d : spec.devices)
            names.add (d.name);

    return names;
}

int FakeAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return device == nullptr || asInput ? -1 : getDeviceNames (false).indexOf (device->getName());
}

juce::AudioIODevice* FakeAudioDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String&)
{
    for (const auto& d : spec.devices)
        if (d.name == outputDeviceName)
            return new FakeAudioDevice (spec.name, d);

    return nullptr;
}

//==============================================================================
FakeAudioDeviceTypes::FakeAudioDeviceTypes (std::vector<FakeTypeSpec> types)
    : make ([types] (juce::OwnedArray<juce::AudioIODeviceType>& list)
      {
          // The captured specs are a copy, so createTypes can run again and adds new type objects
          // each time.
          for (const auto& t : types)
              list.add (new FakeAudioDeviceType (t));
      })
{
}

FakeAudioDeviceTypes::FakeAudioDeviceTypes (std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)> maker)
    : make (std::move (maker))
{
}

void FakeAudioDeviceTypes::createTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    make (types);
}

//==============================================================================
class FakeMidiInputs::Opened final : public ZelvMidiInputs::OpenInput
{
public:
    Opened (FakeMidiInputs& o, juce::String id, juce::MidiInputCallback& c)
        : owner (o), identifier (std::move (id)), callback (c)
    {
        const std::lock_guard<std::mutex> lock (owner.mutex);
        owner.opened.insert ({ identifier, &callback });
    }

    ~Opened() override
    {
        const std::lock_guard<std::mutex> lock (owner.mutex);

        // Several handles may share an identifier, so the callback picks out the entry; one handle
        // removes just one entry.
        for (auto [it, end] = owner.opened.equal_range (identifier); it != end; ++it)
        {
            if (it->second == &callback)
            {
                owner.opened.erase (it);
                break;
            }
        }
    }

private:
    FakeMidiInputs& owner;
    const juce::String identifier;
    juce::MidiInputCallback& callback;
};

FakeMidiInputs::FakeMidiInputs (juce::Array<juce::MidiDeviceInfo> inputs) : available (std::move (inputs)) {}

juce::Array<juce::MidiDeviceInfo> FakeMidiInputs::getAvailableDevices()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return available;
}

std::unique_ptr<ZelvMidiInputs::OpenInput> FakeMidiInputs::open (const juce::String& identifier,
                                                                 juce::MidiInputCallback& callback)
{
    {
        // The lock ends with this block because the Opened constructor takes the same
        // non-recursive mutex.
        const std::lock_guard<std::mutex> lock (mutex);
        bool found = false;

        for (const auto& input : available)
            found = found || input.identifier == identifier;

        if (! found)
            return nullptr;
    }

    return std::make_unique<Opened> (*this, identifier, callback);
}

void FakeMidiInputs::plug (const juce::MidiDeviceInfo& input)
{
    const std::lock_guard<std::mutex> lock (mutex);
    available.add (input);
}

void FakeMidiInputs::unplug (const juce::String& identifier)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Counting down keeps the indices still to visit valid after a removal. Handles already open
    // are left alone, so isOpen and send still see them.
    for (int i = available.size(); --i >= 0;)
        if (available.getReference (i).identifier == identifier)
            available.remove (i);
}

bool FakeMidiInputs::isOpen (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return opened.count (identifier) > 0;
}

void FakeMidiInputs::send (const juce::String& identifier, const juce::MidiMessage& message)
{
    // Targets are collected under the lock and called after it is released, so a callback may open
    // or close inputs without deadlock.
    std::vector<juce::MidiInputCallback*> targets;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        for (auto [it, end] = opened.equal_range (identifier); it != end; ++it)
            targets.push_back (it->second);
    }

    for (auto* target : targets)
        target->handleIncomingMidiMessage (nullptr, message);
}
}
