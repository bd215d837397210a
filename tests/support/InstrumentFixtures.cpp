/*
 * Makes small synthetic instruments and measures the audio rendered from them. Generated samples
 * are gathered into a FixtureInstrument, described as XML by instrumentDefinitionText, and zipped
 * by FixturePackage together with their WAV data. The sample name ties these together, since both
 * the definition and the ZIP entry derive "<name>.wav" from it. The measuring functions at the end
 * keep no state and work on plain float arrays.
 */
#include "InstrumentFixtures.h"

#include "LibraryFixtures.h"

#include <cmath>

namespace zelvtest
{
float rampValue (int index)
{
    // The divisor is a power of two, so neighbouring values stay distinct; index 0 gives 1/65536,
    // index 65535 gives 1.0, and later indices exceed full scale.
    return (float) (index + 1) / 65536.0f;
}

juce::AudioBuffer<float> rampAudio (int length)
{
    juce::AudioBuffer<float> audio (1, length);

    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, rampValue (i));

    return audio;
}

juce::AudioBuffer<float> sineAudio (double frequency, double sampleRate, int length, float amplitude)
{
    juce::AudioBuffer<float> audio (1, length);

    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return audio;
}

FixtureSample loopedSine (const juce::String& name, int note, double frequency, double fileRate, float amplitude)
{
    const int loopLength = (int) fileRate;
    // A whole number of Hz completes whole cycles in one second, so the loop joins without a jump:
    // note 60 at 261.63 Hz becomes 262 cycles in 48000 samples. This relies on fileRate being a
    // whole number too.
    const double wholeHz = std::round (frequency);

    FixtureSample sample;
    sample.name = name;
    // The two samples past the loop end continue the sine, so they match samples 0 and 1, which
    // the loop returns to.
    sample.audio = sineAudio (wholeHz, fileRate, loopLength + 2, amplitude);
    sample.fileRate = fileRate;
    sample.note = note;
    sample.frequency = wholeHz;
    sample.start = 0;
    sample.end = loopLength;
    return sample;
}

FixtureSample loopedRamp (const juce::String& name, int note, int length, int start, int end, int cross, double fileRate)
{
    // The markers are stored unchecked, and the frequency keeps its default because a ramp has no
    // pitch of its own.
    FixtureSample sample;
    sample.name = name;
    sample.audio = rampAudio (length);
    sample.fileRate = fileRate;
    sample.note = note;
    sample.start = start;
    sample.end = end;
    sample.cross = cross;
    return sample;
}

FixtureInstrument sineChanter (const juce::String& entry, const juce::String& name, const std::vector<int>& notes, int bb3,
                               double fileRate)
{
    FixtureInstrument instrument { entry, name, bb3, {} };

    // Twelve notes double the frequency, so note 81 gives 880 Hz; loopedSine then rounds it. A
    // repeated note would repeat the sample name and thus its WAV entry.
    for (const int note : notes)
        instrument.samples.push_back (loopedSine ("N" + juce::String (note), note, 440.0 * std::pow (2.0, (note - 69) / 12.0), fileRate));

    return instrument;
}

juce::String instrumentDefinitionText (const FixtureInstrument& instrument)
{
    std::vector<SampleSpec> specs;

    // The values are positional and must follow the order SampleSpec expects.
    for (const auto& sample : instrument.samples)
        specs.push_back ({ sample.name, sample.name + ".wav", sample.note, sample.start, sample.end, sample.cross, sample.frequency });

    // The library fixtures' document, with each sample's PITCH and GAIN added.
    auto root = juce::parseXML (definitionText (instrument.name, specs, instrument.bb3));
    // The loop below pairs child i with sample i, so the document must hold exactly one child per
    // sample, in the same order.
    jassert (root != nullptr && root->getNumChildElements() == (int) instrument.samples.size());

    for (size_t i = 0; i < instrument.samples.size(); ++i)
    {
        auto* element = root->getChildElement ((int) i);
        element->createNewChildElement ("PITCH")->addTextElement (juce::String (instrument.samples[i].pitch, 9));
        element->createNewChildElement ("GAIN")->addTextElement (juce::String (instrument.samples[i].gain, 6));
    }

    return root->toString();
}

FixturePackage::FixturePackage (const std::vector<FixtureInstrument>& instruments)
{
    ZipEntries entries;

    for (const auto& instrument : instruments)
    {
        // WAV entries carry no instrument prefix, so sample names must differ across all
        // instruments of one package.
        entries.emplace_back (instrument.entry, textBytes (instrumentDefinitionText (instrument)));

        for (const auto& sample : instrument.samples)
            entries.emplace_back (sample.name + ".wav", audioFileBytes (sample.audio, AudioFileKind::wav, sample.fileRate, 32));
    }

    // The package receives a pointer into bytes. That member is declared before package and so
    // destroyed after it, which keeps the memory valid for the package's whole life.
    bytes = zipBytes (entries);
    package = std::make_unique<ZelvLibraryPackage> (bytes.getData(), (int) bytes.getSize());
}

FixturePackage::~FixturePackage() = default;

std::unique_ptr<juce::XmlElement> noteElement (const juce::String& instrument, const juce::String& sample, bool activeAtStart)
{
    auto element = std::make_unique<juce::XmlElement> ("NOTE");
    element->setAttribute ("NAME", sample);
    element->setAttribute ("INSTRUMENT", instrument);
    element->setAttribute ("SAMPLE", sample);

    if (activeAtStart)
        element->setAttribute ("ACTIVEATSTART", 1);

    return element;
}

juce::XmlElement voiceElement (const juce::String& instrument, const std::vector<juce::String>& samples, bool chanter,
                               int reference)
{
    juce::XmlElement voice ("VOICE");
    voice.setAttribute ("ISCHANTER", chanter ? 1 : 0);
    voice.setAttribute ("MONO", chanter ? 1 : 0);
    voice.setAttribute ("FONDAMENTALE", reference);

    // The voice takes ownership of each released element and deletes it.
    for (const auto& sample : samples)
        voice.addChildElement (noteElement (instrument, sample, true).release());

    return voice;
}

double zeroCrossingFrequency (const float* data, int count, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < count; ++i)
    {
        // Strict on one side only, so a sample of exactly 0 counts once: -1, 0, 1 crosses only at
        // the 0.
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            // Both differences are negative, so the fraction is positive: -0.25 followed by 0.75
            // crosses 0.25 of a sample after i - 1.
            const double t = (i - 1) + data[i - 1] / (double) (data[i - 1] - data[i]);

            if (crossings == 0)
                first = t;

            last = t;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0.0;

    // N crossings span N - 1 periods: 11 crossings over 1000 samples at 48000 Hz give 480 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

double centsBetween (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

double toneAmplitude (const float* data, int count, double sampleRate, double frequency)
{
    double re = 0.0, im = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += data[i] * std::cos (phase);
        im += data[i] * std::sin (phase);
    }

    // Combining both sums makes the result independent of phase. Over whole cycles a sine of
    // amplitude 0.5 in 48000 samples sums to 12000, and 2 * 12000 / 48000 restores 0.5; partial
    // cycles make it approximate.
    return count > 0 ? 2.0 * std::sqrt (re * re + im * im) / count : 0.0;
}

double rms (const float* data, int count)
{
    if (count <= 0)
        return 0.0;

    double sum = 0.0;

    for (int i = 0; i < count; ++i)
        sum += (double) data[i] * data[i];

    return std::sqrt (sum / count);
}
}
