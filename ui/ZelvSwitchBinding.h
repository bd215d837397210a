#pragma once

#include "params/ZelvBoolParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetFlags.h"

class ZelvAbstractParameterManager;

// What the text and picture buttons share: the switch a button is bound to, whose state it shows
// and a click flips (owner and host told), and whose enabled and hidden flags enable and hide it.
// The button owns it and receives the switch's change messages. Message thread only; the switch
// may be deleted before the button.
class ZelvSwitchBinding
{
public:
    ZelvSwitchBinding (juce::Button& button, juce::ChangeListener& listener);

    // Binds to the switch with that id (an empty or unknown id, or a parameter that is no switch,
    // leaves the button unbound); true when bound.
    bool bind (ZelvAbstractParameterManager* registry, const juce::String& id);

    // A change message: when it comes from the switch, shows its state and flags; true then.
    bool follow (const juce::ChangeBroadcaster* source);

    // A click: flips the switch, when there is one.
    void toggle();

    // The panel's visibility request.
    void allowVisible (bool shouldBeVisible) { flags.allowVisible (button, shouldBeVisible); }

    ZelvBoolParameter* get() const { return parameter.get(); }
    const juce::String& getId() const { return id; }

private:
    void show (const ZelvBoolParameter& p);

    juce::Button& button;
    juce::String id;
    ZelvBroadcasterLink<ZelvBoolParameter, ZelvParameter> parameter;
    ZelvWidgetFlags flags;

    JUCE_DECLARE_NON_COPYABLE (ZelvSwitchBinding)
};
