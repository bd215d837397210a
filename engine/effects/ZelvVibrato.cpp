/*
 * Each block turns the current parameter values into settings for the swept delay and runs the
 * delay through the fade, so edits take effect at the next block. Choosing a type from the list
 * and loading a saved state both go through applyPreset. Switching on, loading and resetting only
 * ask for the line to be cleared, which leaves the clearing to the processing side.
 */
#include "engine/effects/ZelvVibrato.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

namespace
{
// delay, frequency, regeneration
constexpr ZelvGenericEffect::TypeValues<3> types[] { { 1, { 0.3, 4.71, 20.8 } }, { 2, { 1.96, 0.75, 55.4 } },
                                                     { 3, { 0.46, 0.15, 74.0 } } };

// Below these the sweep does nothing audible: the block passes untouched.
constexpr float smallestDepthSeconds = 0.0001f;
constexpr float lowestFrequency = 0.0001f;
}

ZelvVibrato::ZelvVibrato (ZelvAbstractParameterManager& registry)
    : ZelvGenericEffect (registry),
      ON (ownBool (ZelvIds::VIBRATO_ON)),
      DELAY (ownDouble (ZelvIds::VIBRATO_DELAY)),
      FREQ (ownDouble (ZelvIds::VIBRATO_FREQ)),
      REGEN (ownDouble (ZelvIds::VIBRATO_REGEN)),
      SHAPE (ownList (ZelvIds::VIBRATO_SHAPE)),
      LIST (ownList (ZelvIds::VIBRATO_LIST))
{
    fillList (SHAPE, { { sineShape, "_sin" }, { triangleShape, "_square" } }, triangleShape);
    fillList (LIST, { { 1, "_vb_good_old_time" }, { 2, "_vb_black_hole_pipe" }, { 3, "_vb_sirius" },
                      { customType, "_custom" } },
              customType);
}

ZelvVibrato::~ZelvVibrato() = default;

void ZelvVibrato::process (float* left, float* right, int numSamples)
{
    ZelvSweptDelay::Settings settings;
    settings.depthSeconds = (float) DELAY->getDoubleValue() / 1000.0f;
    settings.frequency = (float) FREQ->getDoubleValue();
    // DELAY counts in milliseconds: 0.3 becomes 0.0003 s and sweeps, while 0.05 becomes 0.00005 s
    // and counts as switched off.
    const bool sweeps = settings.depthSeconds >= smallestDepthSeconds && settings.frequency >= lowestFrequency;
    if (! fade.follow (ON->getBoolValue() && sweeps))
        return;

    // A percentage becomes the 0..1 factor the line expects: 20.8 gives 0.208.
    settings.regeneration = (float) REGEN->getDoubleValue() / 100.0f;
    // Only the delayed signal is heard. Any dry signal mixed in would interfere with it and give a
    // flanger's comb filtering instead of a plain pitch bend.
    settings.wetGain = 1.0f;
    settings.dryGain = 0.0f;
    // Any value other than triangleShape selects the raised cosine.
    settings.shape = SHAPE->getSelectedValue() == triangleShape ? ZelvSweptDelay::Shape::triangle
                                                                : ZelvSweptDelay::Shape::raisedCosine;
    fade.process (left, right, numSamples, [this, &settings] (float* l, float* r, int n) { line.process (l, r, n, settings); });
}

void ZelvVibrato::setSampleRate (double rate)
{
    ZelvGenericEffect::setSampleRate (rate);
    line.setSampleRate (rate);
    fade.prepare (rate);
}

void ZelvVibrato::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == ON)
    {
        // While the effect is off, process can return before reaching the line, which then keeps
        // old sound. Clearing stops that sound from being read when the effect comes back.
        if (ON->getBoolValue())
            clearLine();
    }
    else if (parameter == LIST)
        applyPreset();

    markPresetModifiedWithoutHost();
}

// The second parameter list follows the column order of types: in type 1, 0.3 belongs to DELAY,
// 4.71 to FREQ and 20.8 to REGEN.
void ZelvVibrato::applyPreset()
{
    // The depth stays visible; the shape is not touched.
    applyType<3> (LIST->getSelectedValue(), { FREQ, REGEN }, { DELAY, FREQ, REGEN }, types, std::size (types), true);
}

void ZelvVibrato::readXml (const juce::XmlElement& element, int)
{
    if (! isTag (element, "VIBRATO"))
        return;

    readBool (element, "ACTIVE", ON);
    // The order matters: applyPreset reads the type just set, and TIME is read after it so that
    // the stored depth wins over the preset's.
    LIST->setSelectedValue (readType (element), false);
    applyPreset();
    readReal (element, "TIME", DELAY);

    // Only a custom type takes its frequency and regeneration from the element; a listed type has
    // them in the table.
    if (LIST->getSelectedValue() == customType)
    {
        readReal (element, "VCOFREQ", FREQ);
        readReal (element, "REGEN", REGEN);
        SHAPE->setSelectedValue (element.getIntAttribute ("SHAPE", triangleShape), true);
    }

    clearLine();
}

void ZelvVibrato::writeXml (juce::XmlElement& parent) const
{
    // The parent owns the new element, so it is not deleted here.
    auto* element = parent.createNewChildElement ("VIBRATO");
    element->setAttribute ("ACTIVE", ON->getBoolValue() ? 1.0 : 0.0);
    element->setAttribute ("TIME", DELAY->getDoubleValue());
    element->setAttribute ("VCOFREQ", FREQ->getDoubleValue());
    element->setAttribute ("REGEN", REGEN->getDoubleValue());
    element->setAttribute ("SHAPE", SHAPE->getSelectedValue());
    element->setAttribute ("TYPE", LIST->getSelectedValue());
}

void ZelvVibrato::resetToDefaults()
{
    ON->setBoolValue (false, true, false);
    for (auto* parameter : { DELAY, FREQ, REGEN })
        setDefault (parameter, true);
    SHAPE->setSelectedValue (triangleShape, true);
    clearLine();
}
