// When the notes of a MIDI line sound, heard through the built VST3 bundle at the block sizes
// hosts use: a line of gracenotes and melody notes whose events fall anywhere inside the blocks.
#include <gtest/gtest.h>

#include "HostedZelvane.h"
#include "LegatoLine.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int gracenoteSamples = 1920;   // 40 ms
constexpr int melodySamples = 19200;     // 400 ms
constexpr double attackMs = 4.6;         // the factory chanter's cross-fade

// The frequency the factory chanter sounds for a key of the MIDI chanter (its low A is key 70,
// a B flat).
double nominalHz (int key) { return 466.16 * std::pow (2.0, (key - 70) / 12.0); }

struct Note
{
    int key;
    int onset;  // sample of its note-on
};

// Melody notes of 400 ms, each after a gracenote of 40 ms chosen well apart from both its
// neighbours; every onset falls at its own place in the blocks.
std::vector<Note> gracenoteLine()
{
    const int melody[] = { 70, 72, 74, 77, 79, 82, 79, 77, 74, 72, 70, 72 };
    std::vector<Note> line;
    int at = 3001;
    int previous = melody[0];

    for (size_t i = 0; i < std::size (melody); ++i)
    {
        // Apart by more than two semitones, and never by octaves (the notes would share every
        // harmonic of the higher one).
        const auto apart = [&] (int candidate)
        {
            const int a = std::abs (candidate - melody[i]), b = std::abs (candidate - previous);
            return a % 12 == 0 || b % 12 == 0 ? 0 : std::min (a, b);
        };

        int gracenote = 80;
        for (int candidate : { 82, 80, 77, 75 })
            if (apart (candidate) > apart (gracenote))
                gracenote = candidate;

        line.push_back ({ gracenote, at });
        line.push_back ({ melody[i], at + gracenoteSamples });
        at += gracenoteSamples + melodySamples + (int) (i * 7919 % 613);
        previous = melody[i];
    }

    return line;
}

// Renders the line in blocks of the given size, each note's events at their samples (the
// note-off of the note before comes with the note-on, as a sequencer sends them); the left channel.
std::vector<float> renderLine (juce::AudioPluginInstance& instance, const std::vector<Note>& line, int blockSize)
{
    const int total = line.back().onset + melodySamples + 24000;
    std::vector<float> left;
    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int start = 0; start < total; start += blockSize)
    {
        midi.clear();

        for (; next < line.size() && line[next].onset < start + blockSize; ++next)
        {
            if (next > 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, line[next - 1].key), line[next].onset - start);
            midi.addEvent (juce::MidiMessage::noteOn (1, line[next].key, (juce::uint8) 100), line[next].onset - start);
        }

        if (next == line.size() && line.back().onset + melodySamples >= start && line.back().onset + melodySamples < start + blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, line.back().key), line.back().onset + melodySamples - start);

        buffer.clear();
        instance.processBlock (buffer, midi);
        zelvtest::expectCleanSamples (buffer);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    return left;
}

void set (juce::AudioPluginInstance& instance, const char* id, float value)
{
    auto* parameter = zelvtest::findParameterById (instance, id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (value);
}

class NoteTimingHostTest : public ::testing::TestWithParam<int>
{
protected:
    zelvtest::ScopedUserFolder folder { "zelvane-timing-host-" };
};

// Each note sounds within 1 ms of its written onset (read from the audio: where the new note's
// sound takes over from the old one's), the first from silence too, and no change clicks.
TEST_P (NoteTimingHostTest, EveryNoteOfAGracenoteLineSoundsOnItsSample)
{
    const int blockSize = GetParam();
    auto instance = zelvtest::loadPrepared (rate, blockSize);
    ASSERT_NE (instance, nullptr);

    // Dry, the chanter alone: each note's own sound is measured.
    set (*instance, "REV_CHT_ON", 0.0f);
    set (*instance, "VALVE_ON", 0.0f);
    set (*instance, "BALANCE", 0.0f);

    const auto line = gracenoteLine();
    const auto left = renderLine (*instance, line, blockSize);

    zelvtest::LegatoLine measure;
    measure.sampleRate = rate;
    measure.crossFadeSamples = attackMs * 0.001 * rate;
    const int crossFade = (int) measure.crossFadeSamples;

    // The first note from silence: its first audible sample.
    const auto firstSound = std::find_if (left.begin(), left.end(), [] (float v) { return std::abs (v) > 1.0e-4f; }) - left.begin();
    EXPECT_NEAR ((double) firstSound, line[0].onset, 48.0);

    // Where each note is steady: the middle of what it has to itself after the cross-fade.
    const auto steady = [&] (size_t i)
    {
        const int end = i + 1 < line.size() ? line[i + 1].onset : line[i].onset + melodySamples;
        return (line[i].onset + crossFade + end) / 2;
    };

    double worst = 0.0, worstStep = 0.0, worstDip = 1.0e9;

    for (size_t i = 1; i < line.size(); ++i)
    {
        SCOPED_TRACE ("note " + std::to_string (i) + " (key " + std::to_string (line[i].key) + ") at sample "
                      + std::to_string (line[i].onset));
        const auto before = steady (i - 1), after = steady (i);
        const auto hz = measure.pitchNear (left, before, nominalHz (line[i - 1].key));
        const auto nextHz = measure.pitchNear (left, after, nominalHz (line[i].key));
        const int searched = (int) (0.025 * rate);  // as far as a gracenote's steady middle
        const auto change = measure.changeBetween (left, hz, before, nextHz, after, line[i].onset - searched,
                                                   line[i].onset + searched);
        ASSERT_TRUE (change.has_value()) << "no change found between " << hz << " Hz and " << nextHz << " Hz";

        const auto errorMs = (*change - line[i].onset) / rate * 1000.0;
        EXPECT_LE (std::abs (errorMs), 1.0);
        worst = std::max (worst, std::abs (errorMs));

        const auto click = measure.clickBetween (left, line[i].onset - 96, line[i].onset + crossFade + 96, before, after);
        EXPECT_LT (click.stepRatio, 1.6) << "a step larger than the notes make";
        EXPECT_GT (click.dipRatio, 0.5) << "the sound drops away";
        worstStep = std::max (worstStep, click.stepRatio);
        worstDip = std::min (worstDip, click.dipRatio);
    }

    RecordProperty ("worstOnsetErrorMs", juce::String (worst, 3).toStdString());
    RecordProperty ("worstStepRatio", juce::String (worstStep, 3).toStdString());
    RecordProperty ("worstDipRatio", juce::String (worstDip, 3).toStdString());
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, NoteTimingHostTest, ::testing::Values (64, 512, 1024),
                          [] (const auto& info) { return "Blocks" + std::to_string (info.param); });
}
