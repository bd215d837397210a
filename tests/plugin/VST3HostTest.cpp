// Loads the built VST3 bundle the way a host does, through JUCE's own VST3 hosting.
#include <gtest/gtest.h>

#include "HostedZelvane.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
// Loads the plug-in bundle through JUCE's VST3 hosting and checks what a host would see of it: its
// description, rendered audio, saved state and parameters. The bundle is described once for the
// suite, and the tests load fresh instances from that shared description. Audio tests send MIDI
// through processBlock, check the samples as they go and keep the left channel, from which the
// helpers measure level, pitch or the strength of one frequency. An instance keeps its playing
// state between renderLeft calls, so a note begun in one call is still sounding in the next.
class VST3HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        description = zelvtest::describeZelvane();
        ASSERT_NE (description, nullptr) << "no single plug-in in " << ZELVANE_VST3_BUNDLE;
    }

    static void TearDownTestSuite() { description.reset(); }

    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. A failed load therefore still comes back as null, and callers
    // check the pointer before using it.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = zelvtest::loadZelvane (*description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Set before the first test and released after the last, so load() may dereference it only
    // while the suite runs.
    static inline std::unique_ptr<juce::PluginDescription> description;
};

using zelvtest::expectCleanSamples;
using zelvtest::findParameter;

// A host transport that plays, or stands still.
class Transport final : public juce::AudioPlayHead
{
public:
    explicit Transport (bool isPlaying) : playing (isPlaying) {}

    // Only the playing flag and the tempo are filled in; time and bar position stay unset, so the
    // transport reports that it plays without reporting an advancing position.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (120.0);
        return info;
    }

    bool playing;
};

// Renders blocks of the instance and keeps the left channel.
std::vector<float> renderLeft (juce::AudioPluginInstance& instance, int numSamples, int blockSize,
                               juce::MidiBuffer firstBlockMidi = {})
{
    // Rounds up to whole blocks, so the result can be longer than asked: 4800 samples in blocks of
    // 512 give 10 blocks, 5120 samples. Callers index from the start and may not take the size to
    // be numSamples.
    std::vector<float> left;
    juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumOutputChannels()), blockSize);

    for (int done = 0; done < numSamples; done += blockSize)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        // The events go in once, with their offsets relative to the first block; repeating them
        // would strike the note again in later blocks.
        if (done == 0)
            midi = firstBlockMidi;
        instance.processBlock (buffer, midi);
        expectCleanSamples (buffer);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    return left;
}

double rmsOf (const std::vector<float>& samples, size_t from, size_t to)
{
    // The range is half open, from up to but not including to, and must lie inside the samples.
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) samples[i] * samples[i];
    // The divisor is at least 1, so an empty range gives 0 instead of a division by zero.
    return std::sqrt (sum / (double) juce::jmax<size_t> (1, to - from));
}

// The fundamental between two frequencies, by normalised autocorrelation.
double measurePitch (const std::vector<float>& samples, size_t from, size_t length, double rate, double low, double high)
{
    // A period of rate / frequency samples is looked for, so the highest frequency gives the
    // shortest lag: 300 to 700 Hz at 48 kHz means lags 68 to 161. The samples must reach at least
    // maxLag + 1 past from + length, because the refinement also reads one lag beyond the best.
    const auto minLag = (size_t) (rate / high), maxLag = (size_t) (rate / low) + 1;
    double bestValue = -1.0;
    size_t bestLag = minLag;

    for (auto lag = minLag; lag <= maxLag; ++lag)
    {
        double product = 0.0, energyA = 0.0, energyB = 0.0;
        for (size_t i = from; i < from + length; ++i)
        {
            product += (double) samples[i] * samples[i + lag];
            energyA += (double) samples[i] * samples[i];
            energyB += (double) samples[i + lag] * samples[i + lag];
        }
        // Dividing by both energies keeps a louder stretch from winning by level alone. The tiny
        // term makes silence score 0 rather than NaN.
        const auto value = product / std::sqrt (energyA * energyB + 1.0e-30);
        if (value > bestValue)
            bestValue = value, bestLag = lag;
    }

    // Parabolic refinement around the best lag.
    auto at = [&] (size_t lag)
    {
        double product = 0.0;
        for (size_t i = from; i < from + length; ++i)
            product += (double) samples[i] * samples[i + lag];
        return product;
    };
    const auto a = at (bestLag - 1), b = at (bestLag), c = at (bestLag + 1);
    // The vertex of the parabola through three neighbouring lags, as a fraction of a sample. With
    // a = 0.8, b = 1.0 and c = 0.9 the shift is -0.1 / -0.6, about 0.17 towards the longer lag.
    // Three equal values give 0 / 0, which the next line turns into no shift.
    const auto shift = (a - c) / (2.0 * (a - 2.0 * b + c));
    return rate / ((double) bestLag + (std::isfinite (shift) ? shift : 0.0));
}

// The level of one frequency (Goertzel), as an amplitude.
double levelAt (const std::vector<float>& samples, size_t from, size_t length, double rate, double frequency)
{
    const auto w = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < from + length; ++i)
    {
        // A two-term recurrence tuned to w: s1 and s2 hold the last two outputs, and only these
        // are needed to read the level at the end.
        const auto s0 = samples[i] + 2.0 * std::cos (w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The factor 2 / length scales a sine of amplitude A to about A, provided the window spans
    // many of its periods.
    return 2.0 * std::sqrt (s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2) / (double) length;
}

// The plug-in's own state document inside the host's state block, for failure messages.
juce::String pluginState (const juce::MemoryBlock& hostState)
{
    // The XML text is read from after an eight-byte header, the layout JUCE's copyXmlToBinary
    // writes. The inner state, base64 inside the IComponent element, is read the same way below.
    auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) hostState.getData() + 8, (int) hostState.getSize() - 8));
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    juce::MemoryBlock inner;
    inner.fromBase64Encoding (component->getAllSubText());
    return inner.getSize() > 8 ? juce::String::fromUTF8 ((const char*) inner.getData() + 8, (int) inner.getSize() - 8) : juce::String();
}

TEST_F (VST3HostTest, DescribesItselfAsStereoInstrumentWithMidiInput)
{
    EXPECT_EQ (description->name, "Zelvane");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_EQ (description->category, "Instrument|Synth");
    EXPECT_EQ (description->numInputChannels, 0);
    EXPECT_EQ (description->numOutputChannels, 2);

    auto instance = load (44100.0, 512);
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getChannelCountOfBus (false, 0), 2);
}

TEST_F (VST3HostTest, RendersCleanBlocksWithNotesAtSeveralRatesAndSizes)
{
    // The sizes differ along with the rates, so block / 2 and the block count below change in each
    // pass.
    for (auto [rate, block] : { std::pair { 44100.0, 64 }, std::pair { 48000.0, 512 }, std::pair { 96000.0, 1024 } })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block));
        auto instance = load (rate, block);
        ASSERT_NE (instance, nullptr);
        // The bus layout is settled before prepareToPlay, and the buffer below takes its channel
        // count from the result.
        instance->enableAllBuses();
        instance->prepareToPlay (rate, block);

        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), block);
        // For 48000 Hz and 512 samples this is 93 + 1 = 94 blocks, 48128 samples.
        const int blocks = (int) (rate / block) + 1;  // about a second

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            // The first block is rendered with no note, and the note then starts in the middle of
            // the second, so an event offset other than 0 is covered.
            if (b == 1)
                midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), block / 2);
            if (b == blocks / 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
            instance->processBlock (buffer, midi);
            expectCleanSamples (buffer);
        }
        instance->releaseResources();
    }
}

TEST_F (VST3HostTest, StateRoundTripsToTheSameBytes)
{
    auto instance = load (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    juce::MemoryBlock first;
    instance->getStateInformation (first);
    ASSERT_GT (first.getSize(), 0u);

    instance->setStateInformation (first.getData(), (int) first.getSize());
    juce::MemoryBlock second;
    instance->getStateInformation (second);
    // Compares bytes, not parsed values, so even a change in element order or number formatting
    // fails. Both documents are printed to show where they differ.
    EXPECT_EQ (first, second) << pluginState (first) << "\n---\n" << pluginState (second);

    // A fresh instance given the state reports the same state.
    auto other = load (48000.0, 512);
    // This instance is given the state without a prepareToPlay call in the test, so the state it
    // reports must not depend on that call.
    ASSERT_NE (other, nullptr);
    other->setStateInformation (first.getData(), (int) first.getSize());
    juce::MemoryBlock third;
    other->getStateInformation (third);
    EXPECT_EQ (first, third);
}

TEST_F (VST3HostTest, TheDefaultPresetPlaysTheChanterAtTheNotesPitchUntilTheHoldTimeEndsIt)
{
    constexpr double rate = 48000.0;
    auto instance = load (rate, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (rate, 512);

    // Silence before the note is checked first, at under -80 dB, so the level measured later comes
    // from the note.
    const auto quiet = renderLeft (*instance, 4800, 512);
    EXPECT_LT (rmsOf (quiet, 0, quiet.size()), 1.0e-4);

    // The keynote of the factory chanter: B flat at 466.16 Hz.
    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 0);
    const auto playing = renderLeft (*instance, 48000, 512, noteOn);
    // Only the second half second is measured, which leaves the attack out of the level and the
    // pitch.
    const auto level = rmsOf (playing, 24000, 48000);
    EXPECT_GT (level, 0.01);
    // The period is about 103 samples, and twice that lies beyond the longest lag searched, so the
    // octave below cannot be mistaken for the note. One percent is about 17 cents.
    EXPECT_NEAR (measurePitch (playing, 24000, 8192, rate, 300.0, 700.0), 466.16, 466.16 * 0.01);

    juce::MidiBuffer noteOff;
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 70), 0);
    // Three seconds are left for the hold time and the release to pass; the fourth must be at
    // least 40 dB below the playing note.
    const auto after = renderLeft (*instance, 4 * 48000, 512, noteOff);
    EXPECT_LT (rmsOf (after, 3 * 48000, 4 * 48000), level / 100.0);
    instance->releaseResources();
}

TEST_F (VST3HostTest, DronesStartWithTheHostTransportAsThePresetSays)
{
    constexpr double rate = 48000.0;
    // Two octaves below the chanter's keynote, about 116.54 Hz.
    constexpr double bassDrone = 466.1638 / 4.0;

    for (bool transportPlays : { false, true })
    {
        SCOPED_TRACE (transportPlays ? "playing" : "stopped");
        auto instance = load (rate, 512);
        ASSERT_NE (instance, nullptr);
        Transport transport (transportPlays);
        instance->setPlayHead (&transport);
        instance->prepareToPlay (rate, 512);

        // JUCE's host shows the title (group and label in the default language), not the short code.
        auto* droneSwitch = findParameter (*instance, "Drones - Drones (full start)");
        if (droneSwitch == nullptr)
            GTEST_SKIP() << "the drone switch is not offered to the host";
        // The switch is turned on in both passes, so the transport is the only thing that differs
        // between them.
        droneSwitch->setValueNotifyingHost (1.0f);

        const auto out = renderLeft (*instance, 2 * 48000, 512);
        // Skips the first second to let the drone settle. A window of one second tells apart
        // frequencies about 1 Hz from each other.
        const auto drone = levelAt (out, 48000, 48000, rate, bassDrone);
        if (transportPlays)
            EXPECT_GT (drone, 0.002);
        else
            EXPECT_LT (drone, 1.0e-5);
        instance->releaseResources();
        // The instance keeps a plain pointer to the transport, which is declared later and so
        // destroyed first; the pointer is cleared before that happens.
        instance->setPlayHead (nullptr);
    }
}

TEST_F (VST3HostTest, ThreeInstancesShareTheProcessAndCloseInAnyOrder)
{
    // Must start sorted: next_permutation stops once it wraps round to the sorted order, so only
    // from here does the loop visit all six.
    std::vector<int> order { 0, 1, 2 };

    do
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
        for (int i = 0; i < 3; ++i)
        {
            instances.push_back (load (44100.0, 256));
            ASSERT_NE (instances.back(), nullptr);
            instances.back()->prepareToPlay (44100.0, 256);
        }

        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
        for (auto& instance : instances)
            EXPECT_GT (rmsOf (renderLeft (*instance, 22050, 256, note), 11025, 22050), 0.001);

        // Closes the instances in this pass's order; left to the vector, their order of
        // destruction would not follow the permutation.
        for (auto index : order)
            instances[(size_t) index].reset();
    }
    while (std::next_permutation (order.begin(), order.end()));
}

// Blocks up to the announced maximum (VST3 forbids longer ones; the engine's own tests cover a
// block longer than prepared).
TEST_F (VST3HostTest, BlocksOfOneToFourThousandSamplesStayClean)
{
    auto instance = load (48000.0, 4096);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 4096);

    bool noteSent = false;
    // Prepared once for 4096, then given odd sizes and a step back from 4096 to 100, with no new
    // prepareToPlay between them.
    for (int size : { 1, 2, 7, 64, 333, 512, 1024, 4096, 100 })
    {
        SCOPED_TRACE (size);
        juce::AudioBuffer<float> buffer (2, size);
        // Small sizes render about 4096 samples in total, such as 12 blocks of 333; the larger
        // ones still get at least four blocks.
        for (int b = 0; b < juce::jmax (4, 4096 / size); ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            // One note is struck in the very first block and never released, so the changes of
            // size fall within a held note.
            if (! noteSent)
                midi.addEvent (juce::MidiMessage::noteOn (1, 74, (juce::uint8) 100), 0), noteSent = true;
            instance->processBlock (buffer, midi);
            expectCleanSamples (buffer);
        }
    }
}

// A host shows and stores the values a stepped parameter takes: whole semitones for the
// transposition; the volume, in decibels, stays continuous.
TEST_F (VST3HostTest, SteppedParametersTellTheHostTheirStepCount)
{
    auto instance = load (48000.0, 512);
    ASSERT_NE (instance, nullptr);

    auto* transposition = findParameter (*instance, "Tuning - Transposition");
    ASSERT_NE (transposition, nullptr);
    EXPECT_TRUE (transposition->isDiscrete());
    EXPECT_EQ (transposition->getNumSteps(), 25);  // -12 to 12

    // Every step the host offers is a whole semitone the instrument plays.
    for (int semitones : { -12, -5, 0, 2, 12 })
    {
        // Maps -12..12 onto 0..1 over the 24 intervals between 25 steps: -5 becomes 7 / 24, about
        // 0.292. getIntValue reads the leading number, so a unit after it in the text does not
        // matter.
        transposition->setValueNotifyingHost ((float) (semitones + 12) / 24.0f);
        EXPECT_EQ (transposition->getCurrentValueAsText().getIntValue(), semitones);
    }

    auto* volume = findParameter (*instance, "General - Volume");
    ASSERT_NE (volume, nullptr);
    EXPECT_FALSE (volume->isDiscrete());
}
}
