#pragma once

#include "params/Translation.h"
#include "params/ZelvParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetServices.h"

class ZelvContext;

// A text field that shows either a translated fixed text (after attachTranslation) or the value
// text of a parameter of any kind, following its changes. It never writes into the parameter:
// the panel that owns it reads what the user typed and commits it.
//
// Message thread only. The parameter and the translation may be deleted before the editor, which
// then keeps its text.
class ZelvTextEditor : public juce::TextEditor,
                       public juce::ChangeListener
{
public:
    explicit ZelvTextEditor (const juce::String& widgetName);
    ~ZelvTextEditor() override;

    // Shows the value text of the parameter with that id in the global settings (global) or the
    // preset registry; an empty or unknown id shows nothing of a parameter.
    void bindToParameter (ZelvContext& context, const juce::String& parameterId, bool global);
    void bindToParameter (const ZelvWidgetServices& services, const juce::String& parameterId);

    // The current text becomes a translation key, shown translated from now on.
    void attachTranslation (ZelvContext& context);
    void attachTranslation (Translation* translation);

    void refreshText();

    ZelvParameter* getParameter() const { return parameter.get(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    ZelvBroadcasterLink<ZelvParameter> parameter { *this };
    bool hiddenMirror = false;
    bool translationMode = false;
    ZelvBroadcasterLink<Translation> translation { *this };
    juce::String textKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvTextEditor)
};
