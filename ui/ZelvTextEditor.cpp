/*
 * Fills a text field from one of two sources, and refreshText picks which: the translated key in
 * translation mode, otherwise the parameter's value text. Binding to a parameter leaves
 * translation mode and attaching a translation enters it, so the last call decides.
 */
#include "ui/ZelvTextEditor.h"

#include "engine/ZelvContext.h"
#include "params/ZelvAbstractParameterManager.h"

namespace
{
constexpr juce::uint32 translatedTextColour = 0xffcdc8c3;

juce::Font editorFont (float height)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
}
}

ZelvTextEditor::ZelvTextEditor (const juce::String& widgetName)
    : juce::TextEditor (widgetName, 0)
{
    applyFontToAllText (editorFont (17.0f));
}

ZelvTextEditor::~ZelvTextEditor() = default;

void ZelvTextEditor::bindToParameter (ZelvContext& context, const juce::String& id, bool global)
{
    bindToParameter (ZelvWidgetServices::of (context, global), id);
}

void ZelvTextEditor::bindToParameter (const ZelvWidgetServices& services, const juce::String& id)
{
    parameter.reset();
    translationMode = false;

    if (auto* p = services.registry != nullptr && id.isNotEmpty() ? services.registry->findParameter (id) : nullptr)
    {
        parameter.attach (p);
        refreshText();
    }
}

void ZelvTextEditor::attachTranslation (ZelvContext& context)
{
    attachTranslation (context.translation);
}

void ZelvTextEditor::attachTranslation (Translation* service)
{
    translationMode = true;
    translation.attach (service);
    // The key is whatever the field holds now, so the text must be set before this call.
    textKey = getText();
    applyFontToAllText (editorFont (20.0f));
    juce::Component::setColour (juce::TextEditor::textColourId, juce::Colour (translatedTextColour));
    refreshText();
}

void ZelvTextEditor::refreshText()
{
    if (translationMode)
    {
        setText (translation ? translation->translate (textKey) : textKey, false);
        return;
    }

    auto* p = parameter.get();

    if (p == nullptr)
        return;

    // Visibility is touched only when the hidden flag changes, so a panel's own setVisible holds
    // until then.
    if (p->isHidden() != hiddenMirror)
    {
        hiddenMirror = p->isHidden();
        setVisible (! hiddenMirror);
    }

    clear();
    // False keeps text listeners from taking this for typing by the user.
    setText (p->getValueText(), false);
}

void ZelvTextEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Both sources lead here, and the text is read afresh, so the sender does not matter.
    refreshText();
}
