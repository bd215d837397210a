/*
 * Shows the main frame at its fixed design size and fits it to the editor through a transform
 * alone. Every size change ends in resized(), which takes the factor from scaleFor and centres the
 * result.
 */
#include "ui/ZelvaneAudioProcessorEditor.h"

#include "engine/ZelvaneAudioProcessor.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvColours.h"

ZelvaneAudioProcessorEditor::ZelvaneAudioProcessorEditor (ZelvaneAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (&owner)
{
    mainFrame = std::make_unique<ZVMainFrame> (owner.getContext());
    addAndMakeVisible (*mainFrame);

    // The frame must exist by now: setSize calls resized() at once, and that gives the frame its
    // first transform.
    setSize (designWidth, designHeight);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setResizable (true, true);
}

ZelvaneAudioProcessorEditor::~ZelvaneAudioProcessorEditor()
{
    mainFrame.reset();
}

float ZelvaneAudioProcessorEditor::scaleFor (int width, int height)
{
    return juce::jmin ((float) width / (float) designWidth, (float) height / (float) designHeight);
}

void ZelvaneAudioProcessorEditor::resized()
{
    if (mainFrame == nullptr)
        return;

    // An editor of 2048 x 612 gives min (2, 1) = 1, so x becomes 512 and y 0.
    const auto scale = scaleFor (getWidth(), getHeight());

    // A width or height of zero would make a transform that has no inverse.
    if (scale <= 0.0f)
        return;

    // Centred: the frame's centre lies at the editor's centre.
    const auto x = ((float) getWidth() - scale * (float) designWidth) * 0.5f;
    const auto y = ((float) getHeight() - scale * (float) designHeight) * 0.5f;
    mainFrame->setTransform (juce::AffineTransform::scale (scale).translated (x, y));
}

void ZelvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ZelvColours::editorSurround);
}
