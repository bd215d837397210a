// The plug-in's editor as a host opens it: on screen (a display with a window manager), resized
// by the host, closed and opened again while another thread renders audio, and closed with one of
// its dialogs open.
#include <gtest/gtest.h>

#include "HostedZelvane.h"
#include "MessagePump.h"

#include <atomic>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The host's audio thread: renders blocks at about their pace, a chanter note now and then.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginInstance)
        : instance (pluginInstance), thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    int blocksRendered() const { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int b = 0; running; ++b)
        {
            juce::MidiBuffer midi;

            if (b % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69 + (b / 40) % 5, 0.8f), 0);

            buffer.clear();
            instance.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

class EditorHostTest : public ::testing::Test
{
protected:
    EditorHostTest() : instance (zelvtest::loadPrepared (rate, blockSize)) {}

    ~EditorHostTest() override
    {
        closeEditor();
        instance.reset();
        zelvtest::pumpMessages (20);
    }

    // Opens the editor in a window of its own, as a host does, and waits for the plug-in's view.
    juce::AudioProcessorEditor& openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        editor->setTopLeftPosition (40, 40);
        editor->setVisible (true);
        zelvtest::pumpMessages (300);
        return *editor;
    }

    void closeEditor()
    {
        editor.reset();
        zelvtest::pumpMessages (50);
    }

    zelvtest::ScopedUserFolder userFolder { "zelvane-editor-host-" };
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (EditorHostTest, TheEditorOpensResizesClosesAndReopensWhileAudioRuns)
{
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    AudioThread audio (*instance);

    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE ("opening " + juce::String (opening + 1));
        auto& view = openEditor();
        EXPECT_EQ (view.getWidth(), 1024);
        EXPECT_EQ (view.getHeight(), 612);

        // The host asks for sizes; the plug-in keeps them within its limits.
        for (const auto& [width, height] : { std::pair { 1536, 918 }, std::pair { 500, 300 }, std::pair { 1024, 612 } })
        {
            view.setSize (width, height);
            zelvtest::pumpMessages (60);
            EXPECT_EQ (view.getWidth(), juce::jmax (768, width)) << width << " x " << height;
            EXPECT_EQ (view.getHeight(), juce::jmax (459, height)) << width << " x " << height;
        }

        closeEditor();
    }

    const auto before = audio.blocksRendered();
    zelvtest::pumpMessages (100);
    EXPECT_GT (audio.blocksRendered(), before);
}

TEST_F (EditorHostTest, ClosingTheEditorWithAMessageOpenLeavesNothingBehind)
{
    ASSERT_NE (instance, nullptr);
    AudioThread audio (*instance);
    openEditor();

    // A project whose modified preset names an instrument the library lacks: the instrument
    // says so in the editor's message dialog.
    auto* balance = zelvtest::findParameterById (*instance, "BALANCE");

    if (balance == nullptr)
        GTEST_SKIP() << "the drone balance is not offered to the host";

    balance->setValueNotifyingHost (0.7f);
    zelvtest::pumpMessages (50);
    auto state = juce::parseXML (zelvtest::pluginStateText (*instance));
    ASSERT_NE (state, nullptr);
    ASSERT_TRUE (state->getBoolAttribute ("Modified"));

    int renamed = 0;
    std::function<void (juce::XmlElement&)> rename = [&] (juce::XmlElement& e)
    {
        if (e.hasAttribute ("INSTRUMENT"))
        {
            e.setAttribute ("INSTRUMENT", "Nowhere To Be Found");
            ++renamed;
        }

        for (auto* child : e.getChildIterator())
            rename (*child);
    };
    rename (*state);
    ASSERT_GT (renamed, 0);

    const auto block = zelvtest::hostBlockWith (*instance, zelvtest::pluginBlock (state->toString()));
    instance->setStateInformation (block.getData(), (int) block.getSize());
    zelvtest::pumpMessages (100);

    closeEditor();
    openEditor();
    closeEditor();
}
}
