/*
 * Turns three gain parameters into a stereo tone control for one of two chains, chosen at
 * construction. Parameter changes, XML reading and a new sample rate refresh the band values and
 * raise a change mark. The next block that runs takes the mark and hands the whole set to the
 * filters, so they are recomputed only when something moved. Each block starts with startBlock,
 * which follows the switch, and then runs through the fade.
 */
#include "engine/effects/ZelvEQ.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"

namespace
{
// Indexed like bandGain. Both readXml and writeXml use these names, so renaming or reordering them
// would misread saved presets.
constexpr const char* gainAttributes[ZelvEQ::numBands] { "Gain0", "Gain1", "Gain2" };
}

ZelvEQ::ZelvEQ (ZelvAbstractParameterManager& registry, bool isChanter)
    : ZelvGenericEffect (registry),
      BASS (ownDouble (isChanter ? ZelvIds::EQ_CHT_BASS : ZelvIds::EQ_DRO_BASS)),
      MID (ownDouble (isChanter ? ZelvIds::EQ_CHT_MID : ZelvIds::EQ_DRO_MID)),
      TREB (ownDouble (isChanter ? ZelvIds::EQ_CHT_TREB : ZelvIds::EQ_DRO_TREB)),
      ON (ownBool (isChanter ? ZelvIds::EQ_CHT_ON : ZelvIds::EQ_DRO_ON)),
      frequencies (isChanter ? std::array<double, numBands> { 500.0, 2067.0, 4944.0 }
                             : std::array<double, numBands> { 386.0, 1342.0, 6168.0 }),
      gains { BASS->getDoubleValue(), MID->getDoubleValue(), TREB->getDoubleValue() },
      Q {},
      bandwidths { 1000.0, 5000.0, 10000.0 },
      chanter (isChanter)
{
    sampleRate = 48000.0;
    for (int band = 0; band < numBands; ++band)
        updateBand (band);
    equaliser.prepare (sampleRate);
}

ZelvEQ::~ZelvEQ() = default;

ZelvDoubleParameter* ZelvEQ::bandGain (int band) const
{
    // Any index other than 0 or 1 gives the treble gain.
    return band == 0 ? BASS : (band == 1 ? MID : TREB);
}

double ZelvEQ::getEffectiveFrequency (int band) const
{
    return ZelvBiquadLanes::usableFrequency (frequencies[(size_t) band], sampleRate);
}

void ZelvEQ::updateBand (int band)
{
    const auto b = (size_t) band;
    // The quality is centre over width: the chanter's first band gives 500 / 1000 = 0.5, the
    // drone's 386 / 1000 = 0.386.
    Q[b] = frequencies[b] / bandwidths[b];
    settingsChanges.changed();
}

ZelvShelfEqualiser::Settings ZelvEQ::settings() const
{
    return ZelvShelfEqualiser::Settings::of (frequencies, Q, gains);
}

void ZelvEQ::process (float* left, float* right, int numSamples)
{
    if (startBlock())
        runBlock (left, right, numSamples);
}

void ZelvEQ::processPair (ZelvEQ& first, float* firstLeft, float* firstRight, ZelvEQ& second, float* secondLeft,
                          float* secondRight, int numSamples)
{
    // Both switches are followed exactly once, before the choice of path. The separate path below
    // therefore calls runBlock, since process would follow them a second time.
    const bool firstRuns = first.startBlock();
    const bool secondRuns = second.startBlock();
    // With both fades at rest there is nothing to mix, so going round them gives the same samples.
    if (firstRuns && secondRuns && first.fade.isSteadyOn() && second.fade.isSteadyOn())
    {
        ZelvShelfEqualiser::processPair (first.equaliser, firstLeft, firstRight, second.equaliser, secondLeft,
                                         secondRight, numSamples);
        return;
    }

    if (firstRuns)
        first.runBlock (firstLeft, firstRight, numSamples);
    if (secondRuns)
        second.runBlock (secondLeft, secondRight, numSamples);
}

bool ZelvEQ::startBlock()
{
    // An equaliser that is off returns before the change mark is taken, so a gain moved meanwhile
    // waits for the first block that runs.
    if (! fade.follow (ON->getBoolValue()))
        return false;

    if (settingsChanges.take())
        handOnSettings();
    return true;
}

void ZelvEQ::handOnSettings()
{
    equaliser.setSettings (settings());
}

void ZelvEQ::runBlock (float* left, float* right, int numSamples)
{
    fade.process (left, right, numSamples, [this] (float* l, float* r, int n) { equaliser.process (l, r, n); });
}

void ZelvEQ::parameterChanged (ZelvParameter* parameter)
{
    for (int band = 0; band < numBands; ++band)
        if (parameter == bandGain (band))
        {
            gains[(size_t) band] = bandGain (band)->getDoubleValue();
            updateBand (band);
        }

    // Reached for the switch as well, which needs no new filter settings because startBlock reads
    // it each block.
    markPresetModifiedWithoutHost();
}

void ZelvEQ::setSampleRate (double rate)
{
    ZelvGenericEffect::setSampleRate (rate);
    for (int band = 0; band < numBands; ++band)
        updateBand (band);
    equaliser.prepare (rate);
    fade.prepare (rate);
    settingsChanges.changed();  // the prepared filters take the settings afresh
}

void ZelvEQ::readXml (const juce::XmlElement& element, int)
{
    if (! isTag (element, tag()))
        return;

    readBool (element, "ACTIVE", ON);
    for (int band = 0; band < numBands; ++band)
    {
        readReal (element, gainAttributes[band], bandGain (band), 1.0);
        // The copy is refreshed here, so the filters get the loaded gain without relying on a
        // reaction.
        gains[(size_t) band] = bandGain (band)->getDoubleValue();
        updateBand (band);
    }
}

void ZelvEQ::writeXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement (tag());
    element->setAttribute ("ACTIVE", ON->getBoolValue() ? 1 : 0);
    for (int band = 0; band < numBands; ++band)
        element->setAttribute (gainAttributes[band], bandGain (band)->getDoubleValue());
}
