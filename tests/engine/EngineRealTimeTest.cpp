// A whole instance on its audio thread, in the standalone program and in the plug-in (where its
// parameters are the host's too): whatever MIDI and host automation do, the render allocates
// nothing, takes no lock and waits for nothing, and the host hears of the changes the render
// made from the message thread.
#include "engine/ZelvaneAudioProcessor.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "midi/MidiAssignment.h"
#include "midi/MidiHostParameterTable.h"
#include "midi/MidiMapperCore.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "RealTimeCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using Kind = ZelvDeliverable::Kind;

constexpr double rate = 48000.0;
constexpr int prepared = 512;
constexpr int learnedController = 21;

class PlayingTransport final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};

// Records the threads on which the host would hear of parameter changes.
class HostListener final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changes.push_back (index);
        offMessageThread = offMessageThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<int> changes;
    bool offMessageThread = false;
};

class EngineRealTimeTest : public ::testing::TestWithParam<Kind>
{
protected:
    EngineRealTimeTest()
        : root (juce::File::createTempFile ("zelvrealtime")),
          folders ({ zelvtest::builtFactoryLibrary(), root.getChildFile ("user"), root.getChildFile ("temp") }),
          deliverable (GetParam())
    {
        root.getChildFile ("user").createDirectory();
        root.getChildFile ("temp").createDirectory();
        processor = std::make_unique<ZelvaneAudioProcessor>();
        processor->setPlayHead (&transport);
        processor->addListener (&host);
        processor->prepareToPlay (rate, prepared);
        registry = processor->getContext().getParameterRegistry();
    }

    ~EngineRealTimeTest() override
    {
        processor->removeListener (&host);
        processor->setPlayHead (nullptr);
        processor.reset();
        root.deleteRecursively();
    }

    // The parameters a host automates: the processor's in the plug-in, the same ones in the
    // standalone program, where no host sees them.
    std::vector<juce::AudioProcessorParameter*> hostParameters() const
    {
        std::vector<juce::AudioProcessorParameter*> parameters;

        for (const auto& row : MidiHostParameterTable::rows (false))
            if (auto* parameter = registry->findParameter (row.id))
                parameters.push_back (parameter);

        return parameters;
    }

    juce::File root;
    ZelvFolders::ScopedOverride folders;
    ZelvDeliverable::ScopedForce deliverable;
    PlayingTransport transport;
    HostListener host;
    std::unique_ptr<ZelvaneAudioProcessor> processor;
    ZelvInstanceParameterManager* registry = nullptr;
};

// One block's MIDI: a note, pitch bend, channel pressure, the learned controller, a program
// change and a system exclusive message longer than a message holds without the heap; and
// notes at samples all over the block, which the render splits the block at (a block longer
// than the prepared one also in its later pieces).
void addEvents (juce::MidiBuffer& midi, int block, int blockSize)
{
    static const juce::uint8 sysEx[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0xf7 };
    const int at = juce::jmax (0, blockSize / 2);

    if (block % 4 == 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, 70 + (block / 4) % 3 * 2, (juce::uint8) 100), 0);
    if (block % 7 == 3)
        midi.addEvent (juce::MidiMessage::noteOff (1, 72), at);

    for (int k = 1; k < 6; ++k)
    {
        const int sample = (blockSize * k) / 6 + (block * 37 + k * 11) % juce::jmax (1, blockSize / 8);
        midi.addEvent (juce::MidiMessage::noteOn (1, 70 + (block + k) % 4 * 2, (juce::uint8) (60 + k * 10)), sample);
        if (k % 2 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, 70 + (block + k) % 4 * 2), sample + 1);
    }

    midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (block % 16) * 400), at);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, block % 128), at);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, learnedController, (block * 13) % 128), at);
    midi.addEvent (sysEx, (int) sizeof (sysEx), at);

    if (block % 10 == 5)
        midi.addEvent (juce::MidiMessage::programChange (1, 4), at);
}

TEST_P (EngineRealTimeTest, MidiAndAutomationOfEveryHostParameterNeitherAllocateNorLockNorWait)
{
    const bool plugin = GetParam() == Kind::plugin;
    auto* core = MidiMapperCore::instance();
    ASSERT_NE (core, nullptr);
    auto* volume = core->findMidiAssignment (ZelvIds::VOLUME);
    ASSERT_NE (volume, nullptr);
    volume->isCC = true;
    volume->number = learnedController;
    core->setProgramChange ("Highland Practice", 5, false);
    registry->getBoolParameter (ZelvIds::MIDI_AFTERTOUCH)->setBoolValue (true, false, false);

    const auto automated = hostParameters();
    ASSERT_GT (automated.size(), 50u);

    if (plugin)
    {
        EXPECT_EQ (processor->getParameters().size(), (int) automated.size());
    }

    zelvtest::pumpMessages (100);
    host.changes.clear();

    int allocations = -1, locks = -1, waits = -1;
    float loudest = 0.0f;
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::AudioBuffer<float> buffer (2, 8 * prepared);  // room for every size below without reallocating
        int block = 0;

        // Each block size as the host sends them: one sample, the prepared size, four times that.
        const auto renderBlocks = [&] (int blockSize, int count, bool automate)
        {
            buffer.setSize (2, blockSize, false, false, true);

            for (int b = 0; b < count; ++b, ++block)
            {
                // Automation the host delivers before the block, on the audio thread.
                if (automate)
                    for (size_t i = 0; i < automated.size(); ++i)
                        automated[i]->setValue ((float) ((block + (int) i) % 5) / 4.0f);

                midi.clear();
                addEvents (midi, block, blockSize);
                buffer.clear();
                processor->processBlock (buffer, midi);
                loudest = juce::jmax (loudest, buffer.getMagnitude (0, 0, blockSize));
            }
        };

        // Every voice and effect runs once, and the thread is known as the audio thread.
        renderBlocks (prepared, 20, false);

        const zelvtest::ScopedRealTimeCheck check;

        for (int blockSize : { 1, prepared, 4 * prepared })
            renderBlocks (blockSize, 40, true);

        allocations = check.getAllocations();
        locks = check.getLocks();
        waits = check.getWaits();
    });

    // The message thread runs meanwhile, as in a host.
    std::atomic<bool> done { false };
    std::thread joiner ([&] { audio.join(); done = true; });
    zelvtest::pumpUntil ([&] { return done.load(); }, 60000);
    joiner.join();

    ASSERT_TRUE (zelvtest::ScopedRealTimeCheck::isAvailable());
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    EXPECT_EQ (waits, 0);
    EXPECT_GT (loudest, 0.01f) << "the chanter played";

    zelvtest::pumpMessages (100);
    EXPECT_FALSE (host.offMessageThread) << "the host hears of changes on the message thread only";

    if (plugin)
    {
        const auto* pressureBend = registry->findParameter (ZelvIds::PITCHBENDUP);
        EXPECT_NE (std::find (host.changes.begin(), host.changes.end(), pressureBend->getParameterIndex()),
                   host.changes.end())
            << "the channel pressure's bend reaches the host";
    }
    else
    {
        EXPECT_TRUE (host.changes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P (Deliverables, EngineRealTimeTest, ::testing::Values (Kind::standalone, Kind::plugin),
                          [] (const auto& info) { return info.param == Kind::plugin ? "Plugin" : "Standalone"; });
}
