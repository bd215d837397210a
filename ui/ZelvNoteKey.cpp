#include "ui/ZelvNoteKey.h"

ZelvNoteKey::ZelvNoteKey()
{
    setColour (juce::TextButton::buttonColourId, juce::Colour (keyColour));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (keyOnColour));
}

juce::Colour ZelvNoteKey::getTextColour() const
{
    if (isFundamental)
        return juce::Colour (fundamentalTextColour);

    return juce::Colour (itemFlag ? flaggedTextColour : plainTextColour);
}

void ZelvNoteKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto background = findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                         : juce::TextButton::buttonColourId);
    getLookAndFeel().drawButtonBackground (g, *this, background, highlighted, down);

    const auto height = (float) juce::jmin (0.6 * getHeight(), 18.0);
    g.setFont (juce::Font (juce::Font::getDefaultSerifFontName(), juce::jmax (1.0f, height), fontStyle));
    g.setColour (getTextColour());
    g.drawFittedText (getButtonText(), 0, 4, getWidth() - 2, getHeight() - 8, juce::Justification::centred, 10, 0.0f);
}
