#include "midi/MidiMapper.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"

MidiMapper::MidiMapper (ZelvContext& context, ZelvaneAudioProcessor*)
{
    auto* registry = context.getParameterRegistry();
    jassert (registry != nullptr);
    pitchbendEmphasizer = registry->getDoubleParameter (ZelvIds::PITCHBEND_EMPHASIZER);
    pitchbendRange = registry->getDoubleParameter (ZelvIds::MIDI_PITCHBEND_RANGE);
    pitchbendUp = registry->getDoubleParameter (ZelvIds::PITCHBENDUP);
    pitchbendDown = registry->getDoubleParameter (ZelvIds::PITCHBENDDOWN);
    droneOnGen = registry->getBoolParameter (ZelvIds::DRONE_ON_GEN);
}

MidiMapper::~MidiMapper() = default;

bool MidiMapper::processMidiMessage (juce::MidiMessage& message)
{
    if (message.isNoteOnOrOff())
        return true;

    if (message.isPitchWheel() && pitchbendUp != nullptr && pitchbendDown != nullptr)
    {
        const auto offset = message.getPitchWheelValue() - 8192;
        pitchbendUp->setDoubleValue (offset > 0 ? offset / 8191.0 : 0.0, true, false);
        pitchbendDown->setDoubleValue (offset < 0 ? -offset / 8192.0 : 0.0, true, false);
    }

    return false;
}

void MidiMapper::panic()
{
    if (source != nullptr)
        source->stopChanter();

    if (droneOnGen != nullptr)
        droneOnGen->setBoolValue (false, false, false);
}
