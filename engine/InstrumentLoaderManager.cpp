/*
 * Publishes the packs' labels and the selected pack's status through shared parameters, and keeps
 * both in step with the selection and the language. The constructor looks the parameters up, takes
 * ownership of the list, fills it and only then listens to the language. A new selection arrives
 * in parameterChanged, which keeps its index in selectedPack. A language change arrives in
 * changeListenerCallback, which rewrites the status from that index and rebuilds the list.
 */
#include "engine/InstrumentLoaderManager.h"

#include "engine/ZelvContext.h"
#include "params/Translation.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include <BinaryData.h>

// Each value must lie in 1001 to 1011: fillItems turns it into an index that statusText uses
// unchecked, and a value outside would give -1.
const int InstrumentLoaderManager::listOrder[numPacks] = { 1001, 1008, 1009, 1002, 1003, 1004, 1005, 1006, 1007, 1011, 1010 };

namespace
{
// "value = name" lines of the compiled-in table; "#" starts a comment line.
juce::StringArray readPackNames()
{
    juce::StringArray names;

    // StringArray::set appends when the index is past the end, so the slots exist first; a pack
    // without a line keeps an empty name.
    for (int i = 0; i < InstrumentLoaderManager::numPacks; ++i)
        names.add ({});

    const auto table = juce::String::createStringFromData (BinaryData::additional_packs_txt,
                                                           BinaryData::additional_packs_txtSize);

    for (const auto& line : juce::StringArray::fromLines (table))
    {
        if (line.trimStart().startsWithChar ('#') || ! line.containsChar ('='))
            continue;

        // 1008 gives index 7; text that is no number reads as 0 and becomes -1001, which the range
        // test below rejects.
        const int index = line.upToFirstOccurrenceOf ("=", false, false).trim().getIntValue()
                          - InstrumentLoaderManager::firstPackValue;

        if (juce::isPositiveAndBelow (index, InstrumentLoaderManager::numPacks))
            names.set (index, line.fromFirstOccurrenceOf ("=", false, false).trim());
    }

    return names;
}

int packIndexOf (int value)
{
    const int index = value - InstrumentLoaderManager::firstPackValue;
    return juce::isPositiveAndBelow (index, InstrumentLoaderManager::numPacks) ? index : -1;
}
}

juce::String InstrumentLoaderManager::getPackName (int value)
{
    static const juce::StringArray names = readPackNames();
    // The table is parsed on the first call only; for index -1 StringArray returns an empty
    // string.
    return names[packIndexOf (value)];
}

InstrumentLoaderManager::InstrumentLoaderManager (ZelvContext& context)
    : translation (context.translation)
{
    auto& registry = *context.getParameterRegistry();
    instruments = registry.getStringEnumParameter (ZelvIds::ADDITIONAL_INSTRUMENTS);
    status = registry.getStringParameter (ZelvIds::ADDITIONAL_INSTRUMENT_STATUS);
    jassert (instruments != nullptr && status != nullptr);

    if (context.globalSettings != nullptr)
        language = context.globalSettings->getStringEnumParameter (ZelvIds::LANGUAGE);

    instruments->setOwner (this);
    // statusText reads these flags, so they are set before fillItems builds the first labels.
    std::fill (std::begin (loaded), std::end (loaded), true);

    fillItems();
    status->setValue (juce::String(), false);

    if (language != nullptr)
        language->addChangeListener (this);
}

InstrumentLoaderManager::~InstrumentLoaderManager()
{
    if (language != nullptr)
        language->removeChangeListener (this);

    // Another owner may have taken the list since; its ownership must then stay.
    if (instruments->getOwner() == this)
        instruments->setOwner (nullptr);
}

juce::String InstrumentLoaderManager::statusText (int packIndex) const
{
    const juce::String key (loaded[packIndex] ? "_loaded" : "_not_loaded");
    return translation != nullptr ? translation->translate (key) : key;
}

void InstrumentLoaderManager::fillItems()
{
    // Rebuilding the items clears the selection: the chosen pack stays chosen.
    const int selected = instruments->getSelectedValue();

    instruments->clearItems();

    for (const int value : listOrder)
        instruments->addItem (value, getPackName (value) + " - " + statusText (packIndexOf (value)));

    // Restored before the notification, so that a listener reading the selection then finds it in
    // place.
    instruments->setSelectedValue (selected, true);
    instruments->notifyItemsChanged();
}

void InstrumentLoaderManager::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == nullptr || parameter != instruments)
        return;

    const int index = packIndexOf (instruments->getSelectedValue());
    // Index -1, for a value that is no pack, empties the status here and after a language change.
    selectedPack.store (index);
    status->setValue (index >= 0 ? statusText (index) : juce::String(), false);
}

void InstrumentLoaderManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != language)
        return;

    const int index = selectedPack.load();
    status->setValue (index >= 0 ? statusText (index) : juce::String(), false);
    fillItems();
}
