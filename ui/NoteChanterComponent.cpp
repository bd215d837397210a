/*
 * Handles a click in three steps: select the item, decide between playing and stopping, then place
 * or hide the keyboard's sliders. The keyboard remembers which key has the sliders, and each key
 * compares that index with its own before it stops the note or hides them.
 */
#include "ui/NoteChanterComponent.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvChanterKeyboard.h"

NoteChanterComponent::NoteChanterComponent (ZelvChanterKeyboard& owner, int index, ZelvAbstractParameterManager& registry,
                                            ZelvNoteEnumParameter& parameter, int itemValue, bool useItemFlags,
                                            bool fundamental, int offset)
    : ZelvNoteKey (parameter, registry, itemValue), keyboard (owner), keyIndex (index), noteOffset (offset)
{
    isFundamental = fundamental;
    setItemFlag (useItemFlags && parameter.getItemFlag (parameter.indexOfValue (value)));
    currentNote.attach (registry.getNoteParameter (ZelvIds::CURRENT_NOTE));
}

NoteChanterComponent::~NoteChanterComponent() = default;

void NoteChanterComponent::clicked()
{
    const auto selected = selectItem();

    if (! selected.has_value())
        return;

    const auto note = *selected + noteOffset;
    const auto sounding = currentNote.get() != nullptr && currentNote->getNote() == note;
    // An item note of 60 with offset 2 is compared as 62. If it sounds while the sliders are at
    // another key, the click plays it again here.
    const auto stop = keyboard.getSliderKeyIndex() == keyIndex && sounding;

    requestNote (stop ? -2 : note);
    // The fundamental key plays without sliders.
    keyboard.placeNoteSliders (keyIndex, ! stop && ! isFundamental);
}

void NoteChanterComponent::otherChange (juce::ChangeBroadcaster* source)
{
    if (currentNote.isSource (source) && currentNote->getNote() < 0 && keyboard.getSliderKeyIndex() == keyIndex)
        keyboard.placeNoteSliders (keyIndex, false);
}
