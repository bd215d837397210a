#include "engine/ZelvaneAudioProcessor.h"

#include "engine/ZelvDeliverable.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

TEST (ZelvaneAudioProcessorTest, DeclaresOneStereoOutputAndNoInput)
{
    ZelvaneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Zelvane");
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_FALSE (processor.getProgramName (0).isEmpty());
}

TEST (ZelvaneAudioProcessorTest, AcceptsMonoOrStereoOutputWhateverTheInput)
{
    ZelvaneAudioProcessor processor;

    struct Case { Set input, output; bool supported; };
    for (const auto& c : { Case { Set::disabled(), Set::stereo(), true },
                           Case { Set::disabled(), Set::mono(), true },
                           Case { Set::create5point1(), Set::stereo(), true },
                           Case { Set::stereo(), Set::createLCR(), false },
                           Case { Set::disabled(), Set::quadraphonic(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.output.getDescription();
    }
}

TEST (ZelvaneAudioProcessorTest, ClearsEveryOutputChannelAndConsumesMidi)
{
    ZelvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (4, 256);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, buffer.getNumSamples());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.8f), 0);
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        EXPECT_EQ (buffer.getMagnitude (ch, 0, buffer.getNumSamples()), 0.0f) << "channel " << ch;
}

TEST (ZelvaneAudioProcessorTest, StandaloneKeepsNoHostState)
{
    ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
    ZelvaneAudioProcessor processor;

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);
    processor.setStateInformation ("garbage", 7);
}

TEST (ZelvaneAudioProcessorTest, PluginStateIsJuceBinaryXml)
{
    ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    ZelvaneAudioProcessor processor;

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (state.getData()), 0x21324356u);  // "VC2!"

    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MYPLUGINSETTINGS");
}
}
