#pragma once

#include "params/ZelvParameter.h"

// A choice among items, each an integer value with a label, with one selected value (-1 for
// none). The owner fills the items at run time and calls notifyItemsChanged, which bumps the
// items version that bound lists compare to rebuild themselves.
//
// Items change on the message thread only; the selection may be set from any thread.
class ZelvEnumParameter : public ZelvParameter
{
public:
    virtual void clearItems();
    virtual juce::String getItemText (int index) const = 0;
    // The label of the selected item; empty when nothing is selected.
    juce::String getValueText() const override;

    // Appends the value unless it is an item already; true when appended.
    bool addValue (int value);
    int indexOfValue (int value) const { return values.indexOf (value); }

    // A value that is not an item selects -1; nothing happens when the selection does not change.
    void setSelectedValue (int value, bool silent);
    int getSelectedValue() const { return selectedValue.load (std::memory_order_relaxed); }

    void linkTo (ZelvEnumParameter* other);

    void notifyItemsChanged();

    int getNumItems() const { return values.size(); }
    int getItemValue (int index) const { return values[index]; }
    const juce::Array<int>& getValues() const { return values; }
    int getItemsVersion() const { return itemsVersion.load (std::memory_order_relaxed); }
    bool isStandardPopup() const { return standardPopup; }

    void detachFromServices() override;

protected:
    ZelvEnumParameter (juce::int32 typeCode, juce::String id, juce::String labelKey, juce::String groupKey,
                       Translation* translation, bool standardPopup);

    void bumpItemsVersion();

private:
    juce::Array<int> values;
    std::atomic<juce::int32> selectedValue { -1 };
    std::atomic<juce::int32> itemsVersion { 0 };
    const bool standardPopup;
    std::atomic<ZelvEnumParameter*> linked { nullptr };
};
