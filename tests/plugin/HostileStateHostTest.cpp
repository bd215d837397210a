// States a host hands back from a damaged or hostile project, through the built VST3 bundle:
// each is refused or read sanely, the instrument keeps its sound, and the state it gives next is
// a sane one.
#include <gtest/gtest.h>

#include "HostedZelvane.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using zelvtest::pluginBlock;

class HostileStateHostTest : public ::testing::Test
{
protected:
    HostileStateHostTest() : instance (zelvtest::loadPrepared (rate, blockSize)) {}

    juce::MemoryBlock hostBlockWith (const juce::MemoryBlock& plugin) { return zelvtest::hostBlockWith (*instance, plugin); }
    juce::String pluginStateText() { return zelvtest::pluginStateText (*instance); }

    // A chanter note held for half a second, then released until the chanter stops: the level of
    // its last quarter second.
    double noteLevel()
    {
        std::vector<float> left;
        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), blockSize);

        for (int b = 0; b < (int) (2.5 * rate) / blockSize; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;

            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 0);
            if (b == (int) (0.5 * rate) / blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, 70), 0);

            instance->processBlock (buffer, midi);

            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (0, i)))
                    return -1.0;

            if (b < (int) (0.5 * rate) / blockSize)
                left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        double sum = 0.0;
        const auto from = left.size() / 2;
        for (auto i = from; i < left.size(); ++i)
            sum += (double) left[i] * left[i];
        return std::sqrt (sum / (double) (left.size() - from));
    }

    zelvtest::ScopedUserFolder userFolder { "zelvane-state-host-" };
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (HostileStateHostTest, DamagedAndHostileStatesKeepTheSoundAndLeaveASaneState)
{
    ASSERT_NE (instance, nullptr);

    // Settle on the start-up preset, as a host does before it restores a project.
    const auto before = noteLevel();
    ASSERT_GT (before, 0.01);
    const auto good = pluginStateText();
    ASSERT_TRUE (good.contains ("<ZELV_CONFIG")) << good;
    const auto goodBlock = pluginBlock (good.upToFirstOccurrenceOf (juce::String::charToString (0), false, false));

    juce::MemoryBlock random (4096);
    juce::Random generator (29);
    generator.fillBitsRandomly (random.getData(), random.getSize());
    // The good state with some of its settings replaced.
    const auto with = [&] (std::initializer_list<std::pair<const char*, const char*>> settings)
    {
        auto document = juce::parseXML (good);
        auto* config = document != nullptr ? document->getChildByName ("ZELV_CONFIG") : nullptr;

        if (config == nullptr)
            return juce::MemoryBlock();

        for (const auto& [name, value] : settings)
            config->setAttribute (name, value);

        return pluginBlock (document->toString (juce::XmlElement::TextFormat().singleLine()));
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock plugin;
    };

    const Case cases[] = {
        { "empty", {} },
        { "random bytes", random },
        { "truncated", juce::MemoryBlock (goodBlock.getData(), goodBlock.getSize() / 2) },
        { "wrong root", pluginBlock ("<SOMETHING_ELSE><OTHER/></SOMETHING_ELSE>") },
        { "nested 30 000 deep", pluginBlock (juce::String::repeatedString ("<a>", 30000)
                                             + juce::String::repeatedString ("</a>", 30000)) },
        { "NaN volume", with ({ { "Volume", "nan" } }) },
        { "infinite volume and reference pitch", with ({ { "Volume", "inf" }, { "A3", "-inf" }, { "OverrideA3", "1" } }) },
        { "huge volume", with ({ { "Volume", "1e308" } }) },
        { "huge reference pitch", with ({ { "A3", "3e38" }, { "OverrideA3", "1" } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto block = hostBlockWith (c.plugin);
        ASSERT_GT (block.getSize(), 0u);
        instance->setStateInformation (block.getData(), (int) block.getSize());

        const auto after = noteLevel();
        EXPECT_GT (after, before * 0.7);
        EXPECT_LT (after, before * 1.4);

        // The next state is a whole document with finite, in-range settings.
        const auto next = juce::parseXML (pluginStateText());
        ASSERT_NE (next, nullptr);
        EXPECT_EQ (next->getTagName(), "MYPLUGINSETTINGS");
        const auto* config = next->getChildByName ("ZELV_CONFIG");
        ASSERT_NE (config, nullptr);
        const auto volume = config->getDoubleAttribute ("Volume", -1.0);
        EXPECT_TRUE (volume >= 0.0 && volume <= 1.0) << volume;
        const auto a3 = config->getDoubleAttribute ("A3", -1.0);
        EXPECT_TRUE (a3 >= 400.0 && a3 <= 480.0) << a3;

        // Put the instrument back as it was for the next case.
        const auto restore = hostBlockWith (goodBlock);
        instance->setStateInformation (restore.getData(), (int) restore.getSize());
    }
}
}
