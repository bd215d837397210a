#include "ZelvPackageWriter.h"

#include <stdexcept>

void ZelvPackageWriter::addText (const juce::String& entryName, const juce::String& text)
{
    // The byte count leaves out the terminating null, so the entry ends with the last character of
    // the text.
    addBinary (entryName, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), true);
}

void ZelvPackageWriter::addBinary (const juce::String& entryName, const juce::MemoryBlock& data, bool compress)
{
    for (auto& e : entries)
        if (e.name == entryName)
            throw std::runtime_error (("two package entries named " + entryName).toStdString());

    entries.push_back ({ entryName, data, compress });
}

juce::MemoryBlock ZelvPackageWriter::build() const
{
    juce::ZipFile::Builder builder;
    // Months count from 0 here, so this is noon on the first of January.
    const juce::Time fixedTime (2024, 0, 1, 12, 0);

    // The builder owns the streams, but they only refer to the entries' data, which must stay in
    // place until writeToStream is done. Level 9 is the strongest compression and 0 stores the
    // bytes as they are.
    for (auto& e : entries)
        builder.addEntry (new juce::MemoryInputStream (e.data, false), e.compress ? 9 : 0, e.name, fixedTime);

    juce::MemoryOutputStream out;

    if (! builder.writeToStream (out, nullptr))
        throw std::runtime_error ("could not assemble a package");

    return out.getMemoryBlock();
}

void ZelvPackageWriter::writeTo (const juce::File& file) const
{
    file.getParentDirectory().createDirectory();

    const auto data = build();

    if (! file.replaceWithData (data.getData(), data.getSize()))
        throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
}

juce::MemoryBlock ZelvPackageWriter::encodeWav (const std::vector<float>& samples, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock block;

    {
        // The inner scope matters: destroying the writer completes the WAV header and releases the
        // stream, which trims the block to its final size. Returning the block earlier would give
        // an unfinished file.
        auto* stream = new juce::MemoryOutputStream (block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, sampleRate, 1, bitsPerSample, {}, 0));

        if (writer == nullptr)
        {
            // The writer takes over the stream only when it is created, so on failure it must be
            // deleted here.
            delete stream;
            throw std::runtime_error ("no WAV writer for " + std::to_string (bitsPerSample) + " bits");
        }

        const float* channels[] = { samples.data() };

        if (! writer->writeFromFloatArrays (channels, 1, (int) samples.size()))
            throw std::runtime_error ("could not encode a WAV file");
    }

    return block;
}

juce::String ZelvPackageWriter::toDocument (const juce::XmlElement& root)
{
    return root.toString (juce::XmlElement::TextFormat());
}
