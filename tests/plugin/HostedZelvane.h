#pragma once

// The built VST3 bundle, loaded through JUCE's own VST3 hosting as a host would load it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

// A fresh user folder for the plug-in while it lives (ZELVANE_USER_DIR): the plug-in's own files
// stay out of the user's.
class ScopedUserFolder
{
public:
    explicit ScopedUserFolder (const juce::String& prefix)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + juce::String::toHexString (juce::Random().nextInt64())))
    {
        folder.createDirectory();
        ::setenv ("ZELVANE_USER_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedUserFolder()
    {
        ::unsetenv ("ZELVANE_USER_DIR");
        folder.deleteRecursively();
    }

    const juce::File& get() const { return folder; }

    ScopedUserFolder (const ScopedUserFolder&) = delete;
    ScopedUserFolder& operator= (const ScopedUserFolder&) = delete;

private:
    juce::File folder;
};

// A new instance with its buses enabled, prepared to play; null, with the reason in `error`, when
// it cannot be made.
inline std::unique_ptr<juce::AudioPluginInstance> loadPreparedZelvane (double sampleRate, int blockSize,
                                                                      juce::String& error)
{
    const auto description = describeZelvane();

    if (description == nullptr)
    {
        error = "no single plug-in in " ZELVANE_VST3_BUNDLE;
        return nullptr;
    }

    auto instance = loadZelvane (*description, sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

// A new instance with its buses enabled, prepared; null, with the test failed, when none is made.
inline std::unique_ptr<juce::AudioPluginInstance> loadPrepared (double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = loadPreparedZelvane (sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << error;

    return instance;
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

// The parameter of the plug-in's own id (such as "BALANCE"), as JUCE's VST3 client gives it to
// the host (the id's hash); null when the host is not offered it.
inline juce::AudioProcessorParameter* findParameterById (juce::AudioPluginInstance& instance, const juce::String& id)
{
    const auto hostId = juce::String (id.hashCode() & 0x7fffffff);

    for (auto* p : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); hosted != nullptr
            && hosted->getParameterID() == hostId)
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
