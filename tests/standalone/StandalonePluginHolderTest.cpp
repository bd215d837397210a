// The plug-in holder between fake devices and the real processor: block splitting, the device
// set-up kept in the settings, MIDI input reaching the sound, and a machine without sound card.
#include "standalone/StandalonePluginHolder.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvStringEnumParameter.h"
#include "platform/ZelvDeliverable.h"

#include "FakeDevices.h"
#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FakeAudioDevice;
using zelvtest::FakeDeviceSpec;

// Records where each piece the enforcer hands on starts and how long it is.
struct PieceRecorder final : public juce::AudioIODeviceCallback
{
    // Adds to the output instead of overwriting it, so the cleared buffer shows how often a sample
    // was handed on: 0 when it was missed, 2 when it came twice.
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // The distance from the start of channel 0 is the piece's offset in samples; the second
        // piece of a 1000 sample block announced as 256 gives 256.
        pieces.push_back ({ (int) (outputs[0] - base), numSamples });

        for (int ch = 0; ch < numOutputs; ++ch)
            juce::FloatVectorOperations::add (outputs[ch], 1.0f, numSamples);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    // Must point at channel 0 of the whole block before the enforcer is called, or the offsets
    // mean nothing.
    const float* base = nullptr;
    std::vector<std::pair<int, int>> pieces;
};

// Checks the pieces twice over: by offset and length as recorded, and by the content of both
// channels afterwards.
TEST (CallbackMaxSizeEnforcerTest, BlocksLongerThanAnnouncedArriveInPiecesCoveringThemOnce)
{
    struct Case
    {
        int announced;  // 0: the device announces no size
        int block;
        std::vector<std::pair<int, int>> pieces;
    };

    // 1000 samples at 256 announced are three full pieces, 768 samples, and a rest of 232. With no
    // announced size the block passes whole, and an empty block makes no inner call.
    const Case cases[] {
        { 256, 256, { { 0, 256 } } },
        { 256, 100, { { 0, 100 } } },
        { 256, 1000, { { 0, 256 }, { 256, 256 }, { 512, 256 }, { 768, 232 } } },
        { 0, 700, { { 0, 700 } } },
        { 256, 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("announced " + std::to_string (c.announced) + ", block " + std::to_string (c.block));
        FakeDeviceSpec spec ("Out");
        spec.reportsNoBufferSize = c.announced == 0;
        FakeAudioDevice device ("Fake", spec);
        // The 3 is a channel mask, binary 11, for two outputs. The size passed to open is at least
        // 1 even in the case where the device then reports none.
        device.open ({}, 3, 48000.0, juce::jmax (1, c.announced));

        PieceRecorder inner;
        StandalonePluginHolder::CallbackMaxSizeEnforcer enforcer (inner);
        // Comes before the first block, because this call is where the enforcer gets to see the
        // device and its announced size.
        enforcer.audioDeviceAboutToStart (&device);

        // Keeps one sample for the empty block, so that channel 0 still has an address to use as
        // base; the content loop below then checks nothing.
        juce::AudioBuffer<float> out (2, juce::jmax (1, c.block));
        out.clear();
        inner.base = out.getReadPointer (0);
        enforcer.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, c.block, {});

        EXPECT_EQ (inner.pieces, c.pieces);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.block; ++i)
                ASSERT_EQ (out.getSample (ch, i), 1.0f) << "channel " << ch << " sample " << i;
    }
}

//==============================================================================
class StandalonePluginHolderTest : public ::testing::Test
{
protected:
    // Members of a derived fixture are already destroyed when this body runs, so a fixture that
    // adds fakes the holder uses has to reset the holder in its own destructor.
    ~StandalonePluginHolderTest() override { holder.reset(); }

    // Stands for a restart of the program. The old holder is destroyed first, so what it stores on
    // the way out is in the settings before the new one reads them; assigning directly would
    // construct the new holder while the old one still lived.
    StandalonePluginHolder& start()
    {
        holder.reset();
        holder = std::make_unique<StandalonePluginHolder> (&settings);
        return *holder;
    }

    juce::String openDevice() const
    {
        auto* device = holder->getDeviceManager().getCurrentAudioDevice();
        return device != nullptr ? device->getName() : juce::String ("<none>");
    }

    static std::vector<zelvtest::FakeTypeSpec> oneDriver()
    {
        FakeDeviceSpec a ("Out A");
        // With a single rate there is nothing to choose from, so the test can expect the processor
        // to be prepared at exactly 48000.
        a.sampleRates = { 48000.0 };
        return { { "Alpha", { a, FakeDeviceSpec ("Out B") } } };
    }

    zelvtest::TempFolders folders { zelvtest::builtFactoryLibrary() };
    const ZelvDeliverable::ScopedForce standalone { ZelvDeliverable::Kind::standalone };
    zelvtest::RecordingNotices notices;
    // Outlives the holders, which get a pointer to it, and so carries the stored state from one
    // start() to the next.
    juce::PropertySet settings;
    std::unique_ptr<StandalonePluginHolder> holder;
};

class WithOneDriver : public StandalonePluginHolderTest
{
protected:
    ~WithOneDriver() override { holder.reset(); }  // before the fake devices go

    zelvtest::FakeAudioDeviceTypes types { oneDriver() };
    zelvtest::FakeMidiInputs midiInputs { juce::Array<juce::MidiDeviceInfo> { juce::MidiDeviceInfo ("Pipe", "pipe-1"), juce::MidiDeviceInfo ("Keys", "keys-1") } };
};

TEST_F (WithOneDriver, AFirstStartOpensTheDefaultDeviceEnablesEveryInputAndStoresItsState)
{
    auto& h = start();
    EXPECT_EQ (openDevice(), "Out A");
    EXPECT_EQ (h.getProcessor()->getSampleRate(), 48000.0) << "prepared at the device's rate";
    EXPECT_TRUE (midiInputs.isOpen ("pipe-1"));
    EXPECT_TRUE (midiInputs.isOpen ("keys-1"));
    EXPECT_TRUE (notices.notices().empty());

    h.savePluginState();
    EXPECT_EQ (settings.getValue ("filterState"), "0.");
    // The device set-up is looked at after the holder has gone, since its destruction is what
    // stores it.
    holder.reset();

    const auto state = settings.getXmlValue ("audioSetup");
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "DEVICESETUP");
    // One child for each of the two MIDI inputs that the first start enabled.
    EXPECT_EQ (state->getNumChildElements(), 2);
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "1");
}

TEST_F (WithOneDriver, TheSavedSetUpOpensAgainAndOnlyItsOwnRootCounts)
{
    // Out A is the default, so Out B appears only if the text was accepted. The second row differs
    // from the first just in the case of its root name, which is enough to reject it.
    const std::pair<const char*, const char*> cases[] {
        { R"(<DEVICESETUP deviceType="Alpha" audioOutputDeviceName="Out B" audioInputDeviceName=""/>)", "Out B" },
        { R"(<DeviceSetup deviceType="Alpha" audioOutputDeviceName="Out B" audioInputDeviceName=""/>)", "Out A" },
        { R"(<OTHER deviceType="Alpha" audioOutputDeviceName="Out B"/>)", "Out A" },
        { "not a set-up", "Out A" },
    };

    for (const auto& [text, device] : cases)
    {
        SCOPED_TRACE (text);
        holder.reset();  // which stores its own set-up
        // Has to follow the reset: a holder still alive here would be destroyed inside start() and
        // write its own set-up over this text.
        settings.setValue ("audioSetup", text);
        start();
        EXPECT_EQ (openDevice(), device);
    }

    // A choice made in the device list is what the next start opens.
    holder.reset();
    // Clears what the last holder stored when it was reset, so the next start is a first start
    // again.
    settings.clear();
    start();
    ASSERT_EQ (openDevice(), "Out A");
    holder->getProcessor()->getContext().globalSettings->getStringEnumParameter ("AUDIO_DEVICE_LIST")->setSelectedValue (2, false);
    ASSERT_EQ (openDevice(), "Out B");
    // No explicit save is needed between the choice and this restart, as destroying the old holder
    // stores the set-up.
    start();
    EXPECT_EQ (openDevice(), "Out B");
}

TEST_F (WithOneDriver, ANoteFromAMidiInputIsHeardAtTheDeviceOutput)
{
    start();
    auto* device = FakeAudioDevice::find ("Out A");
    ASSERT_NE (device, nullptr);
    const int blockSize = holder->getDeviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples();

    // Renders one block and adds the levels of both channels, so a note on either side counts.
    // Each call moves the sound on by a block.
    const auto level = [&]
    {
        const auto out = device->render (blockSize);
        return out.getRMSLevel (0, 0, blockSize) + out.getRMSLevel (1, 0, blockSize);
    };

    float quiet = 0.0f;

    // Takes the loudest of 60 blocks before the note as the idle level, pumping messages between
    // them so that the engine can settle.
    for (int i = 0; i < 60; ++i)
    {
        quiet = std::max (quiet, level());
        zelvtest::pumpMessages (2);
    }

    midiInputs.send ("pipe-1", juce::MidiMessage::noteOn (1, 70, (juce::uint8) 110));
    float loudest = 0.0f;

    // The condition itself renders the blocks, so waiting also drives the audio. Both limits
    // matter: with an idle level of 0 the fourfold test would pass on any sound, and with an idle
    // level of 0.005 the note has to exceed 0.02, not just 0.01.
    EXPECT_TRUE (zelvtest::pumpUntil ([&]
    {
        loudest = std::max (loudest, level());
        return loudest > 0.01f && loudest > 4.0f * quiet;
    }, 4000)) << "before the note " << quiet << ", after it " << loudest;
}

// Adds no fake devices of its own, because the test makes a different set for each case.
class WithoutSoundCard : public StandalonePluginHolderTest
{
};

TEST_F (WithoutSoundCard, TheProgramStartsAndSaysSoOnce)
{
    FakeDeviceSpec busy ("Busy");
    busy.openError = "the device is busy";

    const std::pair<const char*, std::vector<zelvtest::FakeTypeSpec>> cases[] {
        { "no device at all", { { "Alpha", {} } } },
        { "a device that cannot open", { { "Alpha", { busy } } } },
    };

    for (const auto& [name, types] : cases)
    {
        SCOPED_TRACE (name);
        zelvtest::RecordingNotices recorded;
        zelvtest::FakeAudioDeviceTypes fake (types);
        zelvtest::FakeMidiInputs noMidi;
        start();
        // Leaves time for a second notice to arrive, so that the count of one below means
        // something.
        zelvtest::pumpMessages (300);

        EXPECT_EQ (openDevice(), "<none>");
        ASSERT_EQ (recorded.notices().size(), 1u);
        EXPECT_EQ (recorded.notices()[0].title, "AudioDevice Error");
        // The fakes are locals of this round and go at its end, so the holder that uses them must
        // go first.
        holder.reset();
    }
}
}
