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
    if (auto* service = getTranslation())
        service->removeChangeListener (this);

    ZelvEnumParameter::detachFromServices();
}

void ZelvStringEnumParameter::addItem (int value, const juce::String& key)
{
    if (addValue (value))
    {
        labelKeys.add (key);
        labels.add (translate (key));
    }
}

void ZelvStringEnumParameter::retranslate()
{
    labels.clearQuick();

    for (const auto& key : labelKeys)
        labels.add (translate (key));

    bumpItemsVersion();
}

void ZelvStringEnumParameter::clearItems()
{
    ZelvEnumParameter::clearItems();
    labelKeys.clear();
    labels.clear();
}

void ZelvStringEnumParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != getTranslation())
        return;

    retranslate();
    sendChangeMessage();
}
