/*
 * Opens an error message on a newly built gallery frame and returns that frame.
 */
#include "ZelvGalleryFrame.h"
#include "ZelvGallerySheets.h"

std::unique_ptr<juce::Component> makeMessageSheet (ZelvGalleryContext& sheet)
{
    auto frame = makeGalleryFrame (sheet);
    frame->showMessage ("_error", "_factory_preset_cant_be_deleted");
    return frame;
}
