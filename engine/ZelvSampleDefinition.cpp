#include "engine/ZelvSampleDefinition.h"

#include "engine/ZelvLibraryPackage.h"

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
    gain = std::isfinite (narrowed) ? narrowed : 0.0f;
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

    auto stream = package->createInputStream (file);

    if (stream == nullptr)
        return;

    const auto streamBytes = stream->getTotalLength();
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (file.endsWithIgnoreCase (".wav"))
        reader.reset (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    else if (file.endsWithIgnoreCase ("aiff"))
        reader.reset (juce::AiffAudioFormat().createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return;

    fileSampleRate = reader->sampleRate;
    fileBitDepth = (int) reader->bitsPerSample;

    // A header may claim more frames than the file holds: never allocate for more than are there.
    auto frames = reader->lengthInSamples;
    const auto bytesPerFrame = juce::jmax (1, (int) reader->numChannels * (int) reader->bitsPerSample / 8);

    if (streamBytes >= 0)
        frames = juce::jmin (frames, streamBytes / bytesPerFrame);

    // The sample after the loop end receives a copy of the first one, so the data needs at
    // least two samples and the loop end can be at most the last sample but one. A negative
    // loop end has no meaning: such a sample stays unloaded.
    if (frames < 2 || frames > std::numeric_limits<int>::max() || loopEndAsRead < 0)
        return;

    const auto fileLength = (int) frames;

    if (loopEnd == 0 || loopEnd > fileLength - 2)
        loopEnd = fileLength - 2;

    const int kept = juce::jmin (fileLength, loopEnd + 2);

    try
    {
        buffer = std::make_unique<juce::AudioBuffer<float>> (2, kept);
    }
    catch (const std::bad_alloc&)
    {
        buffer.reset();
        return;
    }

    if (! reader->read (buffer.get(), 0, kept, 0, true, true))
    {
        buffer.reset();
        return;
    }

    buffer->setSample (0, loopEnd + 1, buffer->getSample (0, 0));
    length = kept;
    loaded = true;
}

void ZelvSampleDefinition::unloadData()
{
    buffer.reset();
    length = 0;
    loaded = false;
}
