/*
 * Turns one bound sample into a stream of samples, looping or played once, and keeps the gains and
 * pitch fields that go with it. setDefinition binds a sample and copies its data pointer and
 * markers into the note, so that the render reads the copy and not the definition. start sets the
 * note playing; read then takes the plain copy where it can and produceAcrossLoop where a block
 * meets the loop end or its cross-fade. getNextAudioBlock adds the gains on top of read. A change
 * of sample and a render exclude each other through the swapping flag and the render counts.
 */
#include "engine/SampleNote.h"

#include "engine/ZelvSampleDefinition.h"
#include "platform/ZelvXmlReader.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace
{
double semitoneFactor (int semitones)
{
    // 12 semitones give 2, -12 give 0.5 and 0 gives 1.
    return std::pow (2.0, semitones / 12.0);
}

juce::String textAttribute (const juce::XmlElement& element, const char* name)
{
    return element.getStringAttribute (name, "DEFAULT");
}

// A note's level and pitch as a preset may hold them: what is not a finite number is absent,
// and no note goes beyond four octaves or 24 dB, whatever a damaged file says.
constexpr double maximumNoteGain = 16.0;

double positiveFactor (const juce::XmlElement& element, const char* name)
{
    const auto factor = ZelvXmlReader::getFiniteDouble (element, name, 1.0);
    // Zero and negative values count as absent and become 1, not the lower limit; 20 becomes 16
    // and 0.01 becomes 0.0625.
    return factor > 0.0 ? juce::jlimit (1.0 / 16.0, 16.0, factor) : 1.0;
}
}

SampleNote::SampleNote (const juce::XmlElement* element, int voiceTranspositionSemitones)
{
    // Without an element the fields keep the defaults of their declarations, looping included.
    if (element != nullptr)
    {
        name = textAttribute (*element, "NAME");
        instrumentName = textAttribute (*element, "INSTRUMENT");
        sampleName = textAttribute (*element, "SAMPLE");
        pitch = positiveFactor (*element, "PITCH");
        temperedPitch = positiveFactor (*element, "TMPPITCH");
        gain = (float) juce::jlimit (0.0, maximumNoteGain, ZelvXmlReader::getFiniteDouble (*element, "GAIN", 1.0));
        pan = (float) juce::jlimit (-1.0, 1.0, ZelvXmlReader::getFiniteDouble (*element, "PAN", 0.0));
        setTransposition (element->getIntAttribute ("TRANSPOSITION", 0));
        activeAtStart = element->getBoolAttribute ("ACTIVEATSTART", false);
        loop = element->getBoolAttribute ("LOOP", true);
        // Remembered so that writeXml can tell a LOOP that was read from the default, and leave
        // the attribute out for the latter.
        loopRead = element->hasAttribute ("LOOP");
    }

    // Comes from the voice, not from the element, and writeXml does not store it.
    setVoiceTransposition (voiceTranspositionSemitones);
}

SampleNote::~SampleNote()
{
    releaseDefinition();
}

void SampleNote::releaseDefinition()
{
    // A borrowed definition was never acquired by this note, so releasing it would give up a use
    // that belongs to the other note.
    if (definition != nullptr && ! borrowed)
        definition->release();

    definition = nullptr;
    borrowed = false;
    // With no definition this sets data to null and the markers to 0, so that no pointer into the
    // released sample remains.
    copyDefinitionView();
}

void SampleNote::copyDefinitionView() noexcept
{
    const auto* buffer = definition != nullptr && definition->isLoaded() ? definition->getBuffer() : nullptr;
    // A definition that is not loaded, or has no channels, leaves data null, and read then reports
    // silence.
    data = buffer != nullptr && buffer->getNumChannels() > 0 ? buffer->getReadPointer (0) : nullptr;
    markers.length = definition != nullptr ? definition->getLength() : 0;
    markers.loopStart = definition != nullptr ? juce::jmax (0, definition->getLoopStart()) : 0;
    markers.loopEnd = definition != nullptr ? definition->getLoopEnd() : 0;
    markers.crossFade = definition != nullptr ? juce::jmax (0, definition->getCrossFade()) : 0;
    // With length 10000, loop end 9000 and cross-fade 500 this is 8501. The zone starts at 8500,
    // but its first sample has fade weight 0, so a plain copy may still include it. Without a
    // cross-fade the loop end itself, 9000, is the limit.
    plainEnd = juce::jmin (markers.length, markers.loopEnd, markers.loopEnd - markers.crossFade + 1);
}

std::unique_ptr<SampleNote> SampleNote::oneShotReaderOf (const SampleNote& other)
{
    juce::XmlElement element ("NOTE");
    // LOOP 0 makes the constructor build a note that does not loop.
    element.setAttribute ("LOOP", 0);
    auto reader = std::make_unique<SampleNote> (&element, 0);
    reader->definition = other.definition;
    // The definition is set directly rather than through setDefinition, which would acquire it;
    // this flag keeps the destructor from releasing it.
    reader->borrowed = true;
    reader->packageIndex = other.packageIndex;
    reader->sampleIndex = other.sampleIndex;
    reader->copyDefinitionView();
    reader->updateNoteNumber();
    return reader;
}

void SampleNote::prepareToPlay (int, double rate)
{
    sampleRate = rate;
}

void SampleNote::setDefinition (ZelvSampleDefinition* newDefinition, int newPackageIndex, int newSampleIndex,
                                const juce::String& newInstrumentName)
{
    // Raised before the counts are checked, while read raises its count before it looks at the
    // flag. Whichever side comes second therefore sees the other; in the opposite order both could
    // go ahead, and the render would read data being released.
    swapping.store (true);

    // A render that entered before the flag was seen finishes with the old data first.
    while (renders.load() != 0 || (groupRenders != nullptr && groupRenders->load() != 0))
        std::this_thread::yield();

    // For the same definition the position, the indices and the names all stay as they are, even
    // if other ones are passed.
    if (newDefinition != definition)
    {
        releaseDefinition();

        if (newDefinition != nullptr)
            newDefinition->acquire();

        definition = newDefinition;
        // Goes through setGainField so that the change is counted and getRenderGains works its
        // gains out anew.
        setGainField (sampleGain, newDefinition != nullptr ? newDefinition->getGain() : 1.0f);
        packageIndex = newPackageIndex;
        sampleIndex = newSampleIndex;
        sampleName = newDefinition != nullptr ? newDefinition->getName() : juce::String ("unknown");
        instrumentName = newInstrumentName;
        // The old position may lie beyond the end of the new sample.
        position = 0;
        copyDefinitionView();
        updateNoteNumber();
    }

    // Lowered last, once data, markers and position all belong to the new sample.
    swapping.store (false);
}

// Writes the attributes the constructor reads. The voice's transposition, the side and the spread
// position are left out, and a pitch beyond the constructor's limits is limited when read back.
void SampleNote::writeXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("NOTE");
    element->setAttribute ("NAME", name);
    element->setAttribute ("INSTRUMENT", instrumentName);
    element->setAttribute ("SAMPLE", sampleName);
    element->setAttribute ("PITCH", getPitch());
    element->setAttribute ("TMPPITCH", getTemperedPitch());
    element->setAttribute ("GAIN", (double) getGain());
    element->setAttribute ("PAN", (double) getPan());
    element->setAttribute ("TRANSPOSITION", getTransposition());
    element->setAttribute ("ACTIVEATSTART", isActiveAtStart() ? 1 : 0);

    // A note that does not loop says so again; one that was read with LOOP keeps it.
    if (! loop || loopRead)
        element->setAttribute ("LOOP", loop ? 1 : 0);
}

void SampleNote::start (bool fromStart)
{
    // A one-shot that has played to its end is restarted from the beginning, like a note that
    // is off, rather than from wherever its last block left the position.
    if (state == NoteEnvelopeState::Off || ! playing)
    {
        // A note still sounding skips this branch and keeps both its level and its position.
        level = 0.0f;
        position = fromStart ? 0 : markers.loopStart;
    }

    playing = true;
    state = NoteEnvelopeState::Attack;
}

void SampleNote::cut()
{
    playing = false;
    position = 0;
    // Off makes the next start begin anew; the level is left alone, since start then sets it to 0.
    state = NoteEnvelopeState::Off;
}

void SampleNote::updateNoteNumber() noexcept
{
    // A sample at note 60 transposed by 2 gives 62. The voice's transposition is not included, so
    // setVoiceTransposition has no need to call this.
    noteNumber = definition != nullptr ? definition->getNote() + getTransposition() : 1;
}

int SampleNote::getSampleNote() const noexcept
{
    return definition != nullptr ? definition->getNote() : 0;
}

double SampleNote::getSampleFileRate() const noexcept
{
    return definition != nullptr ? definition->getFileSampleRate() : 0.0;
}

double SampleNote::getNaturalPitchFactor() const noexcept
{
    const double samplePitch = definition != nullptr ? definition->getPitch() : 1.0;
    // A transposition of 12 and a voice transposition of -12 cancel out: 2 * 0.5 leaves the note's
    // pitch times the sample's.
    return transpositionFactor * getPitch() * voiceTranspositionFactor * samplePitch;
}

double SampleNote::getTemperedPitchFactor() const noexcept
{
    const double samplePitch = definition != nullptr ? definition->getPitch() : 1.0;
    return transpositionFactor * getTemperedPitch() * voiceTranspositionFactor * samplePitch;
}

double SampleNote::getBaseFrequency() const noexcept
{
    if (definition == nullptr)
        return 0.0;

    // A 440 Hz sample of pitch 1, transposed by 12 in a voice at 0, has a base of 880 Hz.
    return voiceTranspositionFactor * transpositionFactor * definition->getPitch() * definition->getFrequency();
}

double SampleNote::getNaturalFrequency() const noexcept
{
    return getBaseFrequency() * getPitch();
}

double SampleNote::getTemperedFrequency() const noexcept
{
    return getBaseFrequency() * getTemperedPitch();
}

void SampleNote::setNaturalFrequency (double hz) noexcept
{
    const auto base = getBaseFrequency();

    // Inverts getNaturalFrequency: on a base of 880 Hz, 884.4 Hz gives pitch 1.005. A base of 0 or
    // an hz that is not finite leaves the pitch as it was.
    if (base > 0.0 && std::isfinite (hz))
        pitch = hz / base;
}

void SampleNote::setTemperedFrequency (double hz) noexcept
{
    const auto base = getBaseFrequency();

    if (base > 0.0 && std::isfinite (hz))
        temperedPitch = hz / base;
}

void SampleNote::setTransposition (int semitones) noexcept
{
    transposition = semitones;
    transpositionFactor = semitoneFactor (semitones);
    // The transposition is part of the note number, which the render reads ready-made.
    updateNoteNumber();
}

void SampleNote::setVoiceTransposition (int semitones) noexcept
{
    voiceTransposition = semitones;
    voiceTranspositionFactor = semitoneFactor (semitones);
}

void SampleNote::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const int s = info.startSample, n = info.numSamples;

    if (n <= 0)
        return;

    float* first = buffer.getWritePointer (0, s);

    if (! read (first, n))
    {
        // read has cleared the first channel only; this silences the region in the others as well.
        info.clearActiveBufferRegion();
        return;
    }

    // A buffer with one channel is treated like firstChannelOnly, since there is no channel 1 to
    // write.
    const bool firstOnly = firstChannelOnly.load (std::memory_order_relaxed) || buffer.getNumChannels() < 2;
    const auto gains = getChannelGains (firstOnly);

    // Must come before the first channel is multiplied in place, or the second would carry both
    // gains.
    if (! firstOnly)
        juce::FloatVectorOperations::copyWithMultiply (buffer.getWritePointer (1, s), first, gains.second, n);

    juce::FloatVectorOperations::multiply (first, gains.first, n);
}

void SampleNote::copyData (int from, float* out, int count) const
{
    const int length = markers.length;
    // Only indices inside the kept data are read; anything outside reads as silence.
    const int begin = juce::jlimit (0, count, -from);
    // With length 100, from 90 and count 20, begin is 0 and end is 10: ten samples are copied and
    // ten cleared. With from -5 the first five are cleared instead, and copying starts at index 0.
    const int end = juce::jlimit (begin, count, length - from);

    if (begin > 0)
        juce::FloatVectorOperations::clear (out, begin);

    if (end > begin)
        juce::FloatVectorOperations::copy (out + begin, data + from + begin, end - begin);

    if (count > end)
        juce::FloatVectorOperations::clear (out + end, count - end);
}

bool SampleNote::skip (int n)
{
    // Takes the same path as read, so the position, the wrap at the loop end and the stop of a
    // one-shot come out the same.
    return read (nullptr, n);
}

void SampleNote::produceAcrossLoop (float* out, int n)
{
    const int length = markers.length;
    const int loopStart = markers.loopStart;
    const int loopEnd = markers.loopEnd;
    const int cross = markers.crossFade;
    const int zoneStart = loopEnd - cross;
    // A loop that holds no sample cannot repeat: such a note plays to its loop end and stops.
    const bool looping = loop && loopEnd > loopStart;

    // setPosition accepts any value, so a negative position is raised to 0 here.
    int p = juce::jmax (0, getPosition());
    int done = 0;

    // Each pass copies up to the loop end; a loop shorter than the request is passed through as
    // often as the request needs, every pass cross-faded the same way.
    while (done < n)
    {
        if (p >= loopEnd)
        {
            p = loopStart;

            if (! looping)
            {
                // The caller still gets n samples, the rest of them silent; read returns true for
                // this block and false from the next one on.
                if (out != nullptr)
                    juce::FloatVectorOperations::clear (out + done, n - done);
                playing = false;
                // Not a place to resume from: start sets the position anew for a note that is no
                // longer playing.
                p = loopStart + (n - done);
                break;
            }
        }

        // At least 1, because p is below the loop end here: a wrap goes on only when the loop
        // holds a sample. Without that the loop would not advance. A loop from 100 to 130 read for
        // 100 samples from 100 takes passes of 30, 30, 30 and 10.
        const int c = juce::jmin (n - done, loopEnd - p);
        float* chunk = out != nullptr ? out + done : nullptr;

        if (chunk != nullptr)
            copyData (p, chunk, c);

        // Cross-fade the part of the chunk inside [loopEnd - cross, loopEnd) with the samples
        // that follow the loop start: the tail fades out, the loop's beginning fades in.
        if (chunk != nullptr && cross > 0 && p + c - 1 > zoneStart)
        {
            // The chunk may begin before the zone: with p 940, c 20 and the zone at 950, a is 950
            // and m is 10, so the first ten samples stay as copied.
            const int a = juce::jmax (p, zoneStart);
            const int m = p + c - a;

            for (int k = 0; k < m; ++k)
            {
                const int intoZone = a - zoneStart + k;
                const float weight = (float) intoZone / (float) cross;
                const int from = loopStart + intoZone;
                // A loop start close to the end of the data can put this index past it; such
                // samples count as silence.
                const float fadeIn = from >= 0 && from < length ? data[from] : 0.0f;
                chunk[a - p + k] = chunk[a - p + k] * (1.0f - weight) + fadeIn * weight;
            }
        }

        p += c;
        done += c;

        // Handles a one-shot that ends inside the block. One that ends exactly with the block
        // still counts as playing, and the next call stops it at the top of the loop.
        if (done < n && ! looping)
        {
            if (out != nullptr)
                juce::FloatVectorOperations::clear (out + done, n - done);
            playing = false;
            p = loopStart + (n - done);
            break;
        }
    }

    // May equal the loop end; the wrap is then left to the next call.
    position = p;
    prefetchFrom (data, length, p, n);
}
