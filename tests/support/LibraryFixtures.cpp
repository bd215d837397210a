/*
 * Produces the inputs that library tests read, from audio files and ZIP archives in memory to
 * definition documents and files on disk, and checks a whole library by loading it. The byte
 * builders return complete blocks that writeBytes can store or zipBytes can pack.
 * FactoryLibraryFolders redirects the application's folders to a temporary tree while it lives.
 * loadEveryDefinition holds every sample at once, so its memory figure covers the full library.
 */
#include "LibraryFixtures.h"

#include "engine/ZelvInstrumentDefinition.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <unistd.h>

namespace zelvtest
{
// The values repeat after 512 samples: index 0 gives -0.25, index 256 gives 0 and index 511 gives
// 255/1024. Each step equals 32 steps of 16-bit audio, so integer formats can hold it exactly.
float ramp (int index)
{
    // Steps of 1/1024 inside [-0.25, 0.25): distinct for every index of a short sample.
    return (float) ((index % 512) - 256) / 1024.0f;
}

juce::AudioBuffer<float> rampBuffer (int numChannels, int length)
{
    juce::AudioBuffer<float> samples (numChannels, length);

    // Channels after the first are inverted, so swapped or duplicated stereo channels show up in a
    // comparison.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < length; ++i)
            samples.setSample (channel, i, ramp (i) * (channel == 0 ? 1.0f : -1.0f));

    return samples;
}

juce::MemoryBlock audioFileBytes (const juce::AudioBuffer<float>& samples, AudioFileKind kind, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock bytes;
    // Not deleted here: the writer that createWriterFor returns takes ownership of the stream.
    auto* stream = new juce::MemoryOutputStream (bytes, false);

    std::unique_ptr<juce::AudioFormat> format;

    if (kind == AudioFileKind::wav)
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream, sampleRate,
                                                                              (unsigned int) samples.getNumChannels(),
                                                                              bitsPerSample, {}, 0));
    // The format returns null when it does not support the requested rate, channel count or bit
    // depth.
    jassert (writer != nullptr);
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    // Destroying the writer completes the header and deletes the stream, which trims bytes to the
    // length written. Returning before this would give an unfinished file.
    writer.reset();
    return bytes;
}

juce::MemoryBlock zipBytes (const ZipEntries& entries)
{
    juce::ZipFile::Builder builder;

    // The builder owns each stream and reads it only in writeToStream, so the stream keeps its own
    // copy of the data. The fixed time keeps the clock out of the archive, so equal entries give
    // equal bytes.
    for (const auto& [name, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data, true), 6, name, juce::Time (2024, 0, 1, 12, 0));

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    builder.writeToStream (out, nullptr);
    // Trims the spare capacity off bytes while the stream is still alive, before the block is
    // returned.
    out.flush();
    return bytes;
}

juce::MemoryBlock textBytes (const juce::String& text)
{
    // The size counts UTF-8 bytes, not characters, and leaves out the terminating null.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();

    // replaceWithData deletes the file for empty data; an empty file is wanted here.
    if (bytes.isEmpty())
    {
        // Deleting comes first because create leaves an existing file's contents alone.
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

    // One SAMPLE child per spec, in the given order; instrumentDefinitionText finds samples by
    // that position. Values are written as text in child elements, not as attributes.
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

juce::File builtFactoryLibrary()
{
    const juce::File folder (ZELVANE_FACTORY_LIBRARY_DIR);

    // An empty folder counts as not built. Only files directly inside it are counted, not those in
    // subfolders.
    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles, "*") > 0)
        return folder;

    // Nothing here creates this path, so callers can test whether it exists to see if there is a
    // library to read.
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-factory-library-built");
}

FactoryLibraryFolders::FactoryLibraryFolders (const juce::String& name)
    : rootFolder (juce::File::createTempFile (name))
{
    // createTempFile only picks an unused path; creating the subfolders creates the root as well.
    // They exist before the override below points to them.
    rootFolder.getChildFile ("user").createDirectory();
    rootFolder.getChildFile ("temp").createDirectory();
    rootFolder.getChildFile ("music").createDirectory();
    folders = std::make_unique<ZelvFolders::ScopedOverride> (ZelvFolders::Set { builtFactoryLibrary(), rootFolder.getChildFile ("user"),
                                                                                rootFolder.getChildFile ("temp"),
                                                                                rootFolder.getChildFile ("music") });
}

FactoryLibraryFolders::~FactoryLibraryFolders()
{
    // The override ends before its folders are deleted, so the redirected paths never point to a
    // removed tree. The factory library lies outside the root and stays.
    folders.reset();
    rootFolder.deleteRecursively();
}

LibraryLoad loadEveryDefinition (const ZelvLibrary& library)
{
    LibraryLoad load;
    // Keeps every definition, and so its acquired samples, alive until the memory has been
    // measured.
    std::vector<std::unique_ptr<ZelvInstrumentDefinition>> definitions;

    for (int i = 0; i < library.getNumPackages(); ++i)
    {
        auto* package = library.getPackage (i);

        for (const auto* list : { &package->chanterFiles, &package->droneFiles, &package->effectFiles })
            for (const auto& entry : *list)
            {
                // The reference is to the heap object, so it stays valid when the vector grows.
                auto& definition = *definitions.emplace_back (std::make_unique<ZelvInstrumentDefinition> (entry, package));
                ++load.definitions;

                if (definition.getName().isEmpty() || definition.getNumSamples() == 0)
                    load.problems.add (entry + ": no instrument read");

                for (int s = 0; s < definition.getNumSamples(); ++s)
                {
                    auto* sample = definition.getSample (s);
                    // Acquired whether or not loading succeeds; the last loop releases every
                    // sample once to balance this.
                    sample->acquire();
                    ++load.samples;

                    if (sample->isLoaded())
                    {
                        ++load.loadedSamples;
                        // Widened to 64 bits before multiplying; a stereo sample of 48000 frames
                        // adds 2 * 48000 * 4 = 384000 bytes.
                        load.sampleBytes += (juce::int64) sample->getBuffer()->getNumChannels()
                                            * sample->getLength() * (juce::int64) sizeof (float);
                    }
                    else
                    {
                        load.problems.add (entry + ": sample " + sample->getName() + " (" + sample->getFile() + ") not loaded");
                    }
                }
            }
    }

    // Resident pages of the process (Linux), read while every sample is held.
    const auto statm = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), false);

    // The second field counts resident pages: 25600 pages of 4096 bytes are 104857600 bytes. Where
    // the file cannot be read there are no fields, and residentBytes keeps its initial value.
    if (statm.size() > 1)
        load.residentBytes = statm[1].getLargeIntValue() * (juce::int64) ::sysconf (_SC_PAGESIZE);

    for (auto& definition : definitions)
        for (int s = 0; s < definition->getNumSamples(); ++s)
            definition->getSample (s)->release();

    return load;
}
}
