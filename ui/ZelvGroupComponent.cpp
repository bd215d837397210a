/*
 * Keeps a group frame's title equal to the translation of its key. Attaching a service and each
 * change message from it both end in refreshTitle, which uses the bare key while no service is
 * attached.
 */
#include "ui/ZelvGroupComponent.h"

#include "engine/ZelvContext.h"

// The title starts empty; the key is first turned into text by refreshTitle.
ZelvGroupComponent::ZelvGroupComponent (const juce::String& widgetName, const juce::String& key)
    : juce::GroupComponent (widgetName, {}),
      titleKey (key)
{
}

ZelvGroupComponent::~ZelvGroupComponent() = default;

void ZelvGroupComponent::attachTranslation (ZelvContext& context)
{
    attachTranslation (context.translation);
}

void ZelvGroupComponent::attachTranslation (Translation* service)
{
    translation.attach (service);
    refreshTitle();
}

void ZelvGroupComponent::refreshTitle()
{
    const auto title = translation ? translation->translate (titleKey) : titleKey;

    if (title != getText())
    {
        setText (title);
        repaint();
    }
}

void ZelvGroupComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (translation.isSource (source))
        refreshTitle();
}
