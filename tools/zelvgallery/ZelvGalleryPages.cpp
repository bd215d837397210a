/*
 * Prepares editor pages for being painted outside the editor. inFrame() puts a page on its slice
 * of the frame background, enlarged() turns part of a component into a scaled image, and Changes
 * alters parameters for as long as it lives.
 */
#include "ZelvGalleryPages.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvStringEnumParameter.h"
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
        // The art is shifted up by the page's top: with topInFrame 114, row 114 of the frame
        // background lands on row 0 here.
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
    // The snapshot is taken during this call, so the component need not outlive it. An area of 200
    // x 100 at scale 2 gives a 400 x 200 view.
    view->setImage (component.createComponentSnapshot (area, true, scale), juce::RectanglePlacement::stretchToFit);
    view->setSize (juce::roundToInt ((float) area.getWidth() * scale), juce::roundToInt ((float) area.getHeight() * scale));
    return view;
}

Changes::~Changes()
{
    // Undone newest first, so that two changes to one parameter end at the first value: after 1 to
    // 2 to 3, the undos set 2, then 1.
    for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo)
        (*undo)();
}

void Changes::flag (const juce::String& id, bool on)
{
    auto* p = registry.getBoolParameter (id);
    // The old value is captured before the new one is set. The parameter is held by pointer, so
    // the registry must outlive this object.
    undos.push_back ([p, was = p->getBoolValue()] { p->setBoolValue (was, false, true); });
    p->setBoolValue (on, false, true);
}

void Changes::choose (const juce::String& id, int value)
{
    auto* p = registry.getStringEnumParameter (id);
    undos.push_back ([p, was = p->getSelectedValue()] { p->setSelectedValue (was, false); });
    p->setSelectedValue (value, false);
}
}
