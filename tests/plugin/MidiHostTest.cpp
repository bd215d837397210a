// MIDI through the built VST3 bundle, loaded the way a host does: chanter notes, program changes
// that select factory presets, and controllers learned in the MIDI configuration file.
#include <gtest/gtest.h>

#include "HostedZelvane.h"
#include "LegatoLine.h"

#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class MidiHostTest : public ::testing::Test
{
protected:
    ~MidiHostTest() override { instance.reset(); }

    void load()
    {
        instance = zelvtest::loadPrepared (rate, blockSize);
        ASSERT_NE (instance, nullptr);
    }

    // Renders one block with the events at its start; the block's RMS over both channels. The
    // left channel is kept.
    float render (std::initializer_list<juce::MidiMessage> events = {})
    {
        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), blockSize);
        buffer.clear();
        juce::MidiBuffer midi;

        for (const auto& event : events)
            midi.addEvent (event, 0);

        instance->processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        float sum = 0.0f;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            sum += buffer.getRMSLevel (ch, 0, blockSize);

        return sum;
    }

    // Renders blocks at about the real pace (the plug-in's message thread runs meanwhile) until
    // the condition holds, for at most the given time.
    bool renderUntil (const std::function<bool (float)>& condition, int milliseconds = 4000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (condition (render()))
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return false;
    }

    void settle() { renderUntil ([] (float) { return false; }, 600); }

    // The plug-in's own state inside the host's, as text (binary parts read as spaces).
    juce::String stateText()
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

        if (xml == nullptr)
            return {};

        juce::MemoryBlock component;
        component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
        auto* bytes = static_cast<char*> (component.getData());

        for (size_t i = 0; i < component.getSize(); ++i)
            if (bytes[i] == 0)
                bytes[i] = ' ';

        return juce::String::fromUTF8 (bytes, (int) component.getSize());
    }

    zelvtest::ScopedUserFolder folder { "zelvane-midi-host-" };
    const juce::File& userFolder = folder.get();
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<float> left;
};

TEST_F (MidiHostTest, AChanterNoteSounds)
{
    load();
    settle();
    float quiet = 0.0f;

    for (int i = 0; i < 20; ++i)
        quiet = std::max (quiet, render());

    render ({ juce::MidiMessage::noteOn (1, 70, (juce::uint8) 110) });
    EXPECT_TRUE (renderUntil ([quiet] (float level) { return level > 0.01f && level > 4.0f * quiet; }))
        << "silence before the note: " << quiet;
}

TEST_F (MidiHostTest, AProgramChangeSelectsTheListedFactoryPreset)
{
    userFolder.getChildFile ("zv_shared_pc_list.csv")
        .replaceWithText ("Program changes\nnumber;preset;group\n2;Highland Practice;Highland\n");
    load();
    settle();
    ASSERT_FALSE (stateText().contains ("Highland Practice"));

    render ({ juce::MidiMessage::programChange (1, 1) });
    EXPECT_TRUE (renderUntil ([this] (float) { return stateText().contains ("Highland Practice"); }));
}

// A MIDI chanter sending a program change in the middle of a tune: the held note goes on
// sounding on the new preset, at its pitch, comes back without a click once the preset is
// applied, and stops at its note-off.
TEST_F (MidiHostTest, ANoteHeldThroughAProgramChangeSoundsOnTheNewPresetUntilItsNoteOff)
{
    userFolder.getChildFile ("zv_shared_pc_list.csv")
        .replaceWithText ("Program changes\nnumber;preset;group\n2;Highland Practice;Highland\n");
    load();
    settle();

    render ({ juce::MidiMessage::noteOn (1, 70, (juce::uint8) 110) });
    ASSERT_TRUE (renderUntil ([] (float level) { return level > 0.01f; }));
    settle();
    const auto held = render();

    // Blocks at the real pace until the new preset is applied, and half a second more.
    left.clear();
    std::vector<float> levels { render ({ juce::MidiMessage::programChange (1, 1) }) };
    ASSERT_TRUE (renderUntil ([&] (float level) { levels.push_back (level); return stateText().contains ("Highland Practice"); }));
    const auto applied = left.size();
    const int halfSecond = (int) (0.5 * rate / blockSize);

    for (int b = 0; b < halfSecond; ++b)
        levels.push_back (render());

    // The load leaves a short silence at most; then the note sounds again, and goes on.
    const auto lastQuiet = std::find_if (levels.rbegin(), levels.rend(), [held] (float l) { return l < 0.25f * held; });
    const auto back = (size_t) std::distance (lastQuiet, levels.rend());  // the first block of the last loud run
    ASSERT_LT (back, levels.size() - (size_t) halfSecond + 2) << "the note sounds again within two blocks of the load";

    // At its own pitch: the chanter's low A, a B flat.
    zelvtest::LegatoLine measure;
    measure.sampleRate = rate;
    const auto hz = measure.pitchNear (left, (int) applied + halfSecond * blockSize / 2, 466.16);
    EXPECT_NEAR (1200.0 * std::log2 (hz / 466.16), 0.0, 10.0) << hz << " Hz";

    // Back with its attack: no step larger than the steady note's.
    if (back > 0)
    {
        const int from = (int) back * blockSize;
        const auto steady = (int) left.size() - measure.window;
        const auto click = measure.clickBetween (left, from - 96, from + 480, steady, steady);
        EXPECT_LT (click.stepRatio, 1.3);
    }

    // The note-off ends it (after the hold time).
    render ({ juce::MidiMessage::noteOff (1, 70) });
    for (int b = 0; b < halfSecond; ++b)
        render();
    EXPECT_LT (render(), held * 0.01f);
}

// The controller is heard: the volume it moves silences a sounding note and brings it back.
TEST_F (MidiHostTest, ALearnedControllerMovesItsParameter)
{
    userFolder.getChildFile ("zelv_config.xml")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ZELV_CONFIG version=\"04010599\"><MIDI ControlMidiChannel=\"0\">"
                          "<MIDI_PARAM name=\"VOLUME\" value=\"21\" CC=\"1\" inversed=\"0\" toggle=\"0\"/>"
                          "</MIDI></ZELV_CONFIG>\n");
    load();
    settle();

    render ({ juce::MidiMessage::noteOn (1, 70, (juce::uint8) 110) });
    float sounding = 0.0f;
    ASSERT_TRUE (renderUntil ([&sounding] (float level) { sounding = level; return level > 0.01f; }));

    render ({ juce::MidiMessage::controllerEvent (1, 21, 0) });
    EXPECT_TRUE (renderUntil ([sounding] (float level) { return level < sounding * 0.01f; }, 2000));

    render ({ juce::MidiMessage::controllerEvent (1, 21, 127) });
    EXPECT_TRUE (renderUntil ([sounding] (float level) { return level > sounding * 0.5f; }, 2000));
}
}
