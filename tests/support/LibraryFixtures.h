#pragma once

#include "engine/ZelvLibrary.h"
#include "platform/ZelvFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

// Building blocks for library fixtures made by the tests themselves: audio files written by
// JUCE's own writers, ZIP archives built with juce::ZipFile::Builder, definition documents.
namespace zelvtest
{
enum class AudioFileKind { wav, aiff };

// A sample of the given length whose value at index i is ramp (i): easy to check after loading.
juce::AudioBuffer<float> rampBuffer (int numChannels, int length);
float ramp (int index);

// The bytes of a 16-bit (or the given depth) audio file holding the buffer.
juce::MemoryBlock audioFileBytes (const juce::AudioBuffer<float>& samples, AudioFileKind kind = AudioFileKind::wav,
                                  double sampleRate = 44100.0, int bitsPerSample = 16);

// A ZIP archive of the named entries, in the given order.
using ZipEntries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;
juce::MemoryBlock zipBytes (const ZipEntries& entries);

juce::MemoryBlock textBytes (const juce::String& text);

// Writes the bytes to the file, creating its folders. Returns the file.
juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes);
juce::File writeText (const juce::File& file, const juce::String& text);

// One sample element of a definition document.
struct SampleSpec
{
    juce::String name, file;
    int note = 0, start = 0, end = 0, cross = 0;
    double frequency = 440.0;
};

// A "ZELV_INSTRUMENT" document with the given name, Bb3 and samples.
juce::String definitionText (const juce::String& instrumentName, const std::vector<SampleSpec>& samples, int bb3 = 70);

// The factory library that the build makes from the project's content (the content tool's
// output in the build tree), or a folder that does not exist while the build has made none.
juce::File builtFactoryLibrary();

// The built factory library, with user and temporary folders of one test's own, while it lives.
class FactoryLibraryFolders
{
public:
    explicit FactoryLibraryFolders (const juce::String& name = "zelvfactory");
    ~FactoryLibraryFolders();

    const juce::File& root() const noexcept { return rootFolder; }

private:
    juce::File rootFolder;
    std::unique_ptr<ZelvFolders::ScopedOverride> folders;
};

// Every instrument definition of the catalogue ("*.CHT", "*.DRO", "*.FX" of every package) read
// and every sample of it loaded once, as the voices do when they first load their instruments.
struct LibraryLoad
{
    int definitions = 0, samples = 0, loadedSamples = 0;
    juce::int64 sampleBytes = 0;      // audio data held while everything is loaded
    juce::int64 residentBytes = 0;    // the process's resident memory at that moment (0 if unknown)
    juce::StringArray problems;       // "<entry>: <what went wrong>"
};

LibraryLoad loadEveryDefinition (const ZelvLibrary& library);
}
