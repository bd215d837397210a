// The console page over a plug-in instance: the view follows the instance's console text, the
// buttons switch, empty and copy it, and MIDI played from an audio thread at a high rate shows
// as its newest lines within the text limit.
#include "midi/MIDIConsole.h"

#include "midi/MidiChanterConfiguration.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvTextEditor.h"

#include "MidiPageFixtures.h"

#include <atomic>
#include <thread>

namespace
{
using zelvtest::pumpMessages;

class MIDIConsoleTest : public zelvtest::MidiPageTest
{
protected:
    juce::String view() { return console.get<ZelvTextEditor> ("console").getText(); }
    juce::StringArray viewLines() { return juce::StringArray::fromLines (view().trimEnd()); }
    ZelvBoolParameter& active() { return *presets().getBoolParameter (ZelvIds::MIDI_CONSOLE_ACTIVE); }
    ZelvStringParameter& text() { return *presets().getStringParameter (ZelvIds::MIDI_LAST_INPUT); }

    void click (const char* field)
    {
        console.get<ZelvTextButton> (field).triggerClick();
        pumpMessages (10);
    }

    // The mapper's share of the message thread, then the view's change message.
    void deliver()
    {
        instance->mapper().handleDeferredWork();
        pumpMessages (10);
    }

    zelvtest::MemoryClipboard clipboard;
    MIDIConsole console { context() };
};

TEST_F (MIDIConsoleTest, TheSwitchStartsTheLinesAndTheViewShowsThemNewestFirst)
{
    ASSERT_FALSE (active().getBoolValue());
    EXPECT_EQ (console.getBounds(), juce::Rectangle<int> (0, 0, 1024, 400));
    auto& viewer = console.get<ZelvTextEditor> ("console");
    EXPECT_TRUE (viewer.isReadOnly() && viewer.isMultiLine() && ! viewer.isCaretVisible());

    instance->play (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 99));
    deliver();
    EXPECT_EQ (view(), "");

    click ("activate");
    EXPECT_TRUE (active().getBoolValue());
    EXPECT_TRUE (console.get<ZelvTextButton> ("activate").getToggleState());
    EXPECT_EQ (console.get<ZelvTextButton> ("activate").getButtonText(), translate ("_midi_console_active"));

    instance->play (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 99));
    instance->play (juce::MidiMessage::programChange (3, 4));
    deliver();

    const auto lines = viewLines();
    ASSERT_EQ (lines.size(), 3) << view();
    EXPECT_TRUE (lines[0].contains ("Prog Chng \t5")) << lines[0];
    EXPECT_TRUE (lines[1].contains ("Note On")) << lines[1];
    EXPECT_TRUE (lines[2].endsWith ("Console ON")) << lines[2];
    EXPECT_EQ (view(), text().getText());
}

TEST_F (MIDIConsoleTest, ClearEmptiesWithoutSwitchingOffAndCopyPutsTheTextOnTheClipboard)
{
    click ("activate");
    instance->play (juce::MidiMessage::controllerEvent (2, 7, 3));
    deliver();

    click ("copy");
    EXPECT_EQ (clipboard.getText(), text().getText());
    EXPECT_TRUE (clipboard.getText().contains ("Ctrl Chng"));

    click ("clear");
    EXPECT_EQ (text().getText(), "");
    EXPECT_EQ (view(), "");
    EXPECT_TRUE (active().getBoolValue());

    // An empty console is copied as an empty text.
    click ("copy");
    EXPECT_EQ (clipboard.numCopies(), 2);
    EXPECT_EQ (clipboard.getText(), "");

    click ("activate");
    instance->play (juce::MidiMessage::controllerEvent (2, 7, 4));
    deliver();
    ASSERT_EQ (viewLines().size(), 1) << view();
    EXPECT_TRUE (viewLines()[0].endsWith ("Console OFF"));
}

TEST_F (MIDIConsoleTest, MidiFromTheAudioThreadAtAHighRateShowsAsTheNewestLinesWithinTheLimit)
{
    // The messages pass every part of the event path that could act on them.
    auto& configuration = *instance->mapper().getCurrentConfiguration();
    configuration.chanterChannel->setSelectedValue (2, false);
    configuration.keyboardChannel->setSelectedValue (3, false);
    configuration.droneStartMode->setSelectedValue (1, false);
    global().getStringEnumParameter (ZelvIds::MIDI_CONTROL_CHANNEL)->setSelectedValue (2, false);
    click ("activate");

    // Message n is a key pressure on channel 14: key n % 128, pressure n / 128.
    constexpr int blockSize = 64, total = 94 * blockSize;
    std::atomic<int> played { 0 }, handedOver { 0 };

    std::thread audio ([&]
    {
        for (int n = 0; n < total;)
        {
            for (const int end = n + blockSize; n < end; ++n)
                instance->play (juce::MidiMessage::aftertouchChange (14, n % 128, (n / 128) % 128));

            played.store (n);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

            // A loaded machine may hold the message thread back; the test's blocks wait rather
            // than overflow the mapper's hand-over queue, which would lose lines.
            while (n - handedOver.load() > 8 * blockSize)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // Meanwhile the view follows, never holding more than the limit.
    bool withinLimit = true;

    while (handedOver.load() < total)
    {
        const int seen = played.load();
        instance->mapper().handleDeferredWork();
        handedOver.store (seen);
        pumpMessages (2);
        withinLimit = withinLimit && view().length() <= MidiMapper::consoleLength;
    }

    audio.join();
    deliver();
    EXPECT_TRUE (withinLimit);
    EXPECT_LE (view().length(), MidiMapper::consoleLength);
    EXPECT_EQ (view(), text().getText());

    // Every message's line, each newer than the one below it, the newest at the top, as far as
    // the limit reaches (the last line may be cut).
    const auto numberOf = [] (const juce::String& line)
    {
        const int pressure = line.fromFirstOccurrenceOf ("Aftertouch \t", false, false).getIntValue();
        const int key = line.fromLastOccurrenceOf ("Note \t", false, false).trim().getIntValue();
        return pressure * 128 + key;
    };

    const auto lines = viewLines();
    ASSERT_GT (lines.size(), 100);
    EXPECT_EQ (numberOf (lines[0]), total - 1) << lines[0];

    for (int i = 1; i < lines.size() - 1; ++i)
        ASSERT_EQ (numberOf (lines[i]), numberOf (lines[i - 1]) - 1) << lines[i];
}
}
