/*
 * Ties a delay's parameters to echo, which processes the sound, with fade wrapped round it for
 * switching on and off. Mix and feedback are read afresh in each processed block, whereas the
 * delay time is pushed through updateDelayTime, so code that changes the type, sync, time, tempo
 * or sample rate has to end in that call. The type selects between fixed values with their
 * controls hidden and the user's own.
 */
#include "engine/effects/ZelvDelay.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

namespace
{
// These numbers are also what writeXml saves as TYPE and SYNC, so changing one alters the meaning
// of saved presets. The two constants belong to different lists.
constexpr int solo = 1;
constexpr int notSynchronised = 1;
}

ZelvDelay::ZelvDelay (ZelvAbstractParameterManager& registry)
    : ZelvGenericEffect (registry),
      ON (ownBool (ZelvIds::DELAY_ON)),
      FEEDBACK (ownBool (ZelvIds::DELAY_FEEDBACK)),
      MIX (ownDouble (ZelvIds::DELAY_MIX)),
      TIME (ownDouble (ZelvIds::DELAY_TIME)),
      TEMPO (ownDouble (ZelvIds::DELAY_TEMPO)),
      LIST (ownList (ZelvIds::DELAY_LIST)),
      SYNC (ownList (ZelvIds::DELAY_SYNC_LIST))
{
    fillList (LIST, { { solo, "Solo" }, { customType, "_custom" } }, customType);
    fillList (SYNC, { { notSynchronised, "_no" }, { 2, "1/1" }, { 3, "1/2" }, { 4, "1/4" }, { 5, "1/8" } },
              notSynchronised);
    setSampleRate (sampleRate);
}

ZelvDelay::~ZelvDelay() = default;

// The synchronised choices are fractions of one beat, 60 / tempo seconds: at tempo 120, choice 2
// gives 0.5 s and choice 5 gives 0.0625 s. A synchronised choice needs a tempo other than zero.
double ZelvDelay::delaySeconds (int sync, double time, double tempo)
{
    switch (sync)
    {
        case notSynchronised: return time;
        case 2: return 60.0 / tempo;
        case 3: return 0.5 * 60.0 / tempo;
        case 4: return 0.25 * 60.0 / tempo;
        case 5: return 0.125 * 60.0 / tempo;
        default: return 1.0;
    }
}

void ZelvDelay::updateDelayTime()
{
    echo.setDelaySeconds (delaySeconds (SYNC->getSelectedValue(), TIME->getDoubleValue(), TEMPO->getDoubleValue()));
}

void ZelvDelay::updateVisibility()
{
    if (LIST->getSelectedValue() == customType)
    {
        setHidden ({ FEEDBACK, SYNC }, false);
        // For the custom type exactly one of TIME and TEMPO is shown, the one delaySeconds uses.
        const bool free = SYNC->getSelectedValue() == notSynchronised;
        TIME->setHidden (! free);
        TEMPO->setHidden (free);
    }
    else
        setHidden ({ FEEDBACK, SYNC, TIME, TEMPO }, true);
}

void ZelvDelay::applyPreset()
{
    // The custom type returns here and keeps its current values.
    if (LIST->getSelectedValue() != solo)
        return;

    FEEDBACK->setBoolValue (true, true, false);
    setSnapped (TIME, 0.395, true);
    setSnapped (TEMPO, 88.0, false);
    setSnapped (MIX, 46.2, true);
    SYNC->setSelectedValue (notSynchronised, true);
}

void ZelvDelay::process (float* left, float* right, int numSamples)
{
    if (! fade.follow (ON->getBoolValue()))
        return;

    const float mix = (float) MIX->getDoubleValue();
    const bool feedback = FEEDBACK->getBoolValue();
    fade.process (left, right, numSamples, [this, mix, feedback] (float* l, float* r, int n) { echo.process (l, r, n, mix, feedback); });
}

void ZelvDelay::setSampleRate (double rate)
{
    ZelvGenericEffect::setSampleRate (rate);
    echo.setSampleRate (rate);
    fade.prepare (rate);
    updateDelayTime();
}

// MIX and FEEDBACK need no branch, since process reads them itself; they still mark the preset as
// modified.
void ZelvDelay::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == TIME || parameter == TEMPO)
        updateDelayTime();
    else if (parameter == ON)
    {
        if (ON->getBoolValue())
            clearLine();
    }
    else if (parameter == SYNC)
    {
        updateVisibility();
        updateDelayTime();
    }
    else if (parameter == LIST)
    {
        updateVisibility();
        applyPreset();
        // Comes after applyPreset, so that the echo gets the preset's 0.395 s and not the previous
        // time.
        updateDelayTime();
    }

    markPresetModifiedWithoutHost();
}

void ZelvDelay::readXml (const juce::XmlElement& element, int)
{
    if (! isTag (element, "DELAY"))
        return;

    readBool (element, "ACTIVE", ON);
    LIST->setSelectedValue (readType (element), false);
    // Runs before MIX is read, so a saved mix replaces the preset's 46.2. The other settings are
    // read back for the custom type only, although writeXml stores them for either.
    applyPreset();
    readReal (element, "MIX", MIX);

    if (LIST->getSelectedValue() == customType)
    {
        readReal (element, "TIME", TIME);
        readReal (element, "TEMPO", TEMPO);
        readBool (element, "FEEDBACK", FEEDBACK, true);
        SYNC->setSelectedValue (element.getIntAttribute ("SYNC", notSynchronised), false);
    }

    updateVisibility();
    updateDelayTime();
    clearLine();
}

void ZelvDelay::writeXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("DELAY");
    element->setAttribute ("ACTIVE", ON->getBoolValue() ? 1 : 0);
    element->setAttribute ("MIX", MIX->getDoubleValue());
    element->setAttribute ("TIME", TIME->getDoubleValue());
    element->setAttribute ("FEEDBACK", FEEDBACK->getBoolValue() ? 1 : 0);
    element->setAttribute ("TYPE", LIST->getSelectedValue());
    element->setAttribute ("SYNC", SYNC->getSelectedValue());
    element->setAttribute ("TEMPO", TEMPO->getDoubleValue());
}

void ZelvDelay::resetToDefaults()
{
    ON->setBoolValue (false, true, false);
    setDefault (MIX, true);
    setDefault (TIME, true);
    FEEDBACK->setBoolValue (true, true, false);
    SYNC->setSelectedValue (notSynchronised, false);
    setDefault (TEMPO, true);
    // The values above were set silently: the echo follows them now.
    updateVisibility();
    updateDelayTime();
}

void ZelvDelay::tap()
{
    const auto average = tapClock.tap();
    if (! average.has_value())
        return;

    // The averaged beat becomes the delay itself when free, or a tempo when synchronised: 0.5 s
    // sets TIME to 0.5 or TEMPO to 120.
    if (SYNC->getSelectedValue() == notSynchronised)
        setSnapped (TIME, *average, false);
    else
        setSnapped (TEMPO, tempoOfBeat (*average, TEMPO->getMaximum()), false);
}

double ZelvDelay::tempoOfBeat (double secondsPerBeat, double fastest)
{
    // Taps with no rendered audio between them beat as fast as the delay can follow.
    return secondsPerBeat > 0.0 ? juce::jmin (60.0 / secondsPerBeat, fastest) : fastest;
}
