#include "params/ZelvEnumParameter.h"

ZelvEnumParameter::ZelvEnumParameter (juce::int32 typeCode, juce::String parameterId, juce::String caption,
                                      juce::String group, Translation* translationService, bool popup)
    : ZelvParameter (typeCode, std::move (parameterId), std::move (caption), std::move (group),
                     translationService),
      standardPopup (popup)
{
}

bool ZelvEnumParameter::addValue (int value)
{
    return values.addIfNotAlreadyThere (value);
}

void ZelvEnumParameter::setSelectedValue (int value, bool silent)
{
    const int v = values.contains (value) ? value : -1;

    if (v == getSelectedValue())
        return;

    selectedValue.store (v);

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
    return selected == -1 ? juce::String() : getItemText (indexOfValue (selected));
}

void ZelvEnumParameter::clearItems()
{
    values.clear();
    selectedValue.store (-1);
}

void ZelvEnumParameter::detachFromServices()
{
    linked.store (nullptr);
    ZelvParameter::detachFromServices();
}
