#include "ui/NoteComponent.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"

NoteComponent::NoteComponent (ZelvNoteEnumParameter& parameter, ZelvAbstractParameterManager& registry, int itemValue)
    : value (itemValue)
{
    noteParameter.attach (&parameter);
    nextNote = registry.getNoteParameter (ZelvIds::NEXT_NOTE);
    currentNote = registry.getNoteParameter (ZelvIds::CURRENT_NOTE);

    const auto note = parameter.getNoteOfValue (value);

    if (auto* fundamental = registry.getNoteParameter (ZelvIds::FONDAMENTAL))
        isFundamental = note == fundamental->getNote();

    itemFlag = parameter.getItemFlag (parameter.indexOfValue (value));
    fontStyle = itemFlag ? juce::Font::italic : juce::Font::plain;
    showSelection();
}

NoteComponent::~NoteComponent() = default;

void NoteComponent::showSelection()
{
    if (auto* p = noteParameter.get())
        setToggleState (p->getSelectedValue() == value, juce::dontSendNotification);
}

void NoteComponent::clicked()
{
    auto* p = noteParameter.get();

    if (p == nullptr)
        return;

    p->setSelectedValue (value, false);

    const auto note = p->getNoteOfValue (value);
    auto* next = dynamic_cast<ZelvNoteParameter*> (nextNote.get());
    auto* current = dynamic_cast<ZelvNoteParameter*> (currentNote.get());

    if (next == nullptr)
        return;

    const auto sounding = current != nullptr && current->getNote() == note;
    next->setNote (sounding ? -2 : note, false);
}

void NoteComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (noteParameter.isSource (source))
        showSelection();
}
