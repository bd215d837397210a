#pragma once

// Building blocks for the tests of widgets: components built without a window, driven by calls
// and synthetic mouse events, with the message loop pumped.

#include "engine/ZelvContext.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "platform/ZelvDeliverable.h"

#include "TempFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zelvtest
{
// A finger (or the mouse) on a component that is on no screen. Positions are given in screen
// coordinates and sent relative to the component's bounds at that moment, as JUCE delivers them
// (a component that moves under the finger gets the moved positions). Nothing is sent once the
// component is deleted.
class Finger
{
public:
    explicit Finger (juce::Component& target);

    void press (juce::Point<int> screenPosition);
    void pressAtCentre();
    void moveTo (juce::Point<int> screenPosition);
    void moveBy (int dx, int dy);
    void release();
    // A second press of a double-click at the current position: down, double-click, up.
    void doubleClick();
    // A press and release at the component's centre.
    void tap();

    juce::Point<int> position() const { return current; }

private:
    juce::MouseEvent event (int clicks, bool dragged, juce::ModifierKeys modifiers) const;

    juce::Component::SafePointer<juce::Component> target;
    juce::Point<int> pressedAt, current;
    juce::Time pressTime;
};

// The texts of the three dictionaries the widget tests' library holds.
struct Dictionary
{
    const char* key;
    const char* english;
    const char* french;
    const char* spanish;
};

extern const Dictionary widgetDictionary[];
extern const int widgetDictionarySize;

// The translation of a key of widgetDictionary in a language (1 english, 2 español, 3 français,
// the order the translation loads them in).
juce::String translated (const juce::String& key, int language);

// One instance of the plug-in for widgets to bind to: a processor whose host-visible parameters
// belong to it, over fresh folders with an empty library and the three dictionaries.
class WidgetWorld
{
public:
    WidgetWorld();
    ~WidgetWorld();

    ZelvContext& context() const { return processor->getContext(); }
    ZelvInstanceParameterManager& presets() const { return *context().parameterRegistry; }
    ZelvCommonParameterManager& global() const { return *context().globalSettings; }
    juce::AudioProcessor& host() const { return *processor; }

    // Chooses the language through the global LANGUAGE setting (1 english, 2 español, 3 français)
    // and delivers the change messages.
    void setLanguage (int language);

    // Deletes the instance: processor, context, registries, parameters and the shared services.
    void closeInstance();

    static constexpr int english = 1, spanish = 2, french = 3;

private:
    ZelvDeliverable::ScopedForce plugin { ZelvDeliverable::Kind::plugin };
    TempFolders folders;
    std::unique_ptr<ZelvaneAudioProcessor> processor;
};

// What the component paints, over an opaque black background.
juce::Image paintToImage (juce::Component& component);
}
