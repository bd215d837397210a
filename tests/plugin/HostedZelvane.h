#pragma once

// The built VST3 bundle, loaded through JUCE's own VST3 hosting as a host would load it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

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
}
