#pragma once

#include "params/ZelvEnumParameter.h"

// A choice whose item labels are translation keys, shown translated and retranslated when the
// language changes.
class ZelvStringEnumParameter : public ZelvEnumParameter
{
public:
    // standardPopup: a bound combo box opens its own drop-down list (true) or the shared chooser panel (false).
    ZelvStringEnumParameter (juce::String id, juce::String labelKey, juce::String groupKey, Translation* translation,
                             bool standardPopup);
    ~ZelvStringEnumParameter() override;

    // Appends the item unless the value is an item already (then its label stays).
    void addItem (int value, const juce::String& labelKey);
    void retranslate();

    juce::String getItemLabelKey (int index) const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void detachFromServices() override;
};
