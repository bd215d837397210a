/*
 * Runs a swept delay on the block under a switch fade, reading its settings from the parameters at
 * every block, so a moved control needs no hand-over. Choosing a type writes that type's values
 * into the same parameters, which is how it reaches the sound. Loading restores the type first and
 * takes the stored times only for a custom one.
 */
#include "engine/effects/ZelvFlanger.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

namespace
{
// delay, frequency, regeneration, mix
constexpr ZelvGenericEffect::TypeValues<4> types[] { { 1, { 0.22, 0.07, 15.0, 45.3 } }, { 2, { 0.42, 0.44, 12.0, 50.0 } },
                                                     { 3, { 1.96, 0.25, 63.3, 33.3 } } };
}

ZelvFlanger::ZelvFlanger (ZelvAbstractParameterManager& registry)
    : ZelvGenericEffect (registry),
      ON (ownBool (ZelvIds::FLANGER_ON)),
      MIX (ownDouble (ZelvIds::FLANGER_MIX)),
      DELAY (ownDouble (ZelvIds::FLANGER_DELAY)),
      FREQ (ownDouble (ZelvIds::FLANGER_FREQ)),
      REGEN (ownDouble (ZelvIds::FLANGER_REGEN)),
      LIST (ownList (ZelvIds::FLANGER_LIST))
{
    fillList (LIST, { { 1, "_flg_type_a" }, { 2, "_flg_type_b" }, { 3, "_flg_type_c" }, { customType, "_custom" } },
              customType);
}

ZelvFlanger::~ZelvFlanger() = default;

void ZelvFlanger::process (float* left, float* right, int numSamples)
{
    // Off and faded out, the line is not run and keeps whatever it last held.
    if (! fade.follow (ON->getBoolValue()))
        return;

    ZelvSweptDelay::Settings settings;
    // Milliseconds become seconds and percentages become gains: the first type's 0.22, 15 and 45.3
    // give 0.00022 s, 0.15 and 0.453.
    settings.depthSeconds = (float) DELAY->getDoubleValue() / 1000.0f;
    settings.frequency = (float) FREQ->getDoubleValue();
    settings.regeneration = (float) REGEN->getDoubleValue() / 100.0f;
    settings.wetGain = (float) MIX->getDoubleValue() / 100.0f;
    // The dry signal stays at full level, so the mix sets only how much of the swept signal joins
    // it.
    settings.dryGain = 1.0f;
    settings.shape = ZelvSweptDelay::Shape::raisedCosine;
    fade.process (left, right, numSamples, [this, &settings] (float* l, float* r, int n) { line.process (l, r, n, settings); });
}

void ZelvFlanger::setSampleRate (double rate)
{
    ZelvGenericEffect::setSampleRate (rate);
    line.setSampleRate (rate);
    fade.prepare (rate);
}

void ZelvFlanger::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == ON)
    {
        // Cleared on switching on, because the line still holds sound from before it stopped.
        // Switching off leaves it alone, as the fade-out still runs it.
        if (ON->getBoolValue())
            clearLine();
    }
    else if (parameter == LIST)
        applyPreset();

    markPresetModified();
}

void ZelvFlanger::applyPreset()
{
    // Written with the owner told: the reaction only marks the preset modified.
    applyType<4> (LIST->getSelectedValue(), { DELAY, FREQ, REGEN }, { DELAY, FREQ, REGEN, MIX }, types, std::size (types),
                  false);
}

void ZelvFlanger::readXml (const juce::XmlElement& element, int)
{
    if (! isTag (element, "FLANGER"))
        return;

    readBool (element, "ACTIVE", ON);
    readReal (element, "MIX", MIX);  // before the type: a type's own mix wins
    LIST->setSelectedValue (readType (element), false);
    applyPreset();

    // The built-in types have just set these three, so stored values are read for the custom type
    // alone.
    if (LIST->getSelectedValue() == customType)
    {
        readReal (element, "TIME", DELAY);
        readReal (element, "VCOFREQ", FREQ);
        readReal (element, "REGEN", REGEN);
    }

    // Sound left from the previous settings must not be heard through the loaded ones.
    clearLine();
}

void ZelvFlanger::writeXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("FLANGER");
    // All values are written whatever the type, though readXml uses the times, rate and
    // regeneration only for a custom one.
    element->setAttribute ("ACTIVE", ON->getBoolValue() ? 1 : 0);
    element->setAttribute ("MIX", MIX->getDoubleValue());
    element->setAttribute ("TIME", DELAY->getDoubleValue());
    element->setAttribute ("VCOFREQ", FREQ->getDoubleValue());
    element->setAttribute ("REGEN", REGEN->getDoubleValue());
    element->setAttribute ("TYPE", LIST->getSelectedValue());
}

void ZelvFlanger::resetToDefaults()
{
    ON->setBoolValue (false, true, false);
    for (auto* parameter : { MIX, DELAY, FREQ, REGEN })
        setDefault (parameter, true);
}
