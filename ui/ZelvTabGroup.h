#pragma once

#include "params/Translation.h"
#include "ui/ZelvBroadcasterLink.h"

class ZelvContext;

// A tabbed component with its tab bar at the bottom whose tab names are translation keys,
// translated again when the language changes. Message thread only.
class ZelvTabGroup : public juce::TabbedComponent,
                     public juce::ChangeListener
{
public:
    ZelvTabGroup();
    ~ZelvTabGroup() override;

    // Appends a tab named by a key; the group deletes the page with itself.
    void addTranslatedTab (const juce::String& nameKey, juce::Colour colour, juce::Component* page);

    // From now on the tab names are translated: the current names (also of tabs added with plain
    // addTab) become the keys.
    void attachTranslation (ZelvContext& context);
    void attachTranslation (Translation* translation);

    void refreshTabNames();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    ZelvBroadcasterLink<Translation> translation { *this };
    juce::StringArray tabKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvTabGroup)
};
