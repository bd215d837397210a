/*
 * Shows tab names as translations of the keys in tabKeys, where entry i belongs to tab i;
 * attaching a translation or hearing from it renames the tabs.
 */
#include "ui/ZelvTabGroup.h"

#include "engine/ZelvContext.h"

ZelvTabGroup::ZelvTabGroup()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtBottom)
{
}

ZelvTabGroup::~ZelvTabGroup() = default;

void ZelvTabGroup::addTranslatedTab (const juce::String& nameKey, juce::Colour colour, juce::Component* page)
{
    addTab (nameKey, colour, page, true);
    tabKeys.add (nameKey);
}

void ZelvTabGroup::attachTranslation (ZelvContext& context)
{
    attachTranslation (context.translation);
}

void ZelvTabGroup::attachTranslation (Translation* service)
{
    translation.attach (service);
    // Read before the renaming, while the names are still keys; a translated name taken here would
    // be looked up as a key.
    tabKeys = getTabNames();
    refreshTabNames();
}

void ZelvTabGroup::refreshTabNames()
{
    for (int i = 0; i < getNumTabs(); ++i)
    {
        const auto& key = tabKeys[i];
        setTabName (i, translation ? translation->translate (key) : key);
    }
}

void ZelvTabGroup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (translation.isSource (source))
        refreshTabNames();
}
