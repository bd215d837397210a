#include "ui/ZelvaneAudioProcessorEditor.h"

ZelvaneAudioProcessorEditor::ZelvaneAudioProcessorEditor (juce::AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (designWidth, designHeight);
}

ZelvaneAudioProcessorEditor::~ZelvaneAudioProcessorEditor() = default;

void ZelvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
