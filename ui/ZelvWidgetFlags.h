#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How a parameter's enabled and hidden flags reach a button or combo box that its panel may also
// show and hide: the widget shows only while the panel allows it and the parameter is not hidden,
// whichever of the two spoke last, and is enabled as the parameter is. Only real changes of the
// flags are applied, so a panel's own setEnabled holds until the parameter's flag changes.
class ZelvWidgetFlags
{
public:
    // The panel's visibility request.
    void allowVisible (juce::Component& widget, bool shouldBeAllowed)
    {
        allowed = shouldBeAllowed;
        applyVisibility (widget);
    }

    // The parameter's flags, as its change message finds them.
    void follow (juce::Component& widget, bool parameterEnabled, bool parameterHidden)
    {
        if (parameterHidden != hidden)
        {
            hidden = parameterHidden;
            applyVisibility (widget);
        }

        if (parameterEnabled != enabled)
        {
            enabled = parameterEnabled;
            widget.setEnabled (enabled);
        }
    }

    // The widget no longer follows a parameter: what the parameter held back is given back.
    void release (juce::Component& widget) { follow (widget, true, false); }

    bool isAllowed() const { return allowed; }
    bool isHiddenByParameter() const { return hidden; }

private:
    void applyVisibility (juce::Component& widget) { widget.juce::Component::setVisible (allowed && ! hidden); }

    bool allowed = true;
    bool hidden = false;
    bool enabled = true;
};
