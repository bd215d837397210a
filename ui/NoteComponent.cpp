/*
 * Plays or stops one note per click, judging by the current-note parameter at that moment instead
 * of a state of its own.
 */
#include "ui/NoteComponent.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"

NoteComponent::NoteComponent (ZelvNoteEnumParameter& parameter, ZelvAbstractParameterManager& registry, int itemValue)
    : ZelvNoteKey (parameter, registry, itemValue)
{
    currentNote = registry.getNoteParameter (ZelvIds::CURRENT_NOTE);

    // Compared once, at construction, by note and not by item index.
    if (auto* fundamental = registry.getNoteParameter (ZelvIds::FONDAMENTAL))
        isFundamental = parameter.getNoteOfValue (value) == fundamental->getNote();

    setItemFlag (parameter.getItemFlag (parameter.indexOfValue (value)));
}

NoteComponent::~NoteComponent() = default;

void NoteComponent::clicked()
{
    const auto note = selectItem();

    if (! note.has_value())
        return;

    // The weak reference turns null when the parameter is deleted; a click then requests the note,
    // never the stop value -2.
    auto* current = dynamic_cast<ZelvNoteParameter*> (currentNote.get());
    requestNote (current != nullptr && current->getNote() == *note ? -2 : *note);
}
