/*
 * Keeps a list of choices in which an item's value, note, flag and label sit at the same index of
 * four parallel arrays. The notes are the source and the labels are derived from them: relabel
 * rebuilds the labels at construction and again whenever the notation broadcasts a change. Lists
 * are changed inside editItems and looked up inside readItems.
 */
#include "params/ZelvNoteEnumParameter.h"

#include "params/NotationManager.h"

ZelvNoteEnumParameter::ZelvNoteEnumParameter (juce::String parameterId, juce::String caption, juce::String group,
                                              Translation* translationService, NotationManager* notationService)
    : ZelvEnumParameter (zelvNoteEnumType, std::move (parameterId), std::move (caption), std::move (group),
                         translationService, false),
      notation (notationService)
{
    if (notationService != nullptr)
        notationService->addChangeListener (this);

    relabel();
}

ZelvNoteEnumParameter::~ZelvNoteEnumParameter()
{
    if (auto* service = notation.load())
        service->removeChangeListener (this);
}

void ZelvNoteEnumParameter::detachFromServices()
{
    // The exchange leaves null behind, so the destructor finds no service and does not unregister
    // a second time.
    if (auto* service = notation.exchange (nullptr))
        service->removeChangeListener (this);

    ZelvEnumParameter::detachFromServices();
}

void ZelvNoteEnumParameter::addNoteItem (int value, int note, bool flag)
{
    const auto text = NotationManager::getNoteName (note);

    editItems ([&] (Items& items)
    {
        // A value already listed is skipped whole, because adding to the other arrays alone would
        // shift them against values. After addNoteItem (5, 60, false), a call with (5, 62, true)
        // changes nothing.
        if (items.values.addIfNotAlreadyThere (value))
        {
            items.notes.add (note);
            items.flags.add (flag);
            items.labels.add (text);
        }
    });
}

void ZelvNoteEnumParameter::setItemNote (int value, int note)
{
    const auto text = NotationManager::getNoteName (note);
    bool found = false;

    editItems ([&] (Items& items)
    {
        const int index = items.values.indexOf (value);
        found = index >= 0;

        if (found)
        {
            items.notes.set (index, note);
            items.labels.set (index, text);
        }
    });

    // Listeners are told after the edit has ended, and not at all for an unknown value.
    if (found)
        notifyItemsChanged();
}

void ZelvNoteEnumParameter::relabel()
{
    juce::StringArray labels;

    // One label per note, in the same order, keeps the indices matched.
    for (const auto n : itemsOnMessageThread().notes)
        labels.add (NotationManager::getNoteName (n));

    editItems ([&] (Items& items) { items.labels = labels; });
    bumpItemsVersion();
}

int ZelvNoteEnumParameter::getNoteOfValue (int value) const
{
    return readItems ([value] (const Items& items)
    {
        const int index = items.values.indexOf (value);
        return index >= 0 ? items.notes[index] : 0;
    });
}

int ZelvNoteEnumParameter::getItemNote (int index) const
{
    return readItems ([index] (const Items& items) { return items.notes[index]; });
}

bool ZelvNoteEnumParameter::getItemFlag (int index) const
{
    return readItems ([index] (const Items& items) { return items.flags[index]; });
}

void ZelvNoteEnumParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // After detachFromServices the stored pointer is null, so this test turns every source away.
    if (source == nullptr || source != notation.load())
        return;

    relabel();
    sendChangeMessage();
}
