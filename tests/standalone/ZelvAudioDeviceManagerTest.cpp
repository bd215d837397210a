// The device manager's lists and choices, from fake drivers and devices without a sound card.
#include "standalone/ZelvAudioDeviceManager.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvStringEnumParameter.h"

#include "FakeDevices.h"
#include "MessagePump.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using zelvtest::FakeAudioDevice;
using DeviceSetup = juce::AudioDeviceManager::AudioDeviceSetup;

// A device that shows up in the lists but fails to open with this text, which the tests look for
// in the notice.
zelvtest::FakeDeviceSpec busyDevice()
{
    zelvtest::FakeDeviceSpec busy ("Busy");
    busy.openError = "the device is busy";
    return busy;
}

// Out B offers values that Out A lacks, such as 96000 Hz, 128 samples and a third channel, so a
// choice made on it cannot be confused with a default. Its odd channel count also leaves a pair
// with one half empty.
std::vector<zelvtest::FakeTypeSpec> twoDrivers()
{
    zelvtest::FakeDeviceSpec b ("Out B");
    b.outputChannels = { "One", "Two", "Three" };
    b.sampleRates = { 44100.0, 48000.0, 96000.0 };
    b.bufferSizes = { 128, 256, 512 };
    return { { "Alpha", { zelvtest::FakeDeviceSpec ("Out A"), b, busyDevice() } },
             { "Beta", { zelvtest::FakeDeviceSpec ("Out C") } } };
}

// The value is what selecting an item takes and what the list reports as selected; it is not the
// item's index, as the rate 44100 shows.
struct Item
{
    int value;
    juce::String text;
};

std::vector<Item> itemsOf (const ZelvStringEnumParameter& list)
{
    std::vector<Item> items;

    for (int i = 0; i < list.getNumItems(); ++i)
        items.push_back ({ list.getItemValue (i), list.getItemLabelKey (i) });

    return items;
}

// Compares the whole list in order. The size is asserted because the loop indexes both vectors,
// but a failed assertion leaves only this helper, and the calling test goes on. Pass -1 for a list
// with nothing selected.
void expectItems (const ZelvStringEnumParameter& list, const std::vector<Item>& expected, int selected)
{
    const auto items = itemsOf (list);
    ASSERT_EQ (items.size(), expected.size()) << list.getId();

    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].value, expected[i].value) << list.getId() << " item " << i;
        EXPECT_EQ (items[i].text, expected[i].text) << list.getId() << " item " << i;
    }

    EXPECT_EQ (list.getSelectedValue(), selected) << list.getId();
}

// The parameters belong to the context and the manager only binds to them, which is why a test can
// replace the manager and still read the same lists. Derived fixtures pass other drivers to the
// constructor.
class ZelvAudioDeviceManagerTest : public zelvtest::TempFoldersTest
{
protected:
    explicit ZelvAudioDeviceManagerTest (std::vector<zelvtest::FakeTypeSpec> types = twoDrivers())
        : fakeTypes (std::move (types)), context (ZelvContext::createForTest ({}))
    {
    }

    // The manager gives the parameters back while it and the context both still exist; the members
    // are destroyed after this body.
    ~ZelvAudioDeviceManagerTest() override
    {
        if (manager != nullptr)
            manager->releaseParameters();
    }

    // A manager bound to the context and opened from the state (the default device without one).
    ZelvAudioDeviceManager& start (const juce::XmlElement* state = nullptr)
    {
        // The old manager has to let go of the shared parameters before the next one binds to
        // them.
        if (manager != nullptr)
            manager->releaseParameters();

        // Destroyed before the new one is made: assigning directly would keep two managers alive
        // at once, and they share one static instance pointer.
        manager.reset();
        manager = std::make_unique<ZelvAudioDeviceManager>();
        // Binding to the context comes before the device is opened. The second call asks for no
        // inputs and two outputs, and its last argument allows a default device if the saved one
        // fails.
        manager->initialise (*context);
        manager->initialise (0, 2, state, true);
        // Fills the lists before returning, so tests can check them without pumping messages.
        manager->refreshDeviceLists();
        return *manager;
    }

    // Dereferences the result, so the id must be one the global settings know.
    ZelvStringEnumParameter& list (const char* id) { return *context->globalSettings->getStringEnumParameter (id); }
    ZelvStringEnumParameter& driverList() { return list ("AUDIO_DRIVER_LIST"); }
    ZelvStringEnumParameter& devices() { return list ("AUDIO_DEVICE_LIST"); }
    ZelvStringEnumParameter& channels() { return list ("AUDIO_CHANNEL_LIST"); }
    ZelvStringEnumParameter& rates() { return list ("SAMPLE_RATE_LIST"); }
    ZelvStringEnumParameter& sizes() { return list ("BUFFER_SIZE_LIST"); }

    juce::String openDevice() const
    {
        auto* device = manager->getCurrentAudioDevice();
        return device != nullptr ? device->getName() : juce::String ("<none>");
    }

    // Declared first and therefore destroyed last, so the fake drivers are still there when the
    // manager closes its device.
    zelvtest::FakeAudioDeviceTypes fakeTypes;
    zelvtest::FakeMidiInputs midiInputs;
    std::unique_ptr<ZelvContext> context;
    // Made after the context, whose empty test library is told of before: these are the devices' notices.
    zelvtest::RecordingNotices notices;
    // Declared last so that it is destroyed first, before the context and the fakes it works with.
    std::unique_ptr<ZelvAudioDeviceManager> manager;
};

TEST_F (ZelvAudioDeviceManagerTest, ListsWhatIsOpenAndSelectsItSilently)
{
    auto& m = start();
    ASSERT_EQ (openDevice(), "Out A");
    auto* device = m.getCurrentAudioDevice();
    const auto rate = device->getCurrentSampleRate();
    // The rate is taken from the device, as the test does not fix which one is opened. At 48000
    // Hz, 256 samples give 5.3 ms and 512 give 10.7 ms.
    const auto latency = [rate] (int n) { return juce::String (n * 1000.0 / rate, 1); };

    // Drivers and devices are numbered from 1, a channel pair has the number of its first channel,
    // and rates and sizes stand for themselves. Busy is listed too, as a device need not open to
    // be offered.
    expectItems (driverList(), { { 1, "Alpha" }, { 2, "Beta" } }, 1);
    expectItems (devices(), { { 1, "Out A" }, { 2, "Out B" }, { 3, "Busy" } }, 1);
    expectItems (channels(), { { 1, "Left & Right" } }, 1);
    expectItems (rates(), { { 44100, "44100 Hz" }, { 48000, "48000 Hz" } }, (int) rate);
    expectItems (sizes(), { { 256, "256 samples (" + latency (256) + " ms)" }, { 512, "512 samples (" + latency (512) + " ms)" } },
                 device->getCurrentBufferSizeSamples());
    EXPECT_EQ (ZelvAudioDeviceManager::instance, &m);
    EXPECT_TRUE (notices.notices().empty());
}

TEST_F (ZelvAudioDeviceManagerTest, ChoicesApplyRefillOnlyWhereTheyChangeTheListsAndAreRemembered)
{
    start();

    // Each choice as the preferences page makes it, and what is open afterwards.
    struct Step
    {
        const char* id;
        int value;
        // Called straight after the selection with no messages pumped, so a choice made on the
        // message thread must have taken effect by then.
        std::function<void (const DeviceSetup&)> check;
        // Whether the choice changes the items' version of the device list, which the loop uses as
        // the sign of a refill.
        bool refillsLists;
    };

    // The order matters: 96000 Hz, 128 samples and channel 3 exist on Out B only, so the device
    // has to be chosen first. A new rate refills the lists because the latency labels depend on
    // it.
    const Step steps[] {
        { "AUDIO_DEVICE_LIST", 2, [this] (const DeviceSetup& s)
          {
              EXPECT_EQ (s.outputDeviceName, "Out B");
              // Three outputs: two pairs, the second one channel and nothing.
              expectItems (channels(), { { 1, "One & Two" }, { 3, "Three & " } }, 1);
          }, true },
        { "AUDIO_CHANNEL_LIST", 3, [this] (const DeviceSetup& s)
          {
              // The text is binary with the first channel on the right, so "100" is the third
              // output alone; its pair has no fourth channel to switch on.
              EXPECT_EQ (manager->getCurrentAudioDevice()->getActiveOutputChannels().toString (2), "100");
              // If the default channels stayed in use, JUCE would ignore the chosen ones.
              EXPECT_FALSE (s.useDefaultOutputChannels);
          }, false },
        { "SAMPLE_RATE_LIST", 96000, [this] (const DeviceSetup&)
          {
              EXPECT_EQ (manager->getCurrentAudioDevice()->getCurrentSampleRate(), 96000.0);
              // 128 samples at 96000 Hz last 1.33 ms, so this label shows that the list was
              // rebuilt with the new rate.
              EXPECT_EQ (sizes().getItemLabelKey (0), "128 samples (1.3 ms)");
          }, true },
        { "BUFFER_SIZE_LIST", 128, [this] (const DeviceSetup&)
          {
              EXPECT_EQ (manager->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);
          }, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.id);
        // Taken again for each step, so one step's refill is not credited to the next.
        const int versionBefore = devices().getItemsVersion();
        list (step.id).setSelectedValue (step.value, false);
        step.check (manager->getAudioDeviceSetup());
        EXPECT_EQ (list (step.id).getSelectedValue(), step.value);
        EXPECT_EQ (devices().getItemsVersion() != versionBefore, step.refillsLists);
    }

    // A new start from the saved state opens the same set-up and lists it.
    const auto state = manager->createStateXml();
    ASSERT_NE (state, nullptr);
    // The state is a separate XML tree and outlives the manager that made it, which start()
    // destroys.
    start (state.get());
    EXPECT_EQ (openDevice(), "Out B");
    EXPECT_EQ (manager->getCurrentAudioDevice()->getActiveOutputChannels().toString (2), "100");
    EXPECT_EQ (manager->getCurrentAudioDevice()->getCurrentSampleRate(), 96000.0);
    EXPECT_EQ (manager->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);
    EXPECT_EQ (channels().getSelectedValue(), 3);
    EXPECT_EQ (rates().getSelectedValue(), 96000);
    EXPECT_EQ (sizes().getSelectedValue(), 128);

    // Another driver opens its own device, and is remembered too.
    driverList().setSelectedValue (2, false);
    EXPECT_EQ (manager->getCurrentAudioDeviceType(), "Beta");
    EXPECT_EQ (openDevice(), "Out C");
    // Numbers restart with each driver, so 1 now means Out C where it meant Out A before.
    expectItems (devices(), { { 1, "Out C" } }, 1);
    const auto betaState = manager->createStateXml();
    start (betaState.get());
    EXPECT_EQ (manager->getCurrentAudioDeviceType(), "Beta");
    EXPECT_EQ (driverList().getSelectedValue(), 2);
    EXPECT_TRUE (notices.notices().empty());
}

TEST_F (ZelvAudioDeviceManagerTest, ADeviceThatCannotOpenIsReportedOnceAndThePreviousOneReturns)
{
    start();
    devices().setSelectedValue (3, false);
    // Gives a repeated notice the chance to arrive before they are counted.
    zelvtest::pumpMessages (50);

    const auto shown = notices.notices();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "AudioDevice Error");
    EXPECT_TRUE (shown[0].text.contains ("the device is busy")) << shown[0].text;
    EXPECT_EQ (openDevice(), "Out A");
    // The selection must follow the device that is really open, not the one that was asked for,
    // and the rates are again the two of Out A.
    EXPECT_EQ (devices().getSelectedValue(), 1);
    EXPECT_EQ (rates().getNumItems(), 2);
}

// Alpha works, so the start itself is quiet and the notices counted later come from switching to
// Gamma.
class OnlyBrokenDevices : public ZelvAudioDeviceManagerTest
{
protected:
    // Static, because it is called for the base constructor's argument, before this object's own
    // part exists.
    static std::vector<zelvtest::FakeTypeSpec> types()
    {
        return { { "Alpha", { zelvtest::FakeDeviceSpec ("Out A") } }, { "Gamma", { busyDevice() } } };
    }

    OnlyBrokenDevices() : ZelvAudioDeviceManagerTest (types()) {}
};

TEST_F (OnlyBrokenDevices, ADriverWhoseDevicesAllFailIsTriedOnceWithOneNotice)
{
    start();
    driverList().setSelectedValue (2, false);
    zelvtest::pumpMessages (50);

    // The chosen driver stays selected although nothing on it opens; there is no return to Alpha.
    EXPECT_EQ (manager->getCurrentAudioDeviceType(), "Gamma");
    EXPECT_EQ (manager->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (notices.notices().size(), 1u);
    EXPECT_EQ (manager->getNumErrorsShown(), 1);
    // The failing device stays on offer so that it can be tried again, but none is selected, and
    // the rates are emptied with no device to take them from.
    expectItems (devices(), { { 1, "Busy" } }, -1);
    EXPECT_EQ (rates().getNumItems(), 0);

    // Each new choice is one more attempt and one more notice, never a cascade.
    devices().setSelectedValue (1, false);
    zelvtest::pumpMessages (50);
    EXPECT_EQ (notices.notices().size(), 2u);
}

// The driver that fails comes first, so a start without a saved state runs into it before it
// reaches Beta.
class FirstDriverBusy : public ZelvAudioDeviceManagerTest
{
protected:
    static std::vector<zelvtest::FakeTypeSpec> types()
    {
        return { { "Gamma", { busyDevice() } }, { "Beta", { zelvtest::FakeDeviceSpec ("Out C") } } };
    }

    FirstDriverBusy() : ZelvAudioDeviceManagerTest (types()) {}
};

TEST_F (FirstDriverBusy, AnotherDriverPlaysWhenTheFirstOnesDevicesAreHeld)
{
    start();
    EXPECT_EQ (manager->getCurrentAudioDeviceType(), "Beta");
    EXPECT_EQ (openDevice(), "Out C");
    EXPECT_EQ (driverList().getSelectedValue(), 2);
    EXPECT_EQ (manager->createStateXml(), nullptr) << "nothing was chosen: the next start tries the first driver again";
    // A failure on the way is not reported when another driver ends up playing.
    EXPECT_TRUE (notices.notices().empty());
}

// Offers one size and reports no current rate, which leaves the latency labels without a rate to
// divide by.
class OddDevices : public ZelvAudioDeviceManagerTest
{
protected:
    static std::vector<zelvtest::FakeTypeSpec> types()
    {
        zelvtest::FakeDeviceSpec noRate ("No rate");
        noRate.bufferSizes = { 480 };
        noRate.defaultBufferSize = 480;
        noRate.reportsNoRate = true;
        return { { "Odd", { noRate } } };
    }

    OddDevices() : ZelvAudioDeviceManagerTest (types()) {}
};

TEST_F (OddDevices, ADeviceWithoutARateListsLatenciesAt48kAndSelectsNoRate)
{
    start();
    ASSERT_EQ (openDevice(), "No rate");
    // 480 samples at the assumed 48000 Hz are exactly 10.0 ms.
    expectItems (sizes(), { { 480, "480 samples (10.0 ms)" } }, 480);
    // The rates on offer are still listed; the selection is -1 because the reported rate matches
    // neither of them.
    EXPECT_EQ (rates().getNumItems(), 2);
    EXPECT_EQ (rates().getSelectedValue(), -1);
}

TEST_F (ZelvAudioDeviceManagerTest, ChoicesMadeOffTheMessageThreadAreAppliedByTheTimer)
{
    start();
    // Joined at once, so the choice is complete before the next check, yet Out A is still open:
    // the other thread has only left the request behind.
    std::thread other ([this] { devices().setSelectedValue (2, false); });
    other.join();
    EXPECT_EQ (openDevice(), "Out A");
    // The device changes once the message loop runs, which is what lets the timer fire.
    EXPECT_TRUE (zelvtest::pumpUntil ([this] { return openDevice() == "Out B"; }, 2000));
}

TEST_F (ZelvAudioDeviceManagerTest, TheCpuLoadIsPublishedInWholePercents)
{
    start();
    auto* cpu = context->getParameterRegistry()->getDoubleParameter ("CPU");
    // The manager claims the parameter when it starts, as it is the one that publishes the value.
    EXPECT_EQ (cpu->getOwner(), manager.get());

    // A callback that takes about half of each block's time.
    struct Busy final : public juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            // A block of 256 samples at 48000 Hz lasts 5.3 ms, so 3 ms of it are a load of about
            // 56 percent.
            juce::Thread::sleep (3);
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    } busy;

    manager->addAudioCallback (&busy);
    auto* device = FakeAudioDevice::find ("Out A");
    const int blockSize = manager->getCurrentAudioDevice()->getCurrentBufferSizeSamples();

    // Each turn renders a block, which gives the manager a load to measure, while the pumping
    // between turns lets it publish the figure.
    EXPECT_TRUE (zelvtest::pumpUntil ([&]
    {
        device->render (blockSize);
        return cpu->getDoubleValue() > 0.0;
    }, 3000));

    const auto load = cpu->getDoubleValue();
    // Equal to its own rounding, so the value has no fraction; the exact load depends on the
    // machine and is not tested.
    EXPECT_EQ (load, std::round (load));
    EXPECT_LE (load, 100.0);
    // The callback is a local and the manager outlives it, so it has to be taken out before the
    // test ends.
    manager->removeAudioCallback (&busy);
}

TEST_F (ZelvAudioDeviceManagerTest, TheInstanceIsClearedWhenTheManagerGoes)
{
    start();
    EXPECT_EQ (ZelvAudioDeviceManager::instance, manager.get());
    // Parameters are released before the manager is destroyed, the same order as in the fixture.
    // The lists live in the context, so their owner can still be asked for afterwards.
    manager->releaseParameters();
    manager.reset();
    EXPECT_EQ (ZelvAudioDeviceManager::instance, nullptr);
    EXPECT_EQ (devices().getOwner(), nullptr);
}

//==============================================================================
class MidiInputsTest : public ZelvAudioDeviceManagerTest
{
protected:
    // Makes the identifier differ from the name, so code that mixes up the two fails.
    static juce::MidiDeviceInfo input (const char* name) { return { name, juce::String (name) + "-id" }; }

    // Names come in the order of the available devices. An unplugged input is missing here even
    // when the saved state still remembers it as enabled.
    juce::StringArray enabled()
    {
        juce::StringArray names;

        for (const auto& i : midiInputs.getAvailableDevices())
            if (manager->isMidiInputDeviceEnabled (i.identifier))
                names.add (i.name);

        return names;
    }
};

TEST_F (MidiInputsTest, AFirstStartEnablesAllAndLaterOnlyNewInputsAreEnabled)
{
    midiInputs.plug (input ("Pipe"));
    midiInputs.plug (input ("Keys"));
    start();
    EXPECT_EQ (enabled(), juce::StringArray ({ "Pipe", "Keys" }));

    manager->setMidiInputEnabled (input ("Keys"), false);
    // The list as it was before Pads arrived. Keys is in it and so counts as known and stays off,
    // while Pads is not and gets enabled.
    const auto before = midiInputs.getAvailableDevices();
    midiInputs.plug (input ("Pads"));
    manager->enableNewMidiInputs (before);
    EXPECT_EQ (enabled(), juce::StringArray ({ "Pipe", "Pads" })) << "an input switched off stays off";

    // With none enabled, every input is.
    for (const auto& i : midiInputs.getAvailableDevices())
        manager->setMidiInputEnabled (i, false);

    // Passing the current list means that no input is new, so the three can come on only through
    // the rule for none being enabled.
    manager->enableNewMidiInputs (midiInputs.getAvailableDevices());
    EXPECT_EQ (enabled().size(), 3);
}

TEST_F (MidiInputsTest, TheSavedStateEnablesExactlyItsInputsAndRemembersUnpluggedOnes)
{
    midiInputs.plug (input ("Pipe"));
    midiInputs.plug (input ("Keys"));
    start();
    // Switching an input off is a choice, which gives the manager a state to save although no
    // device was picked.
    manager->setMidiInputEnabled (input ("Keys"), false);
    const auto state = manager->createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "DEVICESETUP");

    start (state.get());
    EXPECT_EQ (enabled(), juce::StringArray ({ "Pipe" }));
    EXPECT_EQ (openDevice(), "Out A") << "a state with only MIDI inputs opens the default device";

    // Unplugged, the enabled input stays in the state, and comes back enabled.
    midiInputs.unplug ("Pipe-id");
    // Saved while Pipe is away, so its entry must come from what the manager remembers and not
    // from the inputs present.
    const auto unplugged = manager->createStateXml();
    ASSERT_NE (unplugged->getChildByAttribute ("identifier", "Pipe-id"), nullptr);
    // Plugged in again before the restart, so the input is there when the state is applied.
    midiInputs.plug (input ("Pipe"));
    start (unplugged.get());
    EXPECT_EQ (enabled(), juce::StringArray ({ "Pipe" }));
}

TEST_F (MidiInputsTest, MessagesReachTheCallbacksOfTheirInputExceptActiveSense)
{
    midiInputs.plug (input ("Pipe"));
    midiInputs.plug (input ("Keys"));
    start();

    struct Recorder final : public juce::MidiInputCallback
    {
        // Adds an entry for any message that arrives, so one that should have been held back makes
        // the array too long.
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override { notes.add (m.getNoteNumber()); }
        juce::Array<int> notes;
    } all, keysOnly;

    // An empty identifier listens to all enabled inputs, the other registration to Keys alone.
    // Hence note 62 reaches both recorders and note 60 only the first.
    manager->addMidiInputDeviceCallback ({}, &all);
    manager->addMidiInputDeviceCallback ("Keys-id", &keysOnly);
    midiInputs.send ("Pipe-id", juce::MidiMessage::noteOn (1, 60, 0.5f));
    midiInputs.send ("Keys-id", juce::MidiMessage::noteOn (1, 62, 0.5f));
    // The single byte 0xfe is MIDI's active sensing message, which neither recorder may receive.
    midiInputs.send ("Keys-id", juce::MidiMessage (0xfe));
    manager->setMidiInputEnabled (input ("Pipe"), false);
    // Sent after the input was switched off, so 64 must appear in neither list.
    midiInputs.send ("Pipe-id", juce::MidiMessage::noteOn (1, 64, 0.5f));

    EXPECT_EQ (all.notes, juce::Array<int> ({ 60, 62 }));
    EXPECT_EQ (keysOnly.notes, juce::Array<int> ({ 62 }));
    // Both recorders are locals, so they are removed, with the identifiers they were added under,
    // before they go out of scope.
    manager->removeMidiInputDeviceCallback ({}, &all);
    manager->removeMidiInputDeviceCallback ("Keys-id", &keysOnly);
}
}
