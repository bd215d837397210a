/*
 * Builds the main frame with the rename dialog open, filled with a sample name.
 */
#include "ZelvGalleryFrame.h"
#include "ZelvGallerySheets.h"

std::unique_ptr<juce::Component> makeRenameSheet (ZelvGalleryContext& sheet)
{
    auto frame = makeGalleryFrame (sheet);
    frame->showMidiConfRenameDialog (nullptr, "Highland practice chanter");
    return frame;
}
