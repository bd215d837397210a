/*
 * Keeps the labels of a choice in step with the language. An item's value, key and translated
 * label share one index, and the keys are kept so that labels can be rebuilt at any time. When the
 * translation service broadcasts a change, the callback rebuilds the labels and then tells this
 * parameter's own listeners.
 */
#include "params/ZelvStringEnumParameter.h"

#include "params/Translation.h"

ZelvStringEnumParameter::ZelvStringEnumParameter (juce::String parameterId, juce::String caption,
                                                  juce::String group, Translation* translationService,
                                                  bool popup)
    : ZelvEnumParameter (zelvStringEnumType, std::move (parameterId), std::move (caption), std::move (group),
                         translationService, popup)
{
    if (translationService != nullptr)
        translationService->addChangeListener (this);

    retranslate();
}

ZelvStringEnumParameter::~ZelvStringEnumParameter()
{
    if (auto* service = getTranslation())
        service->removeChangeListener (this);
}

void ZelvStringEnumParameter::detachFromServices()
{
    // The destructor may repeat this: JUCE ignores the removal of a listener that is no longer
    // registered.
    if (auto* service = getTranslation())
        service->removeChangeListener (this);

    ZelvEnumParameter::detachFromServices();
}

void ZelvStringEnumParameter::addItem (int value, const juce::String& key)
{
    const auto text = translate (key);

    editItems ([&] (Items& items)
    {
        // Key and label are added only with a new value, which keeps the three arrays equally
        // long.
        if (items.values.addIfNotAlreadyThere (value))
        {
            items.labelKeys.add (key);
            items.labels.add (text);
        }
    });
}

void ZelvStringEnumParameter::retranslate()
{
    juce::StringArray labels;

    for (const auto& key : itemsOnMessageThread().labelKeys)
        labels.add (translate (key));

    // The labels are complete before the edit, which replaces them in one go.
    editItems ([&] (Items& items) { items.labels = labels; });
    bumpItemsVersion();
}

juce::String ZelvStringEnumParameter::getItemLabelKey (int index) const
{
    return readItems ([index] (const Items& items) { return items.labelKeys[index]; });
}

void ZelvStringEnumParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != getTranslation())
        return;

    retranslate();
    sendChangeMessage();
}
