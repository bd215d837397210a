/*
 * Builds a panel's widgets from rows of data and keeps them under their field names. add has
 * create make the widget for the row's kind, usually through a make function that styles and binds
 * it, then records it, sets its bounds and puts it into the page or another row's widget. Such a
 * parent is looked up among the rows already added, so it has to come before its children.
 * Widgets, field names and bounds share one index, which the lookups and placeAsBuilt rely on.
 */
#include "ui/ZelvWidgetTable.h"

#include "engine/ZelvContext.h"
#include "ui/LevelMeter.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvGroupComponent.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvPresetLabel.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvTextEditor.h"

namespace
{
using Row = ZelvWidgetRow;

// A widget is shown before it binds, so that a parameter hidden at that moment hides it.
template <typename Widget>
std::unique_ptr<Widget> shown (std::unique_ptr<Widget> widget)
{
    widget->setVisible (true);
    return widget;
}

std::unique_ptr<juce::Component> makeLabel (const Row& row, ZelvContext& context)
{
    auto label = shown (std::make_unique<ZelvLabel> (row.name, row.textKey));
    label->setEditable (false, false, false);
    label->setFont (juce::Font (row.look.fontHeight, juce::Font::plain));
    label->setJustificationType (row.look.justification);
    label->bindToParameter (context, row.parameterId, row.look.global, row.kind == Row::valueLabel,
                            row.look.fontStyle);
    // Zero means that the row sets no colour, so fully transparent black cannot be asked for.
    if (row.look.colour != 0)
        label->setTextColour (juce::Colour (row.look.colour));
    return label;
}

// The row's parameter id, colour and font style are not used: this label binds from the services
// alone.
std::unique_ptr<juce::Component> makePresetLabel (const Row& row, ZelvContext& context)
{
    auto label = shown (std::make_unique<ZelvPresetLabel> (row.name, row.textKey));
    label->setEditable (false, false, false);
    label->setFont (juce::Font (row.look.fontHeight, juce::Font::plain));
    label->setJustificationType (row.look.justification);
    label->bindToParameters (ZelvWidgetServices::of (context, row.look.global));
    return label;
}

std::unique_ptr<juce::Component> makeGroup (const Row& row, ZelvContext& context)
{
    auto group = shown (std::make_unique<ZelvGroupComponent> (row.name, row.textKey));
    group->attachTranslation (context);
    return group;
}

std::unique_ptr<juce::Component> makeTextButton (const Row& row, ZelvContext& context,
                                                 juce::Button::Listener* listener)
{
    auto button = shown (std::make_unique<ZelvTextButton> (row.name, row.textKey));
    if (row.look.colour != 0)
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (row.look.colour));
    button->bindToParameter (context, row.parameterId, row.look.global);
    // Only rows marked as listened report clicks to the panel. JUCE runs clicked before the
    // listeners, so the switch has been toggled by the time they hear of it.
    if (row.look.listened && listener != nullptr)
        button->addListener (listener);
    return button;
}

juce::Image pictureNamed (const char* name)
{
    return name != nullptr ? ZelvArt::get (name).getImage() : juce::Image();
}

std::unique_ptr<juce::Component> makeImageButton (const Row& row, ZelvContext& context,
                                                  juce::Button::Listener* listener)
{
    auto button = shown (std::make_unique<ZelvImageButton> (row.name));
    const auto normal = pictureNamed (row.look.normalPicture);
    // Without a picture of their own, over and down use the normal one, and only the overlay
    // colour can tell the states apart.
    const auto over = row.look.overPicture != nullptr ? pictureNamed (row.look.overPicture) : normal;
    const auto down = row.look.downPicture != nullptr ? pictureNamed (row.look.downPicture) : normal;
    // The button is not resized to the picture, since its size comes from the row's bounds; the
    // picture is scaled to the button, keeping its proportions unless the row asks for stretching.
    button->setImages (false, true, ! row.look.stretchPicture,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       over, 1.0f, juce::Colour (row.look.overOverlay),
                       down, 1.0f, juce::Colour (row.look.downOverlay));
    button->bindToParameter (context, row.parameterId, row.look.global);
    if (row.look.listened && listener != nullptr)
        button->addListener (listener);
    return button;
}

juce::Slider::SliderStyle sliderStyleOf (Row::Kind kind)
{
    if (kind == Row::stepperSlider)
        return juce::Slider::IncDecButtons;
    if (kind == Row::linearSlider)
        return juce::Slider::LinearHorizontal;
    // What remains is rotarySlider, whose style is the one ZelvSlider ties its jog gesture to.
    return juce::Slider::RotaryHorizontalDrag;
}

std::unique_ptr<juce::Component> makeSlider (const Row& row, ZelvContext& context,
                                             juce::Slider::Listener* listener)
{
    auto slider = shown (std::make_unique<ZelvSlider> (row.name));
    slider->setSliderStyle (sliderStyleOf (row.kind));
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->bindToParameter (context, row.parameterId, row.look.global);
    if (row.look.listened && listener != nullptr)
        slider->addListener (listener);
    return slider;
}

std::unique_ptr<juce::Component> makeComboBox (const Row& row, ZelvContext& context)
{
    auto box = shown (std::make_unique<ZelvComboBox> (row.name));
    box->bindToParameter (context, row.parameterId, row.look.global);
    return box;
}

std::unique_ptr<juce::Component> makeTextEditor (const Row& row, ZelvContext& context)
{
    auto editor = shown (std::make_unique<ZelvTextEditor> (row.name));
    editor->setFont (juce::Font (row.look.fontHeight, juce::Font::plain));
    editor->setJustification (row.look.justification);
    // Without a parameter id the row's text is a translation key and must be in the field first,
    // because attachTranslation reads the key from there. That call also sets its own font of
    // height 20, so the row's font height does not last in this case.
    if (juce::String (row.parameterId).isNotEmpty())
    {
        editor->bindToParameter (context, row.parameterId, row.look.global);
    }
    else
    {
        editor->setText (row.textKey, juce::dontSendNotification);
        editor->attachTranslation (context);
    }
    return editor;
}

std::unique_ptr<juce::Component> makeLevelMeter (const Row& row, ZelvContext& context)
{
    auto meter = shown (std::make_unique<LevelMeter>());
    meter->setName (row.name);
    meter->bindToParameters (ZelvWidgetServices::of (context, row.look.global));
    return meter;
}
}

ZelvWidgetTable::ZelvWidgetTable (ZelvContext& contextToUse)
    : context (contextToUse)
{
}

// add accepts as parent only a row added earlier, so walking back from the end meets each child
// before its parent.
ZelvWidgetTable::~ZelvWidgetTable()
{
    // Children first: a widget inside another row's widget leaves it before its parent goes.
    for (int i = widgets.size(); --i >= 0;)
        widgets.remove (i);
}

std::unique_ptr<juce::Component> ZelvWidgetTable::create (const ZelvWidgetRow& row,
                                                          juce::Button::Listener* buttonListener,
                                                          juce::Slider::Listener* sliderListener)
{
    switch (row.kind)
    {
        case Row::label:
        case Row::valueLabel:    return makeLabel (row, context);
        case Row::zelvGroup:     return makeGroup (row, context);
        case Row::plainGroup:    return shown (std::make_unique<juce::GroupComponent> (row.name, juce::String()));
        case Row::textButton:    return makeTextButton (row, context, buttonListener);
        case Row::imageButton:   return makeImageButton (row, context, buttonListener);
        case Row::rotarySlider:
        case Row::stepperSlider:
        case Row::linearSlider:  return makeSlider (row, context, sliderListener);
        case Row::comboBox:      return makeComboBox (row, context);
        case Row::textEditor:    return makeTextEditor (row, context);
        case Row::presetLabel:   return makePresetLabel (row, context);
        case Row::levelMeter:    return makeLevelMeter (row, context);
    }
    // A kind that matches no case stops a debug build here; otherwise an empty component keeps the
    // result from being null, which add depends on.
    jassertfalse;
    return shown (std::make_unique<juce::Component> (row.name));
}

juce::Component& ZelvWidgetTable::add (const ZelvWidgetRow& row, juce::Component& page,
                                       juce::Button::Listener* buttonListener,
                                       juce::Slider::Listener* sliderListener)
{
    // With a repeated name, find would return the first widget, and the later one could not be
    // reached by name.
    jassert (! fieldNames.contains (row.field));   // every field once

    auto* parent = &page;
    // When the named parent is not found, a release build puts the widget on the page itself.
    if (row.look.parent != nullptr)
    {
        auto* named = find (row.look.parent);
        jassert (named != nullptr);                 // parents come before their children
        if (named != nullptr)
            parent = named;
    }

    // These three adds belong together: an index must mean the same row in all three arrays.
    auto* widget = widgets.add (create (row, buttonListener, sliderListener).release());
    fieldNames.add (row.field);
    rowBounds.add (row.bounds);
    widget->setBounds (row.bounds);
    // addAndMakeVisible would show a widget that its parameter hid while binding.
    parent->addChildComponent (widget);
    return *widget;
}

// Gives the named widgets their row's bounds again. With fields a, b and c added in that order,
// the list c, x sets the bounds at index 2 for c and skips x, whose index is -1.
void ZelvWidgetTable::placeAsBuilt (std::span<const char* const> fieldsToPlace)
{
    for (const auto* field : fieldsToPlace)
        if (const auto index = fieldNames.indexOf (field); index >= 0)
            widgets[index]->setBounds (rowBounds[index]);
}

juce::Component* ZelvWidgetTable::find (const juce::String& field) const
{
    const auto index = fieldNames.indexOf (field);
    return index >= 0 ? widgets[index] : nullptr;
}

// Only the pointer is compared, so null or a widget from elsewhere gives an empty name.
juce::String ZelvWidgetTable::fieldOf (const juce::Component* widget) const
{
    const auto index = widgets.indexOf (widget);
    return index >= 0 ? fieldNames[index] : juce::String();
}
