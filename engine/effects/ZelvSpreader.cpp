/*
 * Turns the volume parameter and the sample rate into settings for eight shelves and runs those
 * shelves on the audio through a fade. Parameter reactions only store gains and Q and mark a
 * change. The next block that passes the on/off check takes that mark and hands the settings on,
 * so the filters are recomputed from process.
 */
#include "engine/effects/ZelvSpreader.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"

#include <cmath>

ZelvSpreader::ZelvSpreader (ZelvAbstractParameterManager& registry)
    : ZelvGenericEffect (registry),
      ON (ownBool (ZelvIds::SPREAD_ON)),
      VOLUME (ownDouble (ZelvIds::SPREAD_VOLUME))
{
    // Width of a band in octaves: log2 (4000 / 300) / 8 is about 0.467, so band 0 runs from 300 to
    // about 415 Hz, centred near 353 Hz.
    const double c = std::log2 (highestFrequency / lowestFrequency) / numBands;
    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        const double low = lowestFrequency * std::exp2 ((double) i * c);
        const double high = lowestFrequency * std::exp2 ((double) (i + 1) * c);
        centres[i] = lowestFrequency * std::exp2 (((double) i + 0.5) * c);
        bandwidths[i] = high - low;
        gains[i] = VOLUME->getDoubleValue();
        Q[i] = 0.0;
    }
    // The filters stay inactive (they pass the signal) until the sample rate is known.
}

ZelvSpreader::~ZelvSpreader() = default;

void ZelvSpreader::updateBand (int band)
{
    const auto b = (size_t) band;
    // Bands are equally wide in octaves, so this ratio is the same for each: about 353 / 115 *
    // 0.5, or 1.54.
    Q[b] = centres[b] / bandwidths[b] * 0.5;
    settingsChanges.changed();
}

ZelvShelfSpreader::Settings ZelvSpreader::settings() const
{
    return ZelvShelfSpreader::Settings::of (centres, Q, gains);
}

void ZelvSpreader::followVolume()
{
    for (int band = 0; band < numBands; ++band)
    {
        gains[(size_t) band] = VOLUME->getDoubleValue();
        updateBand (band);
    }
}

void ZelvSpreader::process (float* left, float* right, int numSamples)
{
    // Returning before the mark is taken leaves changes made meanwhile pending for the first block
    // that is processed again.
    if (! fade.follow (ON->getBoolValue()))
        return;

    if (settingsChanges.take())
        spread.setSettings (settings());
    fade.process (left, right, numSamples, [this] (float* l, float* r, int n) { spread.process (l, r, n); });
}

void ZelvSpreader::parameterChanged (ZelvParameter* parameter)
{
    // ON needs no copying here, as process reads it at each block.
    if (parameter == VOLUME)
        followVolume();

    markPresetModified();
}

void ZelvSpreader::setSampleRate (double rate)
{
    ZelvGenericEffect::setSampleRate (rate);
    for (int band = 0; band < numBands; ++band)
        updateBand (band);
    spread.prepare (rate);
    fade.prepare (rate);
    settingsChanges.changed();  // the prepared filters take the settings afresh
}

void ZelvSpreader::readXml (const juce::XmlElement& element, int)
{
    if (! isTag (element, "SPREADER"))
        return;

    readBool (element, "ACTIVE", ON);
    readReal (element, "GAIN", VOLUME, 1.3);
    // Copies the volume to the bands whether or not the read above led to parameterChanged.
    followVolume();
}

void ZelvSpreader::writeXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("SPREADER");
    element->setAttribute ("ACTIVE", ON->getBoolValue() ? 1 : 0);
    element->setAttribute ("GAIN", VOLUME->getDoubleValue());
}

void ZelvSpreader::resetToDefaults()
{
    setDefault (VOLUME, false);
    ON->setBoolValue (false, false, false);
}
