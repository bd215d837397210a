/*
 * Keeps the chanter's note map in step with the selected mode, the switches and the controller,
 * and hands it to the audio thread. Changes are made in `working`, whose offsets are then copied
 * into whichever of two tables is not in use, and an atomic index switches to it.
 * `rewriteChanterNote` reads only that published table, while the other getters read `working`
 * directly. `setController` and `setPlayableTest` merely store their arguments, so
 * `updateChanterMapping` has to follow before the map and the note lists reflect them.
 */
#include "midi/MidiChanterMapping.h"

#include "midi/MidiControllerDefinition.h"
#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvNotices.h"

#include <BinaryData.h>

MidiChanterMapping::MidiChanterMapping (ZelvAbstractParameterManager& registry)
    : modeParameter (registry.getStringEnumParameter (ZelvIds::MIDI_CHANTER_MODE)),
      alteration (registry.getBoolParameter (ZelvIds::MIDI_CHANTER_ALTERATION)),
      modeManagement (registry.getBoolParameter (ZelvIds::MIDI_CHANTER_MODE_MGT_ON)),
      chanterOn (registry.getBoolParameter (ZelvIds::MIDI_CHANTER_ON)),
      inNotes (registry.getNoteEnumParameter (ZelvIds::MIDI_CHANTER_IN_NOTE)),
      outNotes (registry.getNoteEnumParameter (ZelvIds::MIDI_CHANTER_OUT_NOTE)),
      detune (registry.getDoubleParameter (ZelvIds::MIDI_CHANTER_DETUNE)),
      presetName (registry.getStringParameter (ZelvIds::PRESET_NAME)),
      currentBb3 (registry.getNoteParameter (ZelvIds::MIDI_CURRENT_BB3_EQUIV)),
      chanterReference (registry.getNoteParameter (ZelvIds::INSTBB3CORRESPONDANCE))
{
    jassert (modeParameter != nullptr && alteration != nullptr && modeManagement != nullptr && chanterOn != nullptr
             && inNotes != nullptr && outNotes != nullptr && detune != nullptr && presetName != nullptr
             && currentBb3 != nullptr && chanterReference != nullptr);

    buildModeList (juce::String::fromUTF8 (BinaryData::zelv_gamme_xml, BinaryData::zelv_gamme_xmlSize), modes);

    // List values are the mode id plus 10, which keeps them positive for the negative ids:
    // "_custom" (-2) becomes 8, the plain scale (-1) becomes 9 and mode 0 becomes 10.
    for (int i = 0; i < modes.size(); ++i)
    {
        if (modes[i]->id == -1)
            scaleIndex = i;

        modeParameter->addItem (modes[i]->id + 10, modes[i]->name);
    }

    modeParameter->setSelectedValue (10, true);
    // Fills a table from the still untouched working map, so the audio thread has a complete one
    // before the first rebuild.
    publishWorkingMap();
}

MidiChanterMapping::~MidiChanterMapping()
{
    clearTransposerArray (modes);
}

void MidiChanterMapping::buildModeList (const juce::String& tableText, juce::OwnedArray<Transposer>& list)
{
    // The user's map must stay at index 0, because `getCustomMode`, the rebuild and the note edits
    // address it by position. It is added before parsing, so it exists even when the table text
    // cannot be read.
    list.add (new Transposer());

    if (const auto root = juce::parseXML (tableText))
        for (auto* child : root->getChildIterator())
            if (! child->isTextElement())
                list.add (new Transposer (*child));
}

// The definition is kept as a plain pointer, so it must outlive its use here or be replaced by
// another call.
void MidiChanterMapping::setController (const MidiControllerDefinition* definition, int index)
{
    controller = definition;
    controllerIndex = index;
}

void MidiChanterMapping::setPlayableTest (std::function<bool (int)> isPlayable)
{
    playable = std::move (isPlayable);
}

void MidiChanterMapping::setChanterMode (int id)
{
    for (int i = 0; i < modes.size(); ++i)
    {
        if (modes[i]->id != id)
            continue;

        // Choosing the mode already in use does nothing. Otherwise the index is set first, because
        // the rebuild reads it to find the map to copy.
        if (i != selectedModeIndex)
        {
            selectedModeIndex = i;
            updateChanterMapping();
            modeParameter->setSelectedValue (id + 10, true);
        }

        return;
    }

    ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, "Zelvane", "Chanter mode not found");
}

void MidiChanterMapping::updateChanterMapping()
{
    const bool managed = modeManagement->getBoolValue();
    const bool altered = alteration->getBoolValue();
    const bool chanter = chanterOn->getBoolValue();

    // The chanter switch affects only what is shown here; which map is used depends on the other
    // two switches.
    modeParameter->setHidden (! (managed && altered && chanter));
    alteration->setHidden (! (managed && chanter));

    // The remapping below writes note by note through `setControllerNoteMapping`, which publishes
    // on each call. The flag holds those back, so the audio thread never gets a half-remapped
    // table; it must be cleared before the single publish that follows.
    rebuilding = true;

    if (managed && altered)
    {
        working.copyFrom (*modes[selectedModeIndex]);

        // Gives "_custom" the selected mode as its starting point, so a later edit of one
        // fingering keeps the mode's other offsets. With controller index 0 the copy is left out.
        if (controllerIndex != 0)
            modes[0]->copyFrom (*modes[selectedModeIndex]);

        if (presetName->getText() != "no_preset_loaded")
            remapUnplayableNotes();
    }
    else
    {
        if (scaleIndex >= 0)
            working.copyFrom (*modes[scaleIndex]);
        else
            working.clear();
    }

    rebuilding = false;
    publishWorkingMap();

    // Clearing the lists would lose the selected fingering, so its value is kept and set again
    // once the items are back. Item values are the fingering index plus 1.
    const int selectedOut = outNotes->getSelectedValue();
    inNotes->clearItems();
    outNotes->clearItems();
    detune->setDoubleValue (0.0, true, false);

    const int b = bb3();
    const int count = controller != nullptr ? controller->notes.size() : 0;

    // With B = 70, a fingering at n = 2 moved by +1 is listed as 72 coming in and 73 going out;
    // the last argument tells moved fingerings from the others.
    for (int i = 0; i < count; ++i)
    {
        const int n = controllerNote (i);
        const int offset = working.getOffset (n);
        inNotes->addNoteItem (i + 1, n + b, offset != 0);
        outNotes->addNoteItem (i + 1, n + offset + b, offset != 0);
    }

    inNotes->notifyItemsChanged();
    outNotes->notifyItemsChanged();
    outNotes->setSelectedValue (selectedOut, false);
}

// A fingering whose note the instrument cannot sound goes to the highest playable note met so
// far, or, before any, to the note of the next fingering that is playable (the fundamental once
// the fingerings run out). Both the test and the new offset are about the note the chanter
// really sounds for the fingering, ref + n + off(n).
void MidiChanterMapping::remapUnplayableNotes()
{
    const int ref = reference();
    int best = -1;

    for (int i = 0; controller != nullptr && i < controller->notes.size(); ++i)
    {
        const int n = controllerNote (i);
        const int sounding = working.map (n) + ref;

        // Example with ref = 58: n = 2 sounds 60 and is playable, so `best` is 60. If n = 3 would
        // sound 61 and cannot, its offset becomes 60 - 58 - 3 = -1, and it sounds 60 too.
        if (isPlayable (sounding))
        {
            best = juce::jmax (best, sounding);
            continue;
        }

        if (best == -1)
        {
            // Indices past the last fingering yield relative note 0, which is how the search comes
            // to try the fundamental.
            for (int j = i + 1; j <= 128; ++j)
            {
                best = working.map (controllerNote (j)) + ref;

                if (isPlayable (best))
                    break;
            }
        }

        // -1 passes `isPlayable`, so the search can end on it; 127 then takes its place.
        if (best == -1)
            best = 127;

        // The offset replaces the old one rather than adding to it. Passing false matters:
        // switching to "_custom" from here would change the selected mode and start another
        // rebuild inside this one.
        setControllerNoteMapping (i, best - ref - n, false);
    }
}

void MidiChanterMapping::clearWorkingMap()
{
    working.clear();
    publishWorkingMap();
}

// Both maps get the offset, so when `setChanterMode` selects "_custom" and rebuilds from it, the
// edit is still there.
void MidiChanterMapping::setControllerNoteMapping (int index, int offset, bool switchToCustom)
{
    const int n = controllerNote (index);
    working.setNote (n, offset);
    modes[0]->setNote (n, offset);
    publishWorkingMap();

    if (switchToCustom)
        setChanterMode (-2);
}

int MidiChanterMapping::getControllerNoteOffset (int index) const
{
    return working.getOffset (controllerNote (index));
}

int MidiChanterMapping::getControllerOutNote (int index) const
{
    return mapRelativeNote (controllerNote (index));
}

int MidiChanterMapping::getControllerInNote (int index) const
{
    return controllerNote (index) + bb3();
}

int MidiChanterMapping::getControllerSoundingNote (int index) const
{
    return controllerNote (index) + reference();
}

int MidiChanterMapping::mapRelativeNote (int relativeNote) const
{
    return working.map (relativeNote) + bb3();
}

int MidiChanterMapping::getSoundingNote (int midiNote) const
{
    return working.map (midiNote - bb3()) + reference();
}

int MidiChanterMapping::rewriteChanterNote (int midiNote) const noexcept
{
    // With B = 70 and ref = 58, incoming note 72 gives r = 2 and slot 258; an offset of +1 makes
    // it 2 + 1 + 58 = 61. Relative notes outside -256..255 have no slot and count as unmoved.
    const int r = midiNote - bb3();
    const int slot = r - lowestPublishedNote;
    const int offset = slot >= 0 && slot < publishedRange
                           ? published[(size_t) publishedIndex.load (std::memory_order_acquire)][(size_t) slot]
                                 .load (std::memory_order_relaxed)
                           : 0;
    const int note = r + offset + reference();
    return note >= 0 && note <= 127 ? note : -1;
}

// Gives 0, the fundamental, without a controller and also for an index outside the list, where
// `juce::Array` returns a default value.
int MidiChanterMapping::controllerNote (int index) const
{
    return controller != nullptr ? controller->notes[index] : 0;
}

int MidiChanterMapping::bb3() const
{
    return currentBb3->getNote();
}

int MidiChanterMapping::reference() const
{
    return chanterReference->getNote();
}

bool MidiChanterMapping::isPlayable (int note) const
{
    return note == -1 || playable == nullptr || playable (note);
}

void MidiChanterMapping::publishWorkingMap()
{
    if (rebuilding)
        return;

    // Only the message thread changes the index, so a relaxed load is enough here. The release
    // store at the end pairs with the acquire load in `rewriteChanterNote`: a reader that sees the
    // new index also sees the offsets written before it.
    const int next = 1 - publishedIndex.load (std::memory_order_relaxed);
    auto& table = published[(size_t) next];

    for (int i = 0; i < publishedRange; ++i)
        table[(size_t) i].store (working.getOffset (i + lowestPublishedNote), std::memory_order_relaxed);

    publishedIndex.store (next, std::memory_order_release);
}
