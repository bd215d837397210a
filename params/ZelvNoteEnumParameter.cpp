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
    if (auto* service = notation.exchange (nullptr))
        service->removeChangeListener (this);

    ZelvEnumParameter::detachFromServices();
}

void ZelvNoteEnumParameter::addNoteItem (int value, int note, bool flag)
{
    if (addValue (value))
    {
        notes.add (note);
        itemFlags.add (flag);
        labels.add (NotationManager::getNoteName (note));
    }
}

void ZelvNoteEnumParameter::setItemNote (int value, int note)
{
    const int index = indexOfValue (value);

    if (index < 0)
        return;

    notes.set (index, note);
    labels.set (index, NotationManager::getNoteName (note));
    notifyItemsChanged();
}

void ZelvNoteEnumParameter::relabel()
{
    labels.clearQuick();

    for (const auto n : notes)
        labels.add (NotationManager::getNoteName (n));

    bumpItemsVersion();
}

int ZelvNoteEnumParameter::getNoteOfValue (int value) const
{
    const int index = indexOfValue (value);
    return index >= 0 ? notes[index] : 0;
}

void ZelvNoteEnumParameter::clearItems()
{
    ZelvEnumParameter::clearItems();
    notes.clear();
    itemFlags.clear();
    labels.clear();
}

void ZelvNoteEnumParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != notation.load())
        return;

    relabel();
    sendChangeMessage();
}
