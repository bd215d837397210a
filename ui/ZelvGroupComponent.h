#pragma once

#include "params/Translation.h"
#include "ui/ZelvBroadcasterLink.h"

class ZelvContext;

// A group frame whose title is a translation key, translated again when the language changes.
// The look-and-feel draws the frame from the component name and no title; the title text stays
// available to the group's owner. Message thread only.
class ZelvGroupComponent : public juce::GroupComponent,
                           public juce::ChangeListener
{
public:
    ZelvGroupComponent (const juce::String& widgetName, const juce::String& titleKey);
    ~ZelvGroupComponent() override;

    void attachTranslation (ZelvContext& context);
    void attachTranslation (Translation* translation);
    void refreshTitle();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::String titleKey;
    ZelvBroadcasterLink<Translation> translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvGroupComponent)
};
