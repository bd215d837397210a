/*
 * Turns MIDI note numbers into names from fixed tables, chosen by an atomic index that follows the
 * notation parameter. A new selection arrives in parameterChanged, which updates the index and
 * then notifies the listeners. getNoteName is static and looks up the shared instance at each
 * call, so names already built keep their old notation until they are asked for again.
 */
#include "params/NotationManager.h"

#include "params/ZelvStringEnumParameter.h"

#include "platform/ZelvSharedInstance.h"

namespace
{
const char* const letterNames[12] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
const char* const solfegeNames[12] = { "Do", "Reb", "Re", "Mib", "Mi", "Fa", "Solb", "Sol", "Lab", "La", "Sib", "Si" };

constexpr int firstBagpipeNote = 68;
const char* const bagpipeNames[16] = { "Low G", "Low G#", "Low A", "Low A#", "B", "C", "C#", "D",
                                       "D#", "E", "F", "F#", "High G", "High G#", "High A", "High A#" };
}

NotationManager* NotationManager::getInstance()
{
    return ZelvSharedInstance<NotationManager>::acquire ([] { return new NotationManager(); });
}

void NotationManager::releaseInstance()
{
    ZelvSharedInstance<NotationManager>::release();
}

void NotationManager::attachNotationParameter (ZelvStringEnumParameter* parameter)
{
    notationParameter = parameter;
    notationIndex.store (international);
    parameter->setOwner (this);
    parameter->addItem (1, "_international");
    parameter->addItem (2, "_bretonne");
    parameter->addItem (3, "_scottish");
    parameter->setSelectedValue (1, true);
    parameter->notifyItemsChanged();
}

void NotationManager::parameterChanged (ZelvParameter* parameter)
{
    // Without the null test, a null argument would equal a notationParameter not yet attached,
    // which is dereferenced below.
    if (parameter == nullptr || parameter != notationParameter)
        return;

    // The parameter's values count from 1, the enum from 0. The index is stored before the
    // message, so listeners that ask for names get the new notation.
    notationIndex.store (notationParameter->getSelectedValue() - 1);
    sendChangeMessage();
}

juce::String NotationManager::getNoteName (int note)
{
    if (note < 0 || note > 127)
        return "-";

    auto* instance = ZelvSharedInstance<NotationManager>::get();
    const int index = instance != nullptr ? instance->getNotationIndex() : international;

    // Covers notes 68 (Low G) to 83 (High A#); other notes fall through to the letter names.
    if (index == scottish && note >= firstBagpipeNote && note < firstBagpipeNote + 16)
        return bagpipeNames[note - firstBagpipeNote];

    const auto* names = index == bretonne ? solfegeNames : letterNames;
    // Note 60 gives C3, as 60 / 12 - 2 is 3, and note 0 gives C-2.
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}
