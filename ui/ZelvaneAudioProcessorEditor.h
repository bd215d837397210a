#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ZelvaneAudioProcessor;
class ZVMainFrame;

// The processor's editor: the main frame, built in the 1024 x 612 design, scaled as a whole to
// the editor's size with its proportions kept and centred, the rest filled dark. The host or the
// standalone window resizes it between a minimum of three quarters and a maximum of four times
// the design.
//
// Message thread only. Deleting the editor deletes the frame, which leaves the UI hub first.
class ZelvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZelvaneAudioProcessorEditor (ZelvaneAudioProcessor& owner);
    ~ZelvaneAudioProcessorEditor() override;

    static constexpr int designWidth = 1024;
    static constexpr int designHeight = 612;
    static constexpr int minimumWidth = 768, minimumHeight = 459;
    static constexpr int maximumWidth = 4 * designWidth, maximumHeight = 4 * designHeight;

    // The frame's scale in an editor of that size: the larger scale at which it fits.
    static float scaleFor (int width, int height);

    ZVMainFrame& getMainFrame() const { return *mainFrame; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ZelvaneAudioProcessor* const processor;
    std::unique_ptr<ZVMainFrame> mainFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvaneAudioProcessorEditor)
};
