#pragma once

#include "params/Translation.h"
#include "params/ZelvParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetServices.h"

class ZelvContext;

// A label showing a translated text key, or the text of the parameter it is bound to: its value
// text (translated), or for a switch its caption while it is on. It follows the parameter's
// changes and the language through change messages.
//
// Its look comes from its component name ("Title", "_brown", "_ped", "_lcd", ... read by the
// look-and-feel), so colour requests through setColour are ignored: code that must colour a label
// calls setTextColour.
//
// Message thread only. The parameter and the translation may be deleted before the label; it then
// shows what it showed last and never reaches them.
class ZelvLabel : public juce::Label,
                  public juce::ChangeListener
{
public:
    ZelvLabel (const juce::String& widgetName, const juce::String& textKey);
    ~ZelvLabel() override;

    // Binds to the parameter with that id in the global settings (global) or the preset registry:
    // showValue shows its value, otherwise its caption. An empty or unknown id, or a parameter of
    // a kind a label cannot show, leaves the label unbound, showing its text key.
    void bindToParameter (ZelvContext& context, const juce::String& parameterId, bool global, bool showValue,
                          int fontStyle);
    void bindToParameter (const ZelvWidgetServices& services, const juce::String& parameterId, bool showValue,
                          int fontStyle);

    void refreshText();
    void setTextKey (const juce::String& key);
    const juce::String& getTextKey() const { return textKey; }

    // Ignores every request except the text colour of a label named "_ped", which becomes black.
    void setColour (int colourId, juce::Colour colour);
    void setTextColour (juce::Colour colour);

    ZelvParameter* getParameter() const { return parameter.get(); }
    const juce::String& getParameterId() const { return parameterId; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    juce::String translate (const juce::String& key) const;

private:
    void unbind();

    ZelvBroadcasterLink<ZelvParameter> parameter { *this };
    juce::String parameterId;
    ZelvBroadcasterLink<Translation> translation { *this };
    juce::String textKey;
    int fontStyle = 0;
    bool showValue = false;
    bool hiddenMirror = false;
    bool translateValue = false;
    bool boolMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvLabel)
};
