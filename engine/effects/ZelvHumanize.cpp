/*
 * Turns a running time into two factors around 1, one for pitch and one for volume. Each block,
 * process advances the time by the block's length, gets the sum of three slow sines for it, scales
 * that sum by the tone and volume settings and publishes the results to the effect's own copy and
 * the engine's. The time belongs to the audio thread: other code asks for a restart through an
 * atomic flag that the next block with the effect on takes up.
 */
#include "engine/effects/ZelvHumanize.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

#include <cmath>

namespace
{
// tone, volume, rate
constexpr ZelvGenericEffect::TypeValues<3> types[] { { 1, { 1.4, 16.1, 16.1 } }, { 2, { 17.4, 36.8, 35.4 } },
                                                     { 3, { 48.7, 45.5, 42.1 } } };
}

ZelvHumanize::ZelvHumanize (ZelvAbstractParameterManager& registry, ZelvHumanizeFactors& engineFactors)
    : ZelvGenericEffect (registry),
      TONE (ownDouble (ZelvIds::HUMANIZE_TONE)),
      VOLUME (ownDouble (ZelvIds::HUMANIZE_VOLUME)),
      RATE (ownDouble (ZelvIds::HUMANIZE_RATE)),
      ON (ownBool (ZelvIds::HUMANIZE_ON)),
      LIST (ownList (ZelvIds::HUMANIZE_LIST)),
      engine (engineFactors)
{
    fillList (LIST, { { 1, "_hum_sober" }, { 2, "_hum_light_ale" }, { 3, "_hum_too_much_whisky" },
                      { customType, "_custom" } },
              customType);
}

ZelvHumanize::~ZelvHumanize() = default;

void ZelvHumanize::process (float*, float*, int numSamples)
{
    if (! ON->getBoolValue())
    {
        // The render keeps the factors at 1 too, so that a block that was running while the
        // effect was switched off cannot leave a drift behind.
        if (engine.pitch.load (std::memory_order_relaxed) != 1.0 || engine.volume.load (std::memory_order_relaxed) != 1.0f)
            returnToUnity();
        return;
    }

    // (Looked at before it is taken: a block without a request does no locked exchange.)
    if (restartRequested.load (std::memory_order_relaxed) && restartRequested.exchange (false, std::memory_order_acquire))
        time = 0.0;

    // The block's duration in seconds: 441 samples at 44100 Hz move the drift on by 0.01.
    const double step = (double) ((float) numSamples / (float) sampleRate);
    time += step;
    const double s = sines.at (time, step, RATE->getDoubleValue());

    // The sum s stays within -3 and 3. With type 3, tone 48.7 moves the pitch by at most 3 * 48.7
    // / 30000, about 0.005, while volume 45.5 lets the loudness range from about 0.545 to 1.455.
    const double pitch = s * TONE->getDoubleValue() / 30000.0 + 1.0;
    const float volume = (float) VOLUME->getDoubleValue() * (float) s / 300.0f + 1.0f;
    for (auto* factors : { &own, &engine })
    {
        factors->pitch.store (pitch, std::memory_order_relaxed);
        factors->volume.store (volume, std::memory_order_relaxed);
    }
}

// The three speeds differ so that the sum does not sound like a plain vibrato. At rate 42.1 the
// angles grow by about 0.842, 0.547 and 0.143 radians per second, which makes periods of roughly
// 7.5, 11.5 and 44 seconds.
double ZelvHumanize::Sines::at (double time, double step, double rate) noexcept
{
    // Sine k's angle is numerators[k] * time * rate / denominators[k].
    static constexpr double numerators[numSines] { 2.0, 13.0, 34.0 }, denominators[numSines] { 100.0, 1000.0, 10000.0 };

    // The exact comparison works because the caller forms the time by the same addition. A restart
    // breaks the equality and leads to a fresh calculation, as does the first call, since lastTime
    // starts at -1. After 256 rotations the count does the same, which bounds the rounding error.
    const bool follows = time == lastTime + step && step == lastStep && rate == lastRate && sinceResync < resyncBlocks;

    if (follows)
    {
        for (int k = 0; k < numSines; ++k)
        {
            // Angle addition: sin(a + d) = sin a cos d + cos a sin d. The new sine waits in s
            // because the cosine's update still needs the old one.
            const double s = sine[k] * stepCosine[k] + cosine[k] * stepSine[k];
            cosine[k] = cosine[k] * stepCosine[k] - sine[k] * stepSine[k];
            sine[k] = s;
        }
        ++sinceResync;
    }
    else
    {
        for (int k = 0; k < numSines; ++k)
        {
            const double angle = numerators[k] * time * rate / denominators[k];
            const double stepAngle = numerators[k] * step * rate / denominators[k];
            sine[k] = std::sin (angle);
            cosine[k] = std::cos (angle);
            stepSine[k] = std::sin (stepAngle);
            stepCosine[k] = std::cos (stepAngle);
        }
        sinceResync = 0;
    }

    lastTime = time;
    lastStep = step;
    lastRate = rate;
    return sine[0] + sine[1] + sine[2];
}

void ZelvHumanize::returnToUnity()
{
    own.reset();
    engine.reset();
}

void ZelvHumanize::setSampleRate (double rate)
{
    ZelvGenericEffect::setSampleRate (rate);
    time = 0.0;
    // The time is already back at 0, so a pending restart has nothing left to do.
    restartRequested.store (false, std::memory_order_relaxed);
}

void ZelvHumanize::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == LIST)
        applyPreset();
    else if (parameter == ON)
    {
        // Restarting near time 0, where the sines are close to 0, lets the factors set out from
        // about 1 without a jump. Tone, volume and rate need no branch: process reads them every
        // block.
        if (ON->getBoolValue())
            restart();
        else
            returnToUnity();
    }

    markPresetModified();
}

void ZelvHumanize::applyPreset()
{
    applyType<3> (LIST->getSelectedValue(), { TONE, VOLUME, RATE }, { TONE, VOLUME, RATE }, types, std::size (types), true);
}

void ZelvHumanize::readXml (const juce::XmlElement& element, int)
{
    if (! isTag (element, "HUMANIZE"))
        return;

    LIST->setSelectedValue (readType (element, "HUMANIZETYPE"), false);
    applyPreset();

    if (LIST->getSelectedValue() == customType)
    {
        readReal (element, "HUMANIZEPITCH", TONE);
        readReal (element, "HUMANIZEVOLUME", VOLUME);
        readReal (element, "HUMANIZERATE", RATE);
    }

    readBool (element, "HUMANIZEON", ON);
    // The switch was read silently, so parameterChanged did not run and its consequences are
    // carried out here.
    if (! ON->getBoolValue())
        returnToUnity();
    restart();
}

void ZelvHumanize::writeXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("HUMANIZE");
    element->setAttribute ("HUMANIZEPITCH", TONE->getDoubleValue());
    element->setAttribute ("HUMANIZEVOLUME", VOLUME->getDoubleValue());
    element->setAttribute ("HUMANIZERATE", RATE->getDoubleValue());
    element->setAttribute ("HUMANIZEON", ON->getBoolValue() ? 1 : 0);
    element->setAttribute ("HUMANIZETYPE", LIST->getSelectedValue());
}

void ZelvHumanize::resetToDefaults()
{
    for (auto* parameter : { TONE, VOLUME, RATE })
        setDefault (parameter, true);
    ON->setBoolValue (false, true, false);
    returnToUnity();
    restart();
}
