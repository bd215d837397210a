#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The processor's editor. It opens at the program's design size; its content comes with the main frame.
class ZelvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZelvaneAudioProcessorEditor (juce::AudioProcessor& owner);
    ~ZelvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 612;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvaneAudioProcessorEditor)
};
