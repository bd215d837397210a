#include "ZelvGallerySheets.h"

#include "ui/ZVMainFrame.h"

namespace
{
// The frame as a first run leaves it once the set-up page is closed: the quick start page in front.
class QuickStartSheet final : public juce::Component
{
public:
    explicit QuickStartSheet (ZelvContext& context)
        : frame (context)
    {
        setSize (ZVMainFrame::width, ZVMainFrame::height);
        addAndMakeVisible (frame);
        frame.getNewVersionDialog().setVisible (false);
        frame.getInitPanel().setVisible (false);
        frame.getQuickStartPanel().toFront (false);
        frame.getQuickStartPanel().setVisible (true);
    }

    ZVMainFrame frame;
};
}

std::unique_ptr<juce::Component> makeFrameQuickStartSheet (ZelvGalleryContext& sheet)
{
    return std::make_unique<QuickStartSheet> (sheet.context);
}
