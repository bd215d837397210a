#pragma once

#include "params/Translation.h"
#include "ui/ZelvBroadcasterLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvContext;

// A page or overlay of the editor whose own widgets are not built yet. It has the size its page
// will have and shows the page's title in the current language. A page lies on the frame's
// background as a dark panel; an overlay dims the editor under it, takes every click while it
// shows and closes on a click. Message thread only.
class ZelvPagePlaceholder : public juce::Component,
                            public juce::ChangeListener
{
public:
    enum class Kind { page, overlay };

    // An overlay shows the caption of its closing click (closeKey) under its title.
    ZelvPagePlaceholder (ZelvContext& context, const juce::String& titleKey, int width, int height, Kind kind,
                         const juce::String& closeKey = "_continue");
    ~ZelvPagePlaceholder() override;

    const juce::String& getTitleKey() const { return titleKey; }
    juce::String getTitle() const;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseUp (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    // An overlay closed by the user's click, after it has hidden itself.
    virtual void dismissed() {}

    // The part of the placeholder its panel and title take.
    virtual juce::Rectangle<int> getPanelArea() const;

    ZelvContext& context;

private:
    const juce::String titleKey;
    const Kind kind;
    const juce::String closeKey;
    ZelvBroadcasterLink<Translation> translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvPagePlaceholder)
};
