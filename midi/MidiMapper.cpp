#include "midi/MidiMapper.h"

#include "midi/MidiMapperEngine.h"

MidiMapper::MidiMapper (ZelvContext& owningContext, juce::AudioProcessor* owningProcessor)
    : context (owningContext), processor (owningProcessor)
{
}

MidiMapper::~MidiMapper() = default;

void MidiMapper::setSource (MidiMapperEngine* newEngine) { engine = newEngine; }

bool MidiMapper::processMidiMessage (juce::MidiMessage& message)
{
    return message.isNoteOnOrOff();
}

void MidiMapper::panic()
{
    if (engine != nullptr)
        engine->stopChanter();
}

bool MidiMapper::handleControlMessage (const juce::MidiMessage&) { return false; }
bool MidiMapper::hasLastEventText() const { return false; }
juce::String MidiMapper::getLastEventText() const { return {}; }
void MidiMapper::publishLastEvent() {}
void MidiMapper::setChanterMode (int) {}
int MidiMapper::getChanterModeId() const { return -1; }
void MidiMapper::resetChanterTransposer() {}
void MidiMapper::updateChanterMapping() {}
void MidiMapper::setTransposition (int semitones) { transposition = semitones; }
void MidiMapper::readPresetMidiXml (const juce::XmlElement&) {}
void MidiMapper::writePresetMidiXml (juce::XmlElement&) const {}
int MidiMapper::getProgramChange() const { return -1; }
void MidiMapper::clearProgramChange() {}
MidiChanterConfiguration* MidiMapper::getCurrentConfiguration() { return nullptr; }
void MidiMapper::applyDroneStartMode() {}
void MidiMapper::rebuildConfigurationList() {}
void MidiMapper::clearProgramChangeValue() {}
void MidiMapper::updateProgramChangeDisplay() {}
