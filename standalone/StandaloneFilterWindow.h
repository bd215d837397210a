#pragma once

#include "standalone/StandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class MainContentComponent;

// The standalone program's only top-level window: it creates the plug-in holder (and through it
// the processor and the devices), shows the processor's editor as its content, opens where it was
// last closed ("windowX", "windowY") and, closed, stores the processor state and quits.
//
// Message thread only.
class StandaloneFilterWindow : public juce::DocumentWindow
{
public:
    static constexpr int noSavedPosition = -100;

    // The settings are not owned and may be null.
    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                            const juce::String& preferredDefaultDeviceName = {},
                            std::optional<juce::AudioDeviceManager::AudioDeviceSetup> preferredSetup = {});
    ~StandaloneFilterWindow() override;

    void closeButtonPressed() override;

    virtual StandalonePluginHolder* getPluginHolder() { return holder.get(); }

    // Where a window of this size opens: the saved position pulled into the user area of the
    // display it falls on (as the function finds it), or centred in the primary display's user
    // area without a saved position (either coordinate at noSavedPosition).
    static juce::Rectangle<int> initialBounds (int savedX, int savedY, int width, int height,
                                               const std::function<juce::Rectangle<int> (juce::Rectangle<int>)>& userAreaFor,
                                               juce::Rectangle<int> primaryUserArea);

private:
    // Keeps the window's content within the editor's own limits, the window's borders added.
    class DecoratorConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit DecoratorConstrainer (StandaloneFilterWindow& owner) : window (owner) {}

        void setContent (MainContentComponent* newContent) { content = newContent; }

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

    private:
        juce::ComponentBoundsConstrainer* getWrappedConstrainer() const;
        juce::BorderSize<int> getAdditionalBorder() const;

        StandaloneFilterWindow& window;
        MainContentComponent* content = nullptr;
    };

    juce::PropertySet* const settings;
    std::unique_ptr<StandalonePluginHolder> holder;
    DecoratorConstrainer decoratorConstrainer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};
