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

// The plug-in's stored form of its state document: "VC2!", the text's length, the UTF-8 text and
// its terminating zero.
inline juce::MemoryBlock pluginBlock (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return out.getMemoryBlock();
}

// The host's state block of the instance with the plug-in's part replaced.
inline juce::MemoryBlock hostBlockWith (juce::AudioPluginInstance& instance, const juce::MemoryBlock& plugin)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    auto head = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    component->deleteAllTextElements();
    component->addTextElement (plugin.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*head, block);
    return block;
}

// The plug-in's own state document, as the plug-in stored it.
inline juce::String pluginStateText (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    auto head = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock component;

    if (head == nullptr || ! component.fromBase64Encoding (head->getChildElementAllSubText ("IComponent", {}))
        || component.getSize() <= 8)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (component.getData()) + 8,
                                   (int) juce::ByteOrder::littleEndianInt (component.getData()) == 0x21324356
                                       ? (int) component.getSize() - 8 : 0);
}
}
