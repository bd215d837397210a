#include "ZelvGalleryGrid.h"

#include "ui/ZelvArt.h"
#include "ui/ZelvColours.h"
#include "ui/ZelvLookAndFeel.h"

namespace
{
constexpr int titleHeight = 44;
constexpr int headingHeight = 26;
}

ZelvGalleryGrid::ZelvGalleryGrid (const juce::String& sheetTitle, int width)
    : title (sheetTitle), cursor (margin, margin + titleHeight)
{
    setSize (width, cursor.y + margin);
}

void ZelvGalleryGrid::place (std::unique_ptr<juce::Component> item, int width, int height, const juce::String& caption)
{
    if (cursor.x > margin && cursor.x + width > getWidth() - margin)
        newRow();

    item->setBounds (cursor.x, cursor.y, width, height);
    addAndMakeVisible (*item);

    if (caption.isNotEmpty())
        captions.push_back ({ { cursor.x - gap / 2, cursor.y + height + 2, width + gap, captionHeight - 4 }, caption, false });

    cursor.x += width + gap;
    rowHeight = juce::jmax (rowHeight, height + captionHeight);
    items.add (item.release());
    setSize (getWidth(), cursor.y + rowHeight + margin);
}

void ZelvGalleryGrid::newRow (const juce::String& heading)
{
    if (cursor.x > margin)
        cursor = { margin, cursor.y + rowHeight + gap / 2 };

    rowHeight = 0;

    if (heading.isNotEmpty())
    {
        captions.push_back ({ { margin, cursor.y, getWidth() - 2 * margin, headingHeight }, heading, true });
        cursor.y += headingHeight + 4;
    }

    setSize (getWidth(), cursor.y + margin);
}

void ZelvGalleryGrid::finish()
{
    setSize (getWidth(), cursor.y + rowHeight + margin);
}

void ZelvGalleryGrid::paint (juce::Graphics& g)
{
    // The main page's wood, tiled at the editor's size.
    g.fillAll (ZelvColours::woodDark);
    const auto wood = ZelvArt::get ("main_background");

    for (int y = 0; y < getHeight(); y += 612)
        for (int x = 0; x < getWidth(); x += 1024)
            wood.draw (g, { (float) x, (float) y, 1024, 612 }, { 0, 98, 2048, 1224 - 98 });

    auto* look = ZelvLookAndFeel::getInstance();
    auto face = [look] (int style, float height) { return look != nullptr ? look->getFontForStyle (style, height) : juce::Font (height); };

    g.setColour (ZelvColours::text);
    g.setFont (face (1, 30));
    g.drawText (title, margin, margin - 4, getWidth() - 2 * margin, titleHeight - 8, juce::Justification::centredLeft);

    for (auto& caption : captions)
    {
        g.setColour (caption.heading ? ZelvColours::lightTeal : ZelvColours::mutedText.brighter (0.3f));
        g.setFont (face (2, caption.heading ? 20.0f : 13.0f));
        g.drawFittedText (caption.text, caption.area, caption.heading ? juce::Justification::centredLeft : juce::Justification::centredTop, 2, 0.7f);
    }
}
