#include "ui/NoteChanterComponent.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvChanterKeyboard.h"

NoteChanterComponent::NoteChanterComponent (ZelvChanterKeyboard& owner, int index, ZelvAbstractParameterManager& registry,
                                            ZelvNoteEnumParameter& parameter, int itemValue, bool useItemFlags,
                                            bool fundamental, int offset)
    : value (itemValue), keyboard (owner), keyIndex (index), noteOffset (offset)
{
    isFundamental = fundamental;
    itemFlag = useItemFlags && parameter.getItemFlag (parameter.indexOfValue (value));
    fontStyle = itemFlag ? juce::Font::italic : juce::Font::plain;

    noteParameter.attach (&parameter);
    nextNote = registry.getNoteParameter (ZelvIds::NEXT_NOTE);
    currentNote.attach (registry.getNoteParameter (ZelvIds::CURRENT_NOTE));
    showSelection();
}

NoteChanterComponent::~NoteChanterComponent() = default;

void NoteChanterComponent::showSelection()
{
    if (auto* p = noteParameter.get())
        setToggleState (p->getSelectedValue() == value, juce::dontSendNotification);
}

void NoteChanterComponent::clicked()
{
    auto* p = noteParameter.get();
    auto* next = dynamic_cast<ZelvNoteParameter*> (nextNote.get());

    if (p == nullptr || next == nullptr)
        return;

    p->setSelectedValue (value, false);

    const auto note = p->getNoteOfValue (value) + noteOffset;
    const auto sounding = currentNote.get() != nullptr && currentNote->getNote() == note;
    bool showSliders;

    if (keyboard.getSliderKeyIndex() == keyIndex && sounding)
    {
        next->setNote (-2, false);
        showSliders = false;
    }
    else
    {
        next->setNote (note, false);
        showSliders = ! isFundamental;
    }

    keyboard.placeNoteSliders (keyIndex, showSliders);
}

void NoteChanterComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (currentNote.isSource (source))
    {
        if (currentNote->getNote() < 0 && keyboard.getSliderKeyIndex() == keyIndex)
            keyboard.placeNoteSliders (keyIndex, false);
    }
    else if (noteParameter.isSource (source))
    {
        showSelection();
    }
}
