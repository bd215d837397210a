#include "ZelvGalleryPages.h"

#include "ui/ZelvArt.h"

namespace
{
// The frame's page background (drawn over the whole 1024 x 612 frame) behind one page.
class FrameBackdrop : public juce::Component
{
public:
    FrameBackdrop (std::unique_ptr<juce::Component> pageToShow, int top)
        : page (std::move (pageToShow)), topInFrame (top)
    {
        setSize (page->getWidth(), page->getHeight());
        page->setTopLeftPosition (0, 0);
        addAndMakeVisible (*page);
    }

    void paint (juce::Graphics& g) override
    {
        g.setOpacity (1.0f);
        ZelvArt::get ("background_page").draw (g, { 0.0f, (float) -topInFrame, 1024.0f, 612.0f });
    }

private:
    std::unique_ptr<juce::Component> page;
    int topInFrame;
};
}

namespace ZelvGalleryPages
{
std::unique_ptr<juce::Component> inFrame (std::unique_ptr<juce::Component> page, int topInFrame)
{
    return std::make_unique<FrameBackdrop> (std::move (page), topInFrame);
}

std::unique_ptr<juce::Component> enlarged (juce::Component& component, juce::Rectangle<int> area, float scale)
{
    auto view = std::make_unique<juce::ImageComponent>();
    view->setImage (component.createComponentSnapshot (area, true, scale), juce::RectanglePlacement::stretchToFit);
    view->setSize (juce::roundToInt ((float) area.getWidth() * scale), juce::roundToInt ((float) area.getHeight() * scale));
    return view;
}
}
