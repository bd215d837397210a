#include "engine/EffectSource.h"

#include "engine/ZelvChanterSource.h"
#include "engine/ZelvDroneSource.h"
#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvDoubleParameter.h"

EffectSource::EffectSource (ZelvChanterSource* chanterVoice, ZelvDroneSource* droneVoice,
                            ZelvAbstractParameterManager& instanceRegistry, ZelvLibraryPackage* package)
    : ZelvVoiceSource (nullptr, false, 1),
      registry (instanceRegistry),
      chanter (chanterVoice),
      drones (droneVoice)
{
    ON = claim (registry.getBoolParameter (ZelvIds::VALVE_ON));
    VOLUME = claim (registry.getDoubleParameter (ZelvIds::VALVE_VOLUME));
    presetModified = claim (registry.getBoolParameter (ZelvIds::PRESET_MODIFIED), false);
    sounding = false;
    elapsed = 0.0f;
    interval = (float) (random.nextInt (5) + 5);

    loadOneShot ("zelv.fx", package, "EFFET_ZELV", "plop");
    plop = getNote (0);
}

void EffectSource::render (juce::AudioBuffer<float>& buffer, int n)
{
    if (n <= 0)
        return;

    if (ON->getBoolValue() && sampleRate > 0.0 && ((chanter != nullptr && chanter->isSounding()) || (drones != nullptr && drones->isSounding())))
    {
        elapsed += (float) n / (float) sampleRate;

        if (elapsed > interval)
        {
            elapsed = 0.0f;
            interval = (float) (random.nextInt (4) + 3);
            noteOn (1, 0);
        }
    }

    // The noise plays at the level VALVE_VOLUME shows, also after a silent change (a preset).
    if (plop != nullptr)
        plop->setGain ((float) VOLUME->getDoubleValue());

    // Between two noises the note is off: the render would only leave silence, so the range is
    // cleared without it (the valve is never stopped: nothing else of the render is due).
    if (plop == nullptr || plop->getState() == NoteEnvelopeState::Off)
    {
        buffer.clear (0, n);
        return;
    }

    // (The render writes the whole range, silence where the note does not sound.)
    renderBlock (juce::AudioSourceChannelInfo (&buffer, 0, n), n, 0);
}

void EffectSource::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == VOLUME && plop != nullptr)
        plop->setGain ((float) VOLUME->getDoubleValue());

    markPresetModified();
}
