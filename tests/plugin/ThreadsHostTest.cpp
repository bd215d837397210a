// The built VST3 bundle under the threads a host runs at once: a rendering thread with notes and
// automation of every host parameter, another thread moving parameters through the edit
// controller (JUCE's host hands those to the controller from its message thread, which is not
// the plug-in's own), the message loop, and states saved and loaded meanwhile.
#include <gtest/gtest.h>

#include "HostedZelvane.h"
#include "MessagePump.h"

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class ThreadsHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = zelvtest::loadPrepared (rate, blockSize);
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
    }

    // Runs the work on threads of its own while the message loop runs here; true when every one
    // ended within the time.
    static bool runWhileTheMessageLoopRuns (std::vector<std::function<void()>> work, int timeoutMs = 30000)
    {
        std::atomic<int> running { (int) work.size() };
        std::vector<std::thread> threads;

        for (auto& w : work)
            threads.emplace_back ([&running, w] { w(); --running; });

        const bool ended = zelvtest::pumpUntil ([&] { return running.load() == 0; }, timeoutMs);

        for (auto& t : threads)
            t.join();

        return ended;
    }

    // Renders one block with the given events and checks its samples.
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        zelvtest::expectCleanSamples (buffer);
    }

    static void addNotes (juce::MidiBuffer& midi, int block)
    {
        midi.clear();
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 70 + (block / 8) % 4, (juce::uint8) 100), 0);
        if (block % 8 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 70 + (block / 8) % 4), blockSize / 3);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (block % 9) * 500), blockSize / 2);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, (block * 7) % 128), blockSize - 1);
    }

    zelvtest::ScopedUserFolder userFolder { "zelvane-threads-host-" };
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// As validators move "Tuning - Transposition": without audio, from the host's own thread.
TEST_F (ThreadsHostTest, TheTranspositionMovedAHundredTimesFromTheEditController)
{
    auto* key = zelvtest::findParameter (*instance, "Tuning - Transposition");
    ASSERT_NE (key, nullptr);

    for (int i = 0; i < 100; ++i)
    {
        key->setValue ((float) (i % 25) / 24.0f);
        zelvtest::pumpMessages (1);
    }

    zelvtest::pumpMessages (50);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    addNotes (midi, 0);
    render (buffer, midi);
}

TEST_F (ThreadsHostTest, RenderingAutomationEditControllerChangesAndTheMessageLoopTogether)
{
    const auto parameters = zelvtest::automatableParameters (*instance);
    ASSERT_GT (parameters.size(), 50u);
    juce::MemoryBlock original;
    instance->getStateInformation (original);
    const auto until = juce::Time::getMillisecondCounter() + 2500;
    std::atomic<int> blocks { 0 };

    const auto renderer = [&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        for (int block = 0; juce::Time::getMillisecondCounter() < until; ++block)
        {
            // Every host parameter moves in every block.
            for (auto* p : parameters)
                p->setValue (random.nextFloat());

            addNotes (midi, block);
            render (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    };

    const auto editController = [&]
    {
        juce::Random random (2);

        while (juce::Time::getMillisecondCounter() < until)
        {
            parameters[(size_t) random.nextInt ((int) parameters.size())]->setValue (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    };

    ASSERT_TRUE (runWhileTheMessageLoopRuns ({ renderer, editController }));
    EXPECT_GT (blocks.load(), 100);

    // Then the state is saved and given back, and the state from before plays again.
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    zelvtest::pumpMessages (100);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        addNotes (midi, block);
        render (buffer, midi);
    }

    // The performance switches are no part of a state: the host puts them back.
    instance->setStateInformation (original.getData(), (int) original.getSize());
    for (const char* name : { "Chanter - Mute chanter", "Chanter - Bend up", "Chanter - Bend down" })
        zelvtest::findParameter (*instance, name)->setValue (0.0f);
    zelvtest::pumpMessages (200);
    float loudest = 0.0f;

    for (int block = 0; block < 200; ++block)
    {
        addNotes (midi, block);
        render (buffer, midi);
        loudest = juce::jmax (loudest, buffer.getMagnitude (0, 0, blockSize));
    }

    EXPECT_GT (loudest, 0.001f) << "the state from before the automation plays";
}

// The tuning parameters reach the engine's voices; states replace them meanwhile.
TEST_F (ThreadsHostTest, StatesLoadWhileEveryTuningParameterIsAutomated)
{
    std::vector<juce::AudioProcessorParameter*> tuning;

    for (const char* name : { "Tuning - A3 frequency", "Tuning - Transposition", "Tuning - Tempered",
                              "Tuning - Keep this tuning for every preset", "Tuning - A = 440 Hz" })
    {
        auto* p = zelvtest::findParameter (*instance, name);
        ASSERT_NE (p, nullptr) << name;
        tuning.push_back (p);
    }

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto until = juce::Time::getMillisecondCounter() + 2500;
    std::atomic<int> loads { 0 };

    const auto renderer = [&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);

        for (int block = 0; juce::Time::getMillisecondCounter() < until; ++block)
        {
            for (auto* p : tuning)
                p->setValue (random.nextFloat());

            addNotes (midi, block);
            render (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    };

    std::atomic<bool> rendering { true };
    std::thread audio ([&] { renderer(); rendering = false; });

    // States are loaded on the host's message thread, with its message loop between loads.
    while (rendering.load())
    {
        instance->setStateInformation (state.getData(), (int) state.getSize());
        ++loads;
        zelvtest::pumpMessages (5);
    }

    audio.join();
    EXPECT_GT (loads.load(), 10);
}
}
