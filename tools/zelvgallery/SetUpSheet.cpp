/*
 * Builds the main frame and shows again the two panels that makeGalleryFrame had hidden.
 */
#include "ZelvGalleryFrame.h"
#include "ZelvGallerySheets.h"

std::unique_ptr<juce::Component> makeSetUpSheet (ZelvGalleryContext& sheet)
{
    auto frame = makeGalleryFrame (sheet);
    frame->getQuickStartPanel().setVisible (true);
    frame->getInitPanel().setVisible (true);
    return frame;
}
