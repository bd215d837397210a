/*
 * Builds the main window around a plug-in holder, places it on a display and takes it down in a
 * fixed order. The constructor creates the holder first, since the content asks the holder's
 * processor for its editor, and works out the opening position last, when the window's size is
 * known. During a resize the nested constrainer translates window bounds into the editor's units,
 * lets the editor's constrainer decide and translates the answer back.
 */
#include "standalone/StandaloneFilterWindow.h"

#include "engine/ZelvaneAudioProcessor.h"
#include "standalone/MainContentComponent.h"

namespace
{
constexpr const char* windowXKey = "windowX";
constexpr const char* windowYKey = "windowY";
}

StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                juce::PropertySet* settingsToUse,
                                                const juce::String& preferredDefaultDeviceName,
                                                std::optional<juce::AudioDeviceManager::AudioDeviceSetup> preferredSetup)
    : juce::DocumentWindow (title, backgroundColour, minimiseButton | closeButton),
      settings (settingsToUse)
{
    setConstrainer (&decoratorConstrainer);
    setTitleBarButtonsRequired (minimiseButton | maximiseButton | closeButton, false);

    holder = std::make_unique<StandalonePluginHolder> (settings, preferredDefaultDeviceName, std::move (preferredSetup));

    auto* content = new MainContentComponent (*holder->getProcessor());
    decoratorConstrainer.setContent (content);
    // Passing true sizes the window to the content, so getWidth and getHeight below already fit
    // the editor.
    setContentOwned (content, true);

    // Resizable before it is placed: the resizable border changes the window's frame.
    if (auto* editor = holder->getProcessor()->getActiveEditor())
        setResizable (editor->isResizable(), false);

    const int savedX = settings != nullptr ? settings->getIntValue (windowXKey, noSavedPosition) : noSavedPosition;
    const int savedY = settings != nullptr ? settings->getIntValue (windowYKey, noSavedPosition) : noSavedPosition;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto userAreaFor = [&displays] (juce::Rectangle<int> r)
    {
        // Without a display the rectangle itself is the area, and the clamping in initialBounds
        // then leaves the saved position unchanged.
        const auto* display = displays.getDisplayForRect (r);
        return display != nullptr ? display->userArea : r;
    };
    const auto* primary = displays.getPrimaryDisplay();
    const auto primaryArea = primary != nullptr ? primary->userArea : juce::Rectangle<int> (getWidth(), getHeight());
    setBoundsConstrained (initialBounds (savedX, savedY, getWidth(), getHeight(), userAreaFor, primaryArea));
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    if (settings != nullptr)
    {
        settings->setValue (windowXKey, getX());
        settings->setValue (windowYKey, getY());
    }

    // The player lets go of the processor first, then the content deletes the editor, and only
    // then does the holder delete the processor: an editor must not outlive its processor.
    holder->stopPlaying();
    clearContentComponent();
    holder.reset();
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // Stored here because the holder's destructor stores the device set-up but not the processor
    // state.
    holder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

juce::Rectangle<int> StandaloneFilterWindow::initialBounds (
    int savedX, int savedY, int width, int height,
    const std::function<juce::Rectangle<int> (juce::Rectangle<int>)>& userAreaFor, juce::Rectangle<int> primaryUserArea)
{
    // An 800 x 600 window in a 1920 x 1040 user area at 0, 0 opens at 560, 220.
    if (savedX == noSavedPosition || savedY == noSavedPosition)
        return { primaryUserArea.getX() + primaryUserArea.getWidth() / 2 - width / 2,
                 primaryUserArea.getY() + primaryUserArea.getHeight() / 2 - height / 2, width, height };

    const auto area = userAreaFor ({ savedX, savedY, width, height });
    // The inner jmax keeps the upper limit from falling below the lower one, so a window wider
    // than the area opens at its left edge. In a 1920 wide area starting at 0, a saved x of 1500
    // for an 800 wide window becomes 1120.
    const int x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), savedX);
    const int y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), savedY);
    return { x, y, width, height };
}

//==============================================================================
juce::ComponentBoundsConstrainer* StandaloneFilterWindow::DecoratorConstrainer::getWrappedConstrainer() const
{
    auto* editor = content != nullptr ? content->getEditor() : nullptr;
    return editor != nullptr ? editor->getConstrainer() : nullptr;
}

juce::BorderSize<int> StandaloneFilterWindow::DecoratorConstrainer::getAdditionalBorder() const
{
    juce::BorderSize<int> border;

    // Without a native peer, or while the peer reports no frame size, the frame counts as zero.
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            border = *frame;

    const auto inner = window.getContentComponentBorder();
    return { border.getTop() + inner.getTop(), border.getLeft() + inner.getLeft(),
             border.getBottom() + inner.getBottom(), border.getRight() + inner.getRight() };
}

void StandaloneFilterWindow::DecoratorConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                                const juce::Rectangle<int>& previousBounds,
                                                                const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                                bool isStretchingLeft, bool isStretchingBottom,
                                                                bool isStretchingRight)
{
    auto* wrapped = getWrappedConstrainer();

    if (wrapped == nullptr)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop,
                                                       isStretchingLeft, isStretchingBottom, isStretchingRight);
        return;
    }

    // The editor's limits hold for the content, in the editor's own units (its scale undone).
    const auto border = getAdditionalBorder();
    const auto transform = content->getEditor()->getTransform();
    // The length of the transform's first column is the horizontal scale even when the editor is
    // rotated; the floor of 0.01 keeps the division in unscale away from zero.
    const auto scale = juce::jmax (0.01f, std::hypot (transform.mat00, transform.mat10));
    const auto unscale = [scale] (juce::Rectangle<int> r)
    {
        return r.withSize (juce::roundToInt ((float) r.getWidth() / scale), juce::roundToInt ((float) r.getHeight() / scale));
    };
    const auto rescale = [scale] (juce::Rectangle<int> r)
    {
        return r.withSize (juce::roundToInt ((float) r.getWidth() * scale), juce::roundToInt ((float) r.getHeight() * scale));
    };

    // With no borders and a scale of 1.5, a 900 x 600 content is checked as 600 x 400; if the
    // editor's minimum width is 640, the window gets 960 x 600.
    auto inner = unscale (border.subtractedFrom (bounds));
    wrapped->checkBounds (inner, unscale (border.subtractedFrom (previousBounds)), limits, isStretchingTop,
                          isStretchingLeft, isStretchingBottom, isStretchingRight);
    bounds = border.addedTo (rescale (inner));
}
