#pragma once

#include "params/Translation.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetFlags.h"
#include "ui/ZelvWidgetServices.h"

class ZelvContext;
class ParameterChooserPanel;

// A drop-down over the items of a string choice. The user's choice is written into the parameter
// (a panel hears of it through the parameter, not through the box's listeners); the items are
// rebuilt when the parameter's items version moves. A parameter made for the chooser opens the
// instance's full-screen chooser panel instead of JUCE's list (touch screens); without a chooser
// the box falls back to JUCE's list, and an unbound box opens nothing.
//
// Message thread only. The parameter, the translation and the chooser may be deleted before the
// box; it then opens nothing and writes nothing.
class ZelvComboBox : public juce::ComboBox,
                     public juce::ChangeListener
{
public:
    explicit ZelvComboBox (const juce::String& widgetName);
    ~ZelvComboBox() override;

    // Attaches the translation and the chooser, and binds to the string choice with that id in the
    // global settings (global) or the preset registry; an empty or unknown id, or a parameter of
    // another kind, leaves the box unbound.
    void bindToParameter (ZelvContext& context, const juce::String& parameterId, bool global);
    void bindToParameter (const ZelvWidgetServices& services, const juce::String& parameterId);

    void refreshItems();

    // Shows the box only while allowed here and not hidden by the parameter.
    void setVisible (bool shouldBeVisible) override;

    ZelvStringEnumParameter* getParameter() const { return parameter.get(); }
    const juce::String& getParameterId() const { return parameterId; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;
    void showPopup() override;

private:
    void rebuildItems (const ZelvStringEnumParameter& p);

    ZelvBroadcasterLink<ZelvStringEnumParameter, ZelvParameter> parameter { *this };
    juce::Component::SafePointer<ParameterChooserPanel> chooser;
    juce::String parameterId;
    ZelvWidgetFlags flags;
    int itemsVersionMirror = -1;
    ZelvBroadcasterLink<Translation> translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvComboBox)
};
