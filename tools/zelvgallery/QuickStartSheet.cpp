#include "ZelvGalleryFrame.h"
#include "ZelvGallerySheets.h"

std::unique_ptr<juce::Component> makeQuickStartSheet (ZelvGalleryContext& sheet)
{
    auto frame = makeGalleryFrame (sheet);
    frame->getQuickStartPanel().setVisible (true);
    return frame;
}
