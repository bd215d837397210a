/*
 * Places items from left to right with a cursor and paints title, headings and captions around
 * them. The cursor marks the top left corner of the next slot, and rowHeight the tallest item so
 * far in the row. place() and newRow() move both and let the sheet grow; paint() draws the stored
 * captions, while the items paint themselves as child components.
 */
#include "ZelvGalleryGrid.h"

#include "ui/ZelvArt.h"
#include "ui/ZelvColours.h"
#include "ui/ZelvLookAndFeel.h"

namespace
{
constexpr int titleHeight = 44;
constexpr int headingHeight = 26;

juce::Font face (int style, float height)
{
    // Null when there is no such look and feel; the page then falls back to a plain font.
    auto* look = ZelvLookAndFeel::getInstance();
    return look != nullptr ? look->getFontForStyle (style, height) : juce::Font (height);
}
}

juce::Font ZelvGalleryGrid::captionFont() { return face (2, 13.0f); }

ZelvGalleryGrid::ZelvGalleryGrid (const juce::String& sheetTitle, int width)
    : title (sheetTitle), cursor (margin, margin + titleHeight)
{
    setSize (width, cursor.y + margin);
}

void ZelvGalleryGrid::place (std::unique_ptr<juce::Component> item, int width, int height, const juce::String& caption)
{
    // Room for the caption under a narrow item: the item stands in the middle of its slot.
    const auto captionWidth = caption.isEmpty() ? 0 : juce::jmin (170, captionFont().getStringWidth (caption) + 8);
    // The wider of item and caption counts. A 42 pixel item whose caption needs 100 gets a slot of
    // 100 and stands 29 pixels in.
    const auto slot = juce::jmax (width, captionWidth);

    // An item too wide for the sheet still goes in when it is first in its row, as a new row would
    // give it no more room.
    if (cursor.x > margin && cursor.x + slot > getWidth() - margin)
        newRow();

    item->setBounds (cursor.x + (slot - width) / 2, cursor.y, width, height);
    addAndMakeVisible (*item);

    if (caption.isNotEmpty())
        captions.push_back ({ { cursor.x, cursor.y + height + 2, slot, captionHeight - 4 }, caption, false });

    cursor.x += slot + gap;
    // Counts the caption's height even for an item without one, so rows keep an even distance.
    rowHeight = juce::jmax (rowHeight, height + captionHeight);
    // The array takes over ownership; being a child component does not give the parent any.
    // References returned by add() stay good while the grid lives.
    items.add (item.release());
    setSize (getWidth(), cursor.y + rowHeight + margin);
}

void ZelvGalleryGrid::newRow (const juce::String& heading)
{
    // Moves down just when the row holds something, so a call on an empty row adds no gap.
    if (cursor.x > margin)
        cursor = { margin, cursor.y + rowHeight + gap / 2 };

    // Cleared after the move above, which still needs the old height.
    rowHeight = 0;

    if (heading.isNotEmpty())
    {
        // A heading takes the full width and leaves the cursor at the left margin, so the row
        // still counts as empty.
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
    // The main page's wood, tiled at the editor's size (rendered at that size once, as the
    // editor renders its backgrounds).
    static const juce::Image wood = []
    {
        juce::Image tile (juce::Image::RGB, 1024, 612, true);
        juce::Graphics tileGraphics (tile);
        ZelvArt::get ("main_background").draw (tileGraphics, { 0, 0, 1024, 612 }, { 0, 0, 2048, 1224 });
        return tile;
    }();

    // Tiles from the top left corner; a sheet 1400 pixels high has rows at 0, 612 and 1224.
    for (int y = 0; y < getHeight(); y += wood.getHeight())
        for (int x = 0; x < getWidth(); x += wood.getWidth())
            g.drawImageAt (wood, x, y);

    g.setColour (ZelvColours::text);
    g.setFont (face (1, 30));
    g.drawText (title, margin, margin - 4, getWidth() - 2 * margin, titleHeight - 8, juce::Justification::centredLeft);

    for (auto& caption : captions)
    {
        g.setColour (caption.heading ? ZelvColours::lightTeal : ZelvColours::mutedText.brighter (0.3f));
        g.setFont (caption.heading ? face (2, 20.0f) : captionFont());
        // At most two lines, squeezed to no less than 0.7 of their width before the text is cut
        // short.
        g.drawFittedText (caption.text, caption.area, caption.heading ? juce::Justification::centredLeft : juce::Justification::centredTop, 2, 0.7f);
    }
}
