/*
 * Look-ups go through readItems and edits through editItems, while the selection is a separate
 * atomic that holds an item's value, not its index. A new selection is checked against the items,
 * stored, passed silently to the linked parameter, and then told to the owner and the listeners.
 * Adding or clearing items sends nothing, so the caller ends its edits with notifyItemsChanged.
 */
#include "params/ZelvEnumParameter.h"

ZelvEnumParameter::ZelvEnumParameter (juce::int32 typeCode, juce::String parameterId, juce::String caption,
                                      juce::String group, Translation* translationService, bool popup)
    : ZelvParameter (typeCode, std::move (parameterId), std::move (caption), std::move (group),
                     translationService),
      standardPopup (popup)
{
}

void ZelvEnumParameter::Items::clear()
{
    values.clear();
    labels.clear();
    labelKeys.clear();
    notes.clear();
    flags.clear();
}

bool ZelvEnumParameter::addValue (int value)
{
    bool appended = false;
    // Runs once on each copy: adding 5 to {3} gives {3, 5} in both, and since the copies were
    // equal, both runs leave the same answer in appended.
    editItems ([&] (Items& items) { appended = items.values.addIfNotAlreadyThere (value); });
    return appended;
}

int ZelvEnumParameter::indexOfValue (int value) const
{
    return readItems ([value] (const Items& items) { return items.values.indexOf (value); });
}

int ZelvEnumParameter::getNumItems() const
{
    return readItems ([] (const Items& items) { return items.values.size(); });
}

int ZelvEnumParameter::getItemValue (int index) const
{
    // An index out of range reads as 0, which can also be a real item's value.
    return readItems ([index] (const Items& items) { return items.values[index]; });
}

juce::String ZelvEnumParameter::getItemText (int index) const
{
    return readItems ([index] (const Items& items) { return items.labels[index]; });
}

void ZelvEnumParameter::setSelectedValue (int value, bool silent)
{
    // Checked and stored under the lock, so that a selection never outlives the clearing of its items.
    const auto [v, previous] = readItems ([this, value] (const Items& items)
    {
        const int chosen = items.values.contains (value) ? value : -1;
        return std::pair<int, int> (chosen, selectedValue.exchange (chosen));
    });

    // This also ends the round trip when two parameters are linked to each other.
    if (v == previous)
        return;

    if (auto* mirror = linked.load())
        mirror->setSelectedValue (v, true);

    if (! silent)
        tellOwner();

    sendChangeMessage();
}

void ZelvEnumParameter::linkTo (ZelvEnumParameter* other)
{
    linked.store (other);

    if (other != nullptr)
        setSelectedValue (other->getSelectedValue(), true);
}

void ZelvEnumParameter::bumpItemsVersion()
{
    // Wraps from 99 to 0, so versions are compared for being different, not for being greater.
    itemsVersion.store ((itemsVersion.load() + 1) % 100);
}

void ZelvEnumParameter::notifyItemsChanged()
{
    bumpItemsVersion();
    sendChangeMessage();
}

juce::String ZelvEnumParameter::getValueText() const
{
    const int selected = getSelectedValue();

    if (selected == -1)
        return {};

    return readItems ([selected] (const Items& items) { return items.labels[items.values.indexOf (selected)]; });
}

void ZelvEnumParameter::clearItems()
{
    editItems ([] (Items& items) { items.clear(); });
    // Reset after the items are gone: a selection made before the clearing is wiped here, and a
    // later one finds no item.
    selectedValue.store (-1);
}

void ZelvEnumParameter::detachFromServices()
{
    linked.store (nullptr);
    ZelvParameter::detachFromServices();
}
