#include "ui/panels/ZelvPagePlaceholder.h"

#include "engine/ZelvContext.h"
#include "ui/ZelvColours.h"
#include "ui/ZelvLookAndFeel.h"

ZelvPagePlaceholder::ZelvPagePlaceholder (ZelvContext& instance, const juce::String& key, int width, int height,
                                          Kind placeholderKind, const juce::String& closingKey)
    : context (instance), titleKey (key), kind (placeholderKind), closeKey (closingKey)
{
    translation.attach (instance.getTranslation());
    setSize (width, height);
}

ZelvPagePlaceholder::~ZelvPagePlaceholder() = default;

juce::String ZelvPagePlaceholder::getTitle() const
{
    // Without a linked translation, the raw key itself is the title.
    return translation.get() != nullptr ? translation->translate (titleKey) : titleKey;
}

juce::Rectangle<int> ZelvPagePlaceholder::getPanelArea() const
{
    // Fixed coordinates that ignore the component's size: 222 + 556 + 222 = 1000, so the panel is
    // centred across only at a width of 1000.
    if (kind == Kind::overlay)
        return { 222, 136, 556, 280 };

    return getLocalBounds().reduced (16, 12);
}

void ZelvPagePlaceholder::paint (juce::Graphics& g)
{
    if (kind == Kind::overlay)
        g.fillAll (ZelvColours::veil);

    const auto area = getPanelArea().toFloat();
    g.setColour (ZelvColours::panel.withAlpha (kind == Kind::overlay ? 1.0f : 0.55f));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (ZelvColours::frameOutline);
    // The half-pixel inset keeps the 1-pixel stroke inside the filled edge.
    g.drawRoundedRectangle (area.reduced (0.5f), 10.0f, 1.0f);

    // Null under another look-and-feel; the default font then serves at the same height.
    auto* look = dynamic_cast<ZelvLookAndFeel*> (&getLookAndFeel());
    g.setFont (look != nullptr ? look->getFontForStyle (1, 34.0f) : juce::Font (34.0f));
    g.setColour (ZelvColours::mutedText);
    g.drawFittedText (getTitle(), area.toNearestInt().reduced (24), juce::Justification::centred, 2);

    // An overlay closes on a click: the caption of that click under the title.
    if (kind == Kind::overlay)
    {
        g.setFont (look != nullptr ? look->getFontForStyle (0, 20.0f) : juce::Font (20.0f));
        g.setColour (ZelvColours::lightTeal);
        // With the 280-high panel at y 136, the caption area starts at 160 + 156 = 316 and is 76
        // high.
        g.drawFittedText (translation.get() != nullptr ? translation->translate (closeKey) : closeKey,
                          area.toNearestInt().reduced (24).withTrimmedTop ((int) area.getHeight() / 2 + 16),
                          juce::Justification::centredTop, 1);
    }
}

void ZelvPagePlaceholder::mouseUp (const juce::MouseEvent&)
{
    if (kind != Kind::overlay)
        return;

    // Hidden first, so an override of dismissed() already finds the overlay invisible.
    setVisible (false);
    dismissed();
}

void ZelvPagePlaceholder::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (translation.isSource (source))
        repaint();
}
