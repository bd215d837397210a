#pragma once

#include "params/ZelvParameter.h"

#include <utility>

// A choice among items, each an integer value with a label, with one selected value (-1 for
// none). The owner fills the items at run time and calls notifyItemsChanged, which bumps the
// items version that bound lists compare to rebuild themselves.
//
// Items change on the message thread only; the selection may be set, and the items read, from
// any thread. The items live in two equal copies: an edit is made on the copy nobody reads,
// swapped in under a spin lock, then repeated on the copy the readers just left, so a reader
// holds the lock only for its look-up and never waits on an allocation.
class ZelvEnumParameter : public ZelvParameter
{
public:
    virtual void clearItems();
    virtual juce::String getItemText (int index) const;
    // The label of the selected item; empty when nothing is selected.
    juce::String getValueText() const override;

    // Appends the value unless it is an item already; true when appended.
    bool addValue (int value);
    int indexOfValue (int value) const;

    // A value that is not an item selects -1; nothing happens when the selection does not change.
    void setSelectedValue (int value, bool silent);
    int getSelectedValue() const { return selectedValue.load (std::memory_order_relaxed); }

    void linkTo (ZelvEnumParameter* other);

    void notifyItemsChanged();

    int getNumItems() const;
    int getItemValue (int index) const;
    // Message thread only: the array stays valid, and equal to the items, after later edits.
    const juce::Array<int>& getValues() const { return live->values; }
    int getItemsVersion() const { return itemsVersion.load (std::memory_order_relaxed); }
    bool isStandardPopup() const { return standardPopup; }

    void detachFromServices() override;

protected:
    ZelvEnumParameter (juce::int32 typeCode, juce::String id, juce::String labelKey, juce::String groupKey,
                       Translation* translation, bool standardPopup);

    void bumpItemsVersion();

    // What the kinds of choice keep for each item, index by index; each kind uses its own arrays.
    struct Items
    {
        juce::Array<int> values;
        juce::StringArray labels;
        juce::StringArray labelKeys;
        juce::Array<int> notes;
        juce::Array<bool> flags;

        void clear();
    };

    // Message thread. The change runs once on each copy, so it must do the same to both: whatever
    // it needs that could differ between calls (translated texts) is made before.
    template <typename Change>
    void editItems (Change&& change)
    {
        change (*spare);
        {
            const juce::SpinLock::ScopedLockType lock (itemsLock);
            std::swap (live, spare);
        }
        change (*spare);
    }

    // Any thread, under the lock: the look-up must neither allocate nor block.
    template <typename Read>
    auto readItems (Read&& read) const
    {
        const juce::SpinLock::ScopedLockType lock (itemsLock);
        return read (std::as_const (*live));
    }

    // The items the message thread may read without the lock, as it is the only one to edit them.
    const Items& itemsOnMessageThread() const { return *live; }

private:
    Items copies[2];
    Items* live = &copies[0];
    Items* spare = &copies[1];
    mutable juce::SpinLock itemsLock;  // guards which copy is live
    std::atomic<juce::int32> selectedValue { -1 };
    std::atomic<juce::int32> itemsVersion { 0 };
    const bool standardPopup;
    std::atomic<ZelvEnumParameter*> linked { nullptr };
};
