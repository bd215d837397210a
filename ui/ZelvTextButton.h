#pragma once

#include "params/Translation.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvSwitchBinding.h"
#include "ui/ZelvWidgetServices.h"

class ZelvContext;

// The editor's text button. Its caption is a translation key, translated again when the language
// changes. Bound to a switch, it shows the switch's caption and state, and a click toggles it
// (owner and host told); the parameter's enabled and hidden flags enable and hide it.
//
// Its look comes from its component name ("ButtonMenu", "_tab", "caf_", ...): only the "on"
// colour may be set from outside.
//
// Message thread only. The parameter and the translation may be deleted before the button; it
// then keeps its caption and toggles nothing.
class ZelvTextButton : public juce::TextButton,
                       public juce::ChangeListener
{
public:
    ZelvTextButton (const juce::String& widgetName, const juce::String& textKey);
    ~ZelvTextButton() override;

    void setTextKey (const juce::String& key);
    const juce::String& getTextKey() const { return textKey; }

    // Attaches the translation and binds to the switch with that id in the global settings
    // (global) or the preset registry. An empty id only translates the caption; an unknown id or a
    // parameter that is no switch leaves the button unbound.
    void bindToParameter (ZelvContext& context, const juce::String& parameterId, bool global);
    void bindToParameter (const ZelvWidgetServices& services, const juce::String& parameterId);

    void refresh();

    // Shows the button only while allowed here and not hidden by the parameter.
    void setVisible (bool shouldBeVisible) override;
    // Applies only buttonOnColourId; every other request is ignored.
    void setColour (int colourId, juce::Colour colour);

    ZelvBoolParameter* getParameter() const { return binding.get(); }
    const juce::String& getParameterId() const { return binding.getId(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void clicked() override;

private:
    ZelvSwitchBinding binding { *this, *this };
    ZelvBroadcasterLink<Translation> translation { *this };
    juce::String textKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvTextButton)
};
