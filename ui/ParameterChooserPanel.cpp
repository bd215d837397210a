/*
 * Splits a choice into a pending row, held by the list, and its application. OK and a chosen item
 * both call applyPendingRow() and then hide the panel, while cancel hides it without that call.
 * The panel keeps no copy of the parameter or the row.
 */
#include "ui/ParameterChooserPanel.h"

namespace
{
constexpr juce::uint32 buttonOnColour = 0xffffa100;
constexpr juce::uint32 veilColour = 0x90242424;
constexpr juce::uint32 panelColour = 0xff242424;
}

ParameterChooserPanel::ParameterChooserPanel (ZelvContext& context)
    : ParameterChooserPanel (ZelvWidgetServices::of (context, false))
{
}

ParameterChooserPanel::ParameterChooserPanel (const ZelvWidgetServices& services)
    : juce::Component ("ParameterChooserPanel")
{
    list.setName ("parameterListTab");

    for (auto* button : { &okButton, &cancelButton })
    {
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
        button->addListener (this);
        button->bindToParameter (services, {});
        addAndMakeVisible (button);
    }

    list.bindToParameter (services, {});
    addAndMakeVisible (list);

    okButton.setBounds (552, 556, 128, 40);
    cancelButton.setBounds (240, 556, 128, 40);
    list.setBounds (152, 8, 624, 544);
    setBounds (0, 0, panelWidth, panelHeight);
}

ParameterChooserPanel::~ParameterChooserPanel()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

bool ParameterChooserPanel::showForParameter (ZelvEnumParameter* parameter)
{
    // The list gets its parameter before the panel is revealed, so the previous choice's items are
    // not shown.
    list.setParameter (parameter);
    toFront (true);
    setVisible (true);
    return true;
}

void ParameterChooserPanel::buttonClicked (juce::Button* button)
{
    // Applied before hiding, while the list still holds the row.
    if (button == &okButton)
        list.applyPendingRow();

    if (button == &okButton || button == &cancelButton)
        setVisible (false);
}

// Reached from the list, which was given this panel as its listener.
void ParameterChooserPanel::parameterTabItemChosen (ZelvParameterTab*)
{
    list.applyPendingRow();
    setVisible (false);
}

void ParameterChooserPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (veilColour));
    g.setColour (juce::Colour (panelColour));
    // Encloses the list with 16 pixels at either side, and the buttons, which end at 596.
    g.fillRoundedRectangle (136.0f, 0.0f, 656.0f, 600.0f, 10.0f);
}
