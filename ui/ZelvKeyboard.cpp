/*
 * Makes one key per item of a note choice and sets them in two overlapping rows. Binding attaches
 * the choices and calls rebuildKeys, which creates and names the keys, has layoutKeys place them
 * and records the items versions it used. A change message rebuilds only if its source's version
 * differs from the recorded one, so a mere change of value keeps the keys; a resize just places
 * them again.
 */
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
    // Cleared before the checks, so a missing choice leaves an empty keyboard rather than stale
    // keys.
    keys.clear();

    auto* p = noteParameter.get();

    if (p == nullptr || registry == nullptr)
        return;

    auto* second = secondParameter.get();

    for (int i = 0; i < p->getNumItems(); ++i)
    {
        auto* key = keys.add (new NoteComponent (*p, *registry, p->getItemValue (i)));
        auto text = p->getItemText (i);

        if (second != nullptr)
            text << "\n(" << second->getItemText (i) << ")";

        key->setButtonText (text);
        addAndMakeVisible (key);
    }

    layoutKeys();
    itemsVersion = p->getItemsVersion();
    secondItemsVersion = second != nullptr ? second->getItemsVersion() : -1;
}

void ZelvKeyboard::layoutKeys()
{
    const int n = keys.size();
    // The distance between neighbours in one row; half of it is the step from key to key. With 7
    // keys, 900 / 8 gives 112, so w is 224, keyWidth 209, and the keys start at 0, 112, 224 and so
    // on. Adding 1 to n also avoids dividing by zero when there are no keys.
    const int w = (layoutWidth / (n + 1)) * 2;
    const int keyWidth = (int) (w * 0.9 + 8.0);
    const auto twoLines = secondParameter.get() != nullptr;
    int keyHeight = twoLines ? 88 : 48;
    int bottomRow = twoLines ? 90 : 50;

    // A keyboard lower than its two rows need keeps them both whole: the rows share its height.
    if (getHeight() > 0 && getHeight() < bottomRow + keyHeight)
    {
        // Leaves about 2 pixels between the rows: at height 80 the keys are 39 high and the lower
        // row starts at 41.
        keyHeight = juce::jmax (1, (getHeight() - 2) / 2);
        bottomRow = getHeight() - keyHeight;
    }

    for (int i = 0; i < n; ++i)
    {
        if (i % 2 == 0)
            keys[i]->setBounds ((i * w) / 2, 0, keyWidth, keyHeight);
        else
            keys[i]->setBounds (((i - 1) * w) / 2 + w / 2, bottomRow, keyWidth, keyHeight);
    }
}

void ZelvKeyboard::resized()
{
    layoutKeys();
}

void ZelvKeyboard::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (noteParameter.isSource (source) && noteParameter->getItemsVersion() != itemsVersion)
        rebuildKeys();
    else if (secondParameter.isSource (source) && secondParameter->getItemsVersion() != secondItemsVersion)
        rebuildKeys();
}
