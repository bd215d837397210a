/*
 * Builds a gallery sheet with one options panel in a frame, on a grid whose width is the panel's
 * plus a margin on both sides; finish() comes after the last item is added.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryPages.h"
#include "ZelvGallerySheets.h"

#include "ui/panels/AboutPanel.h"

std::unique_ptr<juce::Component> makeAboutSheet (ZelvGalleryContext& sheet)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Options page: " + sheet.language,
                                                   AboutPanel::width + 2 * ZelvGalleryGrid::margin);
    grid->newRow ("Language and note names, preset import and export, folders, help and links");
    grid->add (ZelvGalleryPages::inFrame (std::make_unique<AboutPanel> (sheet.context)), AboutPanel::width,
               AboutPanel::height);
    grid->finish();
    return grid;
}
