// Loads the built VST3 bundle the way a host does, through JUCE's own VST3 hosting.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
class VST3HostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ZELVANE_VST3_BUNDLE);
        ASSERT_EQ (found.size(), 1) << "no plug-in in " << ZELVANE_VST3_BUNDLE;
        description = std::make_unique<juce::PluginDescription> (*found[0]);
    }

    static void TearDownTestSuite() { description.reset(); }

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static inline std::unique_ptr<juce::PluginDescription> description;
};

// Fails on NaN, infinity and subnormal samples (a denormal tail costs CPU in every host).
void expectCleanSamples (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto v = buffer.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (v)) << "channel " << ch << " sample " << i;
            ASSERT_NE (std::fpclassify (v), FP_SUBNORMAL) << "channel " << ch << " sample " << i;
        }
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
    for (auto [rate, block] : { std::pair { 44100.0, 64 }, std::pair { 48000.0, 512 }, std::pair { 96000.0, 1024 } })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block));
        auto instance = load (rate, block);
        ASSERT_NE (instance, nullptr);
        instance->enableAllBuses();
        instance->prepareToPlay (rate, block);

        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), block);
        const int blocks = (int) (rate / block) + 1;  // about a second

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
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
    EXPECT_EQ (first, second);

    // A fresh instance given the state reports the same state.
    auto other = load (48000.0, 512);
    ASSERT_NE (other, nullptr);
    other->setStateInformation (first.getData(), (int) first.getSize());
    juce::MemoryBlock third;
    other->getStateInformation (third);
    EXPECT_EQ (first, third);
}
}
