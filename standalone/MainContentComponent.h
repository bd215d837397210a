#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The standalone window's content: the processor's editor alone. The content follows the
// editor's size (its scale included), and the editor follows the window when the user resizes it.
//
// Message thread only. Deleting the content deletes the editor, which detaches it from the processor.
class MainContentComponent : public juce::Component,
                             private juce::ComponentListener
{
public:
    explicit MainContentComponent (juce::AudioProcessor& processor);
    ~MainContentComponent() override;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    void resized() override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void followEditor();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool followingEditor = false;  // set while the content takes the editor's size

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
