#include "ui/ZelvKeyboard.h"

#include "engine/ZelvContext.h"
#include "params/ZelvInstanceParameterManager.h"

ZelvKeyboard::ZelvKeyboard() = default;

ZelvKeyboard::~ZelvKeyboard()
{
    noteParameter.reset();
    secondParameter.reset();
    keys.clear();
}

void ZelvKeyboard::bindToParameters (ZelvContext& context, const juce::String& noteParameterId,
                                     const juce::String& secondParameterId)
{
    registry = context.getParameterRegistry();

    if (registry == nullptr)
        return;

    noteParameter.attach (registry->getNoteEnumParameter (noteParameterId));
    hasSecondParameter = secondParameterId.isNotEmpty();
    secondParameter.attach (hasSecondParameter ? registry->getNoteEnumParameter (secondParameterId) : nullptr);
    rebuildKeys();
}

void ZelvKeyboard::rebuildKeys()
{
    keys.clear();

    auto* p = noteParameter.get();

    if (p == nullptr || registry == nullptr)
        return;

    auto* second = secondParameter.get();
    const int n = p->getNumItems();
    const int w = (layoutWidth / (n + 1)) * 2;
    const int bottomRow = second != nullptr ? 90 : 50;
    const int keyHeight = second != nullptr ? 88 : 48;
    const int keyWidth = (int) (w * 0.9 + 8.0);

    for (int i = 0; i < n; ++i)
    {
        auto* key = keys.add (new NoteComponent (*p, *registry, p->getItemValue (i)));
        auto text = p->getItemText (i);

        if (second != nullptr)
            text << "\n(" << second->getItemText (i) << ")";

        key->setButtonText (text);

        if (i % 2 == 0)
            key->setBounds ((i * w) / 2, 0, keyWidth, keyHeight);
        else
            key->setBounds (((i - 1) * w) / 2 + w / 2, bottomRow, keyWidth, keyHeight);

        addAndMakeVisible (key);
    }

    itemsVersion = p->getItemsVersion();
    secondItemsVersion = second != nullptr ? second->getItemsVersion() : -1;
}

void ZelvKeyboard::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (noteParameter.isSource (source) && noteParameter->getItemsVersion() != itemsVersion)
        rebuildKeys();
    else if (secondParameter.isSource (source) && secondParameter->getItemsVersion() != secondItemsVersion)
        rebuildKeys();
}
