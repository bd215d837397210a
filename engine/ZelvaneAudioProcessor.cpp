#include "engine/ZelvaneAudioProcessor.h"

#include "engine/ZelvDeliverable.h"
#include "ui/ZelvaneAudioProcessorEditor.h"

namespace
{
const char* const stateTag = "MYPLUGINSETTINGS";
}

ZelvaneAudioProcessor::ZelvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

ZelvaneAudioProcessor::~ZelvaneAudioProcessor() = default;

const juce::String ZelvaneAudioProcessor::getName() const { return "Zelvane"; }

void ZelvaneAudioProcessor::prepareToPlay (double, int) {}

void ZelvaneAudioProcessor::releaseResources() {}

void ZelvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // Every channel past the inputs is cleared, including any the host adds beyond the declared outputs.
    if (! buffer.hasBeenCleared())
        for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, buffer.getNumSamples());

    midi.clear();
}

double ZelvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZelvaneAudioProcessor::acceptsMidi() const { return true; }
bool ZelvaneAudioProcessor::producesMidi() const { return false; }
bool ZelvaneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ZelvaneAudioProcessor::createEditor()
{
    return new ZelvaneAudioProcessorEditor (*this);
}

bool ZelvaneAudioProcessor::hasEditor() const { return true; }

int ZelvaneAudioProcessor::getNumPrograms() { return 1; }
int ZelvaneAudioProcessor::getCurrentProgram() { return 0; }
void ZelvaneAudioProcessor::setCurrentProgram (int) {}
const juce::String ZelvaneAudioProcessor::getProgramName (int) { return "Zelvane"; }
void ZelvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

void ZelvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (ZelvDeliverable::isStandalone())
        return;

    juce::XmlElement state (stateTag);
    copyXmlToBinary (state, destData);
}

void ZelvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (ZelvDeliverable::isStandalone())
        return;

    // The state's content is applied by the engine once it exists; until then only its form is checked.
    auto state = getXmlFromBinary (data, sizeInBytes);
    juce::ignoreUnused (state);
}

bool ZelvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}
