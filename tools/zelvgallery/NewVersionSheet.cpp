/*
 * Brings the new-version dialog of a gallery frame to the front, without keyboard focus, and shows
 * it.
 */
#include "ZelvGalleryFrame.h"
#include "ZelvGallerySheets.h"

std::unique_ptr<juce::Component> makeNewVersionSheet (ZelvGalleryContext& sheet)
{
    auto frame = makeGalleryFrame (sheet);
    auto& notice = frame->getNewVersionDialog();
    notice.toFront (false);
    notice.setVisible (true);
    return frame;
}
