#include "engine/ZelvSampleDefinition.h"

#include "engine/ZelvLibraryPackage.h"
#include "platform/ZelvOwnFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <limits>

namespace
{
// The whole text of the first child whose tag is the given name in any case, or the default.
juce::String valueText (const juce::XmlElement& sample, const char* tag, const char* defaultText)
{
    for (auto* child : sample.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child->getAllSubText();

    return defaultText;
}

// A decimal number with optional blanks before it; anything unreadable, infinite or NaN is 0.
double realValue (const juce::XmlElement& sample, const char* tag, const char* defaultText)
{
    const auto value = valueText (sample, tag, defaultText).getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

// The leading decimal integer (blanks, an optional sign, digits), 0 without digits; values
// beyond the 32-bit range stop at its ends.
int integerValue (const juce::XmlElement& sample, const char* tag, const char* defaultText)
{
    const auto value = valueText (sample, tag, defaultText);
    auto text = value.getCharPointer();

    while (text.isWhitespace())
        ++text;

    bool negative = false;

    if (*text == '-' || *text == '+')
        negative = (text.getAndAdvance() == '-');

    juce::int64 number = 0;
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;

    while (text.isDigit())
        number = juce::jmin (limit, number * 10 + (text.getAndAdvance() - '0'));

    if (negative)
        number = -number;

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), number);
}

// Sample data is read from files and allocated: that belongs to the message thread (or to a
// program without a message loop), never to the audio thread.
[[maybe_unused]] bool mayHandleSampleData()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages == nullptr || messages->isThisTheMessageThread();
}

// The ranges a real instrument's samples keep to. A value beyond them (a damaged or hostile
// file: a gain of 3e38 would make the output explode) is limited, and the correction kept for
// the user.
struct Limit
{
    const char* tag;
    double lowest, highest;
};

constexpr Limit frequencyLimit { "FREQ", 0.0, 20000.0 };
constexpr Limit pitchLimit { "PITCH", 1.0 / 16.0, 16.0 };
constexpr Limit gainLimit { "GAIN", 0.0, 16.0 };

template <typename Number>
Number limited (Number value, const Limit& limit, juce::StringArray& corrections)
{
    const auto kept = (Number) juce::jlimit (limit.lowest, limit.highest, (double) value);

    if (kept != value)
        corrections.add (juce::String (limit.tag) + " " + juce::String ((double) value) + " is out of range ("
                         + juce::String (limit.lowest) + " to " + juce::String (limit.highest) + "); "
                         + juce::String ((double) kept) + " is used");

    return kept;
}

int notNegative (int value, const char* tag, juce::StringArray& corrections)
{
    if (value >= 0)
        return value;

    corrections.add (juce::String (tag) + " " + juce::String (value) + " is negative; 0 is used");
    return 0;
}
}

ZelvSampleDefinition::ZelvSampleDefinition (const juce::XmlElement& sample, ZelvLibraryPackage* samplePackage)
    : name (valueText (sample, "NAME", "")),
      file (valueText (sample, "FILE", "")),
      package (samplePackage),
      frequency (realValue (sample, "FREQ", "0.0")),
      pitch (realValue (sample, "PITCH", "1.0")),
      note (integerValue (sample, "NOTE", "0")),
      loopStart (integerValue (sample, "START", "0")),
      loopEndAsRead (integerValue (sample, "END", "0")),
      crossFade (integerValue (sample, "CROSS", "0")),
      firstMark (integerValue (sample, "FIRSTM", "0")),
      secondMark (integerValue (sample, "SECONDM", "0")),
      searchMaximum (integerValue (sample, "SEARCHMAX", "0") != 0)
{
    const auto narrowed = (float) realValue (sample, "GAIN", "1.0");
    gain = limited (std::isfinite (narrowed) ? narrowed : 0.0f, gainLimit, corrections);
    frequency = limited (frequency, frequencyLimit, corrections);

    if (pitch > 0.0)
    {
        pitch = limited (pitch, pitchLimit, corrections);
    }
    else
    {
        corrections.add ("PITCH " + juce::String (pitch) + " is not above 0; 1 is used");
        pitch = 1.0;
    }

    loopStart = notNegative (loopStart, "START", corrections);
    crossFade = notNegative (crossFade, "CROSS", corrections);

    if (loopEndAsRead < 0)
        corrections.add ("END " + juce::String (loopEndAsRead) + " is negative; the sample is not loaded");

    loopEnd = loopEndAsRead;
}

ZelvSampleDefinition::~ZelvSampleDefinition()
{
    unloadData();
}

void ZelvSampleDefinition::acquire()
{
    jassert (mayHandleSampleData());

    if (useCount == 0)
        loadData();

    ++useCount;
}

void ZelvSampleDefinition::release()
{
    jassert (mayHandleSampleData());
    jassert (useCount > 0);

    if (useCount <= 0)
        return;

    if (--useCount == 0)
        unloadData();
}

void ZelvSampleDefinition::loadData()
{
    unloadData();
    loopEnd = loopEndAsRead;

    if (package == nullptr)
        return;

    // Another instance's definition of the same entry may hold the data already.
    const auto identity = package->entryIdentity (file);
    const auto key = identity.isNotEmpty() ? identity + "|" + juce::String (loopEndAsRead) : juce::String();

    if (auto shared = ZelvSampleDataCache::find (key))
        return useData (std::move (shared));

    auto read = std::make_unique<ZelvSampleDataCache::Data>();

    if (readData (*read))
        useData (ZelvSampleDataCache::keep (key, std::move (read)));
}

bool ZelvSampleDefinition::readData (ZelvSampleDataCache::Data& read)
{
    // A missing file is told by the package.
    auto stream = package->createInputStream (file);

    if (stream == nullptr)
        return false;

    const auto tell = [this] (const juce::String& problem)
    {
        ZelvOwnFiles::tellDamaged (package->describeEntry (file), problem);
        return false;
    };
    const auto streamBytes = stream->getTotalLength();
    std::unique_ptr<juce::AudioFormatReader> reader;
    const bool wav = file.endsWithIgnoreCase (".wav");

    if (wav)
        reader.reset (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    else if (file.endsWithIgnoreCase ("aiff"))
        reader.reset (juce::AiffAudioFormat().createReaderFor (stream.release(), true));
    else
        return tell ("the sample's file name ends neither in .wav nor in .aiff, so it cannot be read");

    if (reader == nullptr)
        return tell (juce::String ("the sample is not ") + (wav ? "a WAV" : "an AIFF")
                     + " file that can be read (it is empty, or its header is damaged)");

    // A rate no audio file has (0 in a damaged header) would stall or race the resampler.
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0) || reader->numChannels == 0)
        return tell ("the sample's header gives a sample rate of " + juce::String (reader->sampleRate) + " Hz and "
                     + juce::String (reader->numChannels) + " channel(s), which no sound has");

    fileSampleRate = read.fileSampleRate = reader->sampleRate;
    fileBitDepth = read.fileBitDepth = (int) reader->bitsPerSample;

    // A header may claim more frames than the file holds: never allocate for more than are there.
    auto frames = reader->lengthInSamples;
    const auto bytesPerFrame = juce::jmax (1, (int) reader->numChannels * (int) reader->bitsPerSample / 8);

    if (streamBytes >= 0 && frames > streamBytes / bytesPerFrame)
    {
        frames = streamBytes / bytesPerFrame;
        tell ("the sample is cut off (it holds less sound than its header says); what is there plays");
    }

    // The sample after the loop end receives a copy of the first one, so the data needs at
    // least two samples and the loop end can be at most the last sample but one. A negative
    // loop end has no meaning (the definition's notice says so): such a sample stays unloaded.
    if (loopEndAsRead < 0)
        return false;

    if (frames < 2)
        return tell ("the sample holds no sound");

    if (frames > std::numeric_limits<int>::max())
        return tell ("the sample is too long to be played");

    const auto fileLength = (int) frames;

    if (loopEnd == 0 || loopEnd > fileLength - 2)
        loopEnd = fileLength - 2;

    const int kept = juce::jmin (fileLength, loopEnd + 2);

    try
    {
        read.buffer.setSize (2, kept);
    }
    catch (const std::bad_alloc&)
    {
        return tell ("there is not enough memory for the sample");
    }

    if (! reader->read (&read.buffer, 0, kept, 0, true, true))
        return tell ("the sample's sound cannot be read");

    read.buffer.setSample (0, loopEnd + 1, read.buffer.getSample (0, 0));
    read.loopEnd = loopEnd;
    return true;
}

void ZelvSampleDefinition::useData (ZelvSampleDataCache::Shared shared)
{
    data = std::move (shared);
    fileSampleRate = data->fileSampleRate;
    fileBitDepth = data->fileBitDepth;
    loopEnd = data->loopEnd;
    length = data->buffer.getNumSamples();
    loaded = true;
}

void ZelvSampleDefinition::unloadData()
{
    data.reset();
    length = 0;
    loaded = false;
}
