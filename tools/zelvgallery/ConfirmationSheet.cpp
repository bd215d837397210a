/*
 * Shows the main gallery frame with its confirmation dialog open, asking whether to delete a
 * preset.
 */
#include "ZelvGalleryFrame.h"
#include "ZelvGallerySheets.h"

std::unique_ptr<juce::Component> makeConfirmationSheet (ZelvGalleryContext& sheet)
{
    auto frame = makeGalleryFrame (sheet);
    frame->showConfirmation ("_deletation_confirmation", "_do_you_want_to_delete_the_preset", "_delete", "_cancel",
                             nullptr);
    return frame;
}
