// The editor open while the instrument plays and nobody touches it: the share of the message
// thread it takes (its CPU time over the wall time), against the same instrument without an
// editor. The chanter holds a note over the drones, so the meters and the last-event text move.
// On a display (DISPLAY set) the editor also stands in a window and really paints.
#include "LibraryFixtures.h"
#include "MessagePump.h"

#include "engine/ZelvSource.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "platform/ZelvFolders.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvaneAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace juce
{
// JUCE's own single step of the Linux event loop (juce_events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Runs the message loop as an application does: waiting for the next message, not polling.
// A timer of its own keeps the wait short when nothing else happens.
void runMessageLoop (int milliseconds)
{
    struct Tick final : public juce::Timer
    {
        Tick() { startTimer (10); }
        ~Tick() override { stopTimer(); }
        void timerCallback() override {}
    } tick;

    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// The instrument, its audio paced like a sound card's (a block every 10.7 ms) on its own thread.
class PlayingInstrument
{
public:
    PlayingInstrument()
        : root (juce::File::createTempFile ("zelvidle")),
          folders ({ zelvtest::builtFactoryLibrary(), root.getChildFile ("user"), root.getChildFile ("temp") })
    {
        root.getChildFile ("user").createDirectory();
        root.getChildFile ("temp").createDirectory();
        processor = std::make_unique<ZelvaneAudioProcessor>();
        processor->prepareToPlay (rate, blockSize);
        processor->getContext().getParameterRegistry()->getBoolParameter (ZelvIds::DRONE_ON_GEN)
            ->setBoolValue (true, false, false);
        audio = std::thread ([this] { play(); });
    }

    ~PlayingInstrument()
    {
        playing = false;
        audio.join();
        processor->releaseResources();
        processor.reset();
        zelvtest::pumpMessages (10);
        root.deleteRecursively();
    }

    ZelvaneAudioProcessor& instrument() { return *processor; }

private:
    void play()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds ((int) (1.0e6 * blockSize / rate));

        for (int b = 0; playing; ++b)
        {
            juce::MidiBuffer midi;

            if (b % 100 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69 + (b / 100) % 3 * 2, 0.8f), 0);

            buffer.clear();
            processor->processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::File root;
    ZelvFolders::ScopedOverride folders;
    std::unique_ptr<ZelvaneAudioProcessor> processor;
    std::atomic<bool> playing { true };
    std::thread audio;
};

enum class Editor { closed, open, inWindow };

void idleEditor (benchmark::State& state, Editor mode)
{
    // This thread is the message thread; JUCE is left running at exit, as in the other benchmarks.
    static const bool juceStarted = [] { juce::initialiseJuce_GUI(); return true; }();
    juce::ignoreUnused (juceStarted);
    PlayingInstrument playing;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    if (mode != Editor::closed)
    {
        editor.reset (playing.instrument().createEditorIfNeeded());
        auto& frame = dynamic_cast<ZelvaneAudioProcessorEditor&> (*editor).getMainFrame();
        frame.getInitPanel().setVisible (false);
        frame.getQuickStartPanel().setVisible (false);
        frame.showTab (ZVMainFrame::effects);  // the header's meter and knobs show

        if (mode == Editor::inWindow)
        {
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }
    }

    runMessageLoop (300);
    double cpu = 0.0, wall = 0.0;

    for (auto _ : state)
    {
        const auto cpuBefore = threadCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (250);
        const auto used = threadCpuSeconds() - cpuBefore;
        cpu += used;
        wall += (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 1.0e-3;
        state.SetIterationTime (used);
    }

    state.counters["message_thread_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    editor.reset();
}

const bool registered = []
{
    benchmark::RegisterBenchmark ("EditorIdle/closed", idleEditor, Editor::closed)
        ->UseManualTime()->Iterations (8)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("EditorIdle/open", idleEditor, Editor::open)
        ->UseManualTime()->Iterations (8)->Unit (benchmark::kMillisecond);

    if (std::getenv ("DISPLAY") != nullptr)
        benchmark::RegisterBenchmark ("EditorIdle/inWindow", idleEditor, Editor::inWindow)
            ->UseManualTime()->Iterations (8)->Unit (benchmark::kMillisecond);

    return true;
}();
}
