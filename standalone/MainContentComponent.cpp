/*
 * Passes size changes between the window and the processor's editor in both directions. An editor
 * change arrives through the component listener and resizes the content in followEditor; a window
 * change arrives in resized and sizes the editor. The followingEditor flag marks the first
 * direction, so the two do not answer each other in a loop.
 */
#include "standalone/MainContentComponent.h"

MainContentComponent::MainContentComponent (juce::AudioProcessor& processor)
    : editor (processor.createEditorIfNeeded())
{
    if (editor == nullptr)
        return;

    editor->addComponentListener (this);
    followEditor();
    addAndMakeVisible (editor.get());
}

MainContentComponent::~MainContentComponent()
{
    if (editor != nullptr)
        editor->removeComponentListener (this);

    // The editor tells the processor it goes, under the processor's editor lock.
    editor.reset();
}

void MainContentComponent::followEditor()
{
    // setSize calls resized before it returns; with the flag up, that call only positions the
    // editor.
    const juce::ScopedValueSetter<bool> following (followingEditor, true);
    // A 400 x 300 editor at scale 1.5 makes the content 600 x 450.
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (area.getWidth(), area.getHeight());
}

void MainContentComponent::resized()
{
    if (editor == nullptr)
        return;

    // The editor's origin at the content's, through the editor's transform.
    const auto origin = getLocalBounds().getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

    if (followingEditor)
    {
        editor->setTopLeftPosition (origin.roundToInt());
        return;
    }

    auto area = editor->getLocalArea (this, getLocalBounds()).withPosition (origin.roundToInt());

    if (auto* constrainer = editor->getConstrainer())
        constrainer->setBoundsForComponent (editor.get(), area, false, false, false, false);
    else
        editor->setBounds (area);
}

void MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    if (! followingEditor)
        followEditor();
}
