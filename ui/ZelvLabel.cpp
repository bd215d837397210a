/*
 * Turns a text key or a bound parameter into a label's text. Binding sets the font, attaches the
 * translation, sorts the parameter by its type and adopts its label key; refreshText then chooses
 * the wording, and runs again on each change message. The label's own colours go through
 * setTextColour, because the class's setColour ignores nearly everything it is given.
 */
#include "ui/ZelvLabel.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"

namespace
{
// These three repeat mutedText, brownText and lightTeal of ZelvColours, so a change to the palette
// has to be made here as well.
constexpr juce::uint32 titleColour = 0xff8a817a;
constexpr juce::uint32 brownColour = 0xffa52a2a;
constexpr juce::uint32 screenTextColour = 0xff87d0d0;
constexpr int screenFontStyle = 3;

// The kinds of parameter a label shows, and whether it shows their value translated.
bool showsTranslatedValue (int type)
{
    return type == zelvDoubleType || type == zelvStringType || type == zelvNoteType || type == zelvStringEnumType;
}
}

ZelvLabel::ZelvLabel (const juce::String& widgetName, const juce::String& key)
    : juce::Label (widgetName, {}),
      textKey (key)
{
    // The order matters: a name holding both marks ends up brown, as the second test overwrites
    // the first.
    if (widgetName.contains ("Title"))
        setTextColour (juce::Colour (titleColour));
    if (widgetName.contains ("_brown"))
        setTextColour (juce::Colour (brownColour));
}

ZelvLabel::~ZelvLabel() = default;

void ZelvLabel::bindToParameter (ZelvContext& context, const juce::String& id, bool global, bool shouldShowValue,
                                 int style)
{
    bindToParameter (ZelvWidgetServices::of (context, global), id, shouldShowValue, style);
}

void ZelvLabel::bindToParameter (const ZelvWidgetServices& services, const juce::String& id, bool shouldShowValue,
                                 int style)
{
    showValue = shouldShowValue;
    fontStyle = style;

    const auto current = getFont();
    setFont (services.fontForStyle (fontStyle, current.getHeight(), current.getStyleFlags()));

    if (fontStyle == screenFontStyle)
        setTextColour (juce::Colour (screenTextColour));

    translation.attach (services.translation);
    unbind();

    const int type = services.registry != nullptr ? services.registry->getParameterType (id) : -1;

    // With an unknown id or another type the label stays unbound and goes on showing the textKey
    // it already had.
    if (showsTranslatedValue (type) || type == zelvBoolType)
    {
        parameterId = id;
        translateValue = type != zelvBoolType;
        boolMode = type == zelvBoolType;
        parameter.attach (services.registry->findParameter (id));
        textKey = parameter->getLabelKey();
    }

    refreshText();
}

void ZelvLabel::unbind()
{
    parameter.reset();
    parameterId.clear();
    translateValue = false;
    boolMode = false;
}

void ZelvLabel::refreshText()
{
    auto* p = parameter.get();

    // Visibility is touched only when the hidden flag differs from its mirror, so a setVisible
    // made by the owner lasts until the parameter's flag next changes.
    if (p != nullptr && p->isHidden() != hiddenMirror)
    {
        hiddenMirror = p->isHidden();
        setVisible (! hiddenMirror);
    }

    juce::String text;

    // A switch shown by value reads as its translated label while on and as nothing while off.
    // Without showValue, the label shows textKey whatever the parameter's state.
    if (p == nullptr || ! showValue)
        text = translate (textKey);
    else if (translateValue)
        text = translate (p->getValueText());
    else if (auto* toggle = boolMode ? dynamic_cast<ZelvBoolParameter*> (p) : nullptr)
        text = toggle->getBoolValue() ? translate (p->getLabelKey()) : juce::String();
    else
        text = p->getValueText();

    setText (text, juce::dontSendNotification);
}

// The new key appears at once only if the label is unbound or does not show a value; a later
// successful binding replaces it.
void ZelvLabel::setTextKey (const juce::String& key)
{
    textKey = key;
    refreshText();
}

// The colour passed in is never used: a text colour request turns a "_ped" label black, and other
// requests are dropped.
void ZelvLabel::setColour (int colourId, juce::Colour)
{
    if (colourId == juce::Label::textColourId && getName().contains ("_ped"))
        setTextColour (juce::Colours::black);
}

void ZelvLabel::setTextColour (juce::Colour colour)
{
    // Calls the base class directly, since the class's own setColour would discard the colour.
    juce::Component::setColour (juce::Label::textColourId, colour);
}

void ZelvLabel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshText();
}

juce::String ZelvLabel::translate (const juce::String& key) const
{
    if (auto* t = translation.get())
        return t->translate (key);

    return key;
}
