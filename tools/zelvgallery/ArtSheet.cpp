/*
 * Lays out the pictures of the art set in a grid, captioned with name and original size. Large
 * ones are scaled down and none is enlarged.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

#include "ui/ZelvArt.h"

std::unique_ptr<juce::Component> makeArtSheet (ZelvGalleryContext&)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("The art set", 1280);
    constexpr int largest = 280;  // bigger pictures are shown scaled down

    for (auto& name : ZelvArt::names())
    {
        const auto art = ZelvArt::get (name);
        // A 560 x 200 picture gets scale 0.5 and a cell of 288 x 108, including 8 pixels of room.
        // The 1 in jmax prevents a division by zero for an empty picture.
        const auto scale = juce::jmin (1.0f, (float) largest / (float) juce::jmax (art.getWidth(), art.getHeight(), 1));
        const auto w = juce::jmax (60, juce::roundToInt ((float) art.getWidth() * scale) + 8);
        const auto h = juce::roundToInt ((float) art.getHeight() * scale) + 8;
        const auto size = juce::String (art.getWidth()) + " x " + juce::String (art.getHeight())
                          + (art.hasDoubleSize() ? ", 2x" : "") + (scale < 1.0f ? ", shown smaller" : "");
        grid->add (ZelvGalleryParts::picture (name, w - 8, h - 8), w, h, name + "\n" + size);
    }

    grid->finish();
    return grid;
}
