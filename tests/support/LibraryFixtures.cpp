#include "LibraryFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zelvtest
{
float ramp (int index)
{
    // Steps of 1/1024 inside [-0.25, 0.25): distinct for every index of a short sample.
    return (float) ((index % 512) - 256) / 1024.0f;
}

juce::AudioBuffer<float> rampBuffer (int numChannels, int length)
{
    juce::AudioBuffer<float> samples (numChannels, length);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < length; ++i)
            samples.setSample (channel, i, ramp (i) * (channel == 0 ? 1.0f : -1.0f));

    return samples;
}

juce::MemoryBlock audioFileBytes (const juce::AudioBuffer<float>& samples, AudioFileKind kind, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock bytes;
    auto* stream = new juce::MemoryOutputStream (bytes, false);

    std::unique_ptr<juce::AudioFormat> format;

    if (kind == AudioFileKind::wav)
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream, sampleRate,
                                                                              (unsigned int) samples.getNumChannels(),
                                                                              bitsPerSample, {}, 0));
    jassert (writer != nullptr);
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    writer.reset();
    return bytes;
}

juce::MemoryBlock zipBytes (const ZipEntries& entries)
{
    juce::ZipFile::Builder builder;

    for (const auto& [name, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data, true), 6, name, juce::Time (2024, 0, 1, 12, 0));

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    builder.writeToStream (out, nullptr);
    out.flush();
    return bytes;
}

juce::MemoryBlock textBytes (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();

    // replaceWithData deletes the file for empty data; an empty file is wanted here.
    if (bytes.isEmpty())
    {
        file.deleteFile();
        file.create();
    }
    else
    {
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    return file;
}

juce::File writeText (const juce::File& file, const juce::String& text)
{
    return writeBytes (file, textBytes (text));
}

juce::String definitionText (const juce::String& instrumentName, const std::vector<SampleSpec>& samples, int bb3)
{
    juce::XmlElement root ("ZELV_INSTRUMENT");
    root.setAttribute ("NAME", instrumentName);
    root.setAttribute ("Bb3", bb3);

    for (const auto& spec : samples)
    {
        auto* sample = root.createNewChildElement ("SAMPLE");
        const std::pair<const char*, juce::String> values[] = {
            { "NAME", spec.name },
            { "FILE", spec.file },
            { "FREQ", juce::String (spec.frequency) },
            { "NOTE", juce::String (spec.note) },
            { "START", juce::String (spec.start) },
            { "END", juce::String (spec.end) },
            { "CROSS", juce::String (spec.cross) },
        };

        for (const auto& [tag, text] : values)
            sample->createNewChildElement (tag)->addTextElement (text);
    }

    return root.toString();
}
}
