#pragma once

// The built VST3 bundle, loaded through JUCE's own VST3 hosting as a host would load it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zelvtest
{
// The bundle's one plug-in description, or null when the bundle holds none (or several).
inline std::unique_ptr<juce::PluginDescription> describeZelvane()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, ZELVANE_VST3_BUNDLE);
    return found.size() == 1 ? std::make_unique<juce::PluginDescription> (*found[0]) : nullptr;
}

// A new instance of the plug-in; null with the host's message in `error` when it cannot be made.
inline std::unique_ptr<juce::AudioPluginInstance> loadZelvane (const juce::PluginDescription& description,
                                                               double sampleRate, int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription (description, sampleRate, blockSize, error);
}

// Fails on NaN, infinity and subnormal samples (a denormal tail costs CPU in every host).
inline void expectCleanSamples (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto v = buffer.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (v)) << "channel " << ch << " sample " << i;
            ASSERT_NE (std::fpclassify (v), FP_SUBNORMAL) << "channel " << ch << " sample " << i;
        }
}

// The parameter a host shows by that short code or title; null when there is none.
inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (8) == name || p->getName (100) == name)
            return p;
    return nullptr;
}

// The plug-in's own parameters a host automates (not the bypass switch, nor the hidden
// parameters that carry MIDI controllers).
inline std::vector<juce::AudioProcessorParameter*> automatableParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> parameters;

    for (auto* p : instance.getParameters())
        if (p->isAutomatable() && p->getName (100) != "Bypass")
            parameters.push_back (p);

    return parameters;
}
}
