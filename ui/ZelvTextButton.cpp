/*
 * Shows a caption made from a translation key and, when bound, lets a switch supply that key and
 * the toggle state. Binding, a language change and a change of the switch end in refresh, which
 * sets both again from their sources. A click goes the other way, into the switch alone.
 */
#include "ui/ZelvTextButton.h"

namespace
{
struct ButtonColours
{
    juce::uint32 button, textOn, textOff;
};

constexpr ButtonColours menuButtonColours { 0xffb1b6b1, 0xff000000, 0xff544c42 };
constexpr ButtonColours pushButtonColours { 0xff2d2d2d, 0xffcdc8c3, 0xffcdc8c3 };
}

ZelvTextButton::ZelvTextButton (const juce::String& widgetName, const juce::String& key)
    : juce::TextButton (widgetName),
      textKey (key)
{
    // A name containing ButtonMenu gets the menu colours; the other set has the same text colour
    // on and off. The base setColour is called because this class's own drops these ids.
    const auto& colours = widgetName.contains ("ButtonMenu") ? menuButtonColours : pushButtonColours;
    juce::Component::setColour (juce::TextButton::buttonColourId, juce::Colour (colours.button));
    juce::Component::setColour (juce::TextButton::textColourOnId, juce::Colour (colours.textOn));
    juce::Component::setColour (juce::TextButton::textColourOffId, juce::Colour (colours.textOff));
}

ZelvTextButton::~ZelvTextButton() = default;

void ZelvTextButton::setTextKey (const juce::String& key)
{
    textKey = key;

    if (binding.get() == nullptr)
        setButtonText (translation ? translation->translate (textKey) : textKey);
}

void ZelvTextButton::bindToParameter (ZelvContext& context, const juce::String& id, bool global)
{
    bindToParameter (ZelvWidgetServices::of (context, global), id);
}

void ZelvTextButton::bindToParameter (const ZelvWidgetServices& services, const juce::String& id)
{
    translation.attach (services.translation);

    if (binding.bind (services.registry, id))
        textKey = binding.get()->getLabelKey();

    refresh();
}

void ZelvTextButton::refresh()
{
    setButtonText (translation ? translation->translate (textKey) : textKey);

    if (auto* p = binding.get())
        setToggleState (p->getBoolValue(), juce::dontSendNotification);
}

void ZelvTextButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // For a message from the translation this is false, so the key stays and refresh only
    // translates it anew.
    if (binding.follow (source))
        textKey = binding.get()->getLabelKey();  // a switch may change its caption

    refresh();
}

void ZelvTextButton::clicked()
{
    binding.toggle();
}

void ZelvTextButton::setVisible (bool shouldBeVisible)
{
    // The flags call Component::setVisible by its qualified name, so this override is not entered
    // again.
    binding.allowVisible (shouldBeVisible);
}

void ZelvTextButton::setColour (int colourId, juce::Colour colour)
{
    if (colourId == juce::TextButton::buttonOnColourId)
        juce::Component::setColour (colourId, colour);
}
