/*
 * Holds one note number and passes a change on to the linked parameter, the owner and the bound
 * widgets, in that order. Display and MIDI values both go through setNote, which clamps them and
 * stops when nothing changes. A new notation only needs a change message, since getValueText
 * builds the text on demand.
 */
#include "params/ZelvNoteParameter.h"

#include "params/NotationManager.h"

#include <cmath>

namespace
{
int clampNote (int n)
{
    return juce::jlimit (-2, 127, n);
}
}

ZelvNoteParameter::ZelvNoteParameter (juce::String parameterId, juce::String caption, juce::String group,
                                      Translation* translationService, int initialNote, NotationManager* notationService)
    : ZelvNumericalParameter (zelvNoteType, std::move (parameterId), std::move (caption), std::move (group),
                              translationService),
      note (initialNote),
      notation (notationService)
{
    if (notationService != nullptr)
        notationService->addChangeListener (this);
}

ZelvNoteParameter::~ZelvNoteParameter()
{
    if (auto* service = notation.load())
        service->removeChangeListener (this);
}

void ZelvNoteParameter::detachFromServices()
{
    if (auto* service = notation.exchange (nullptr))
        service->removeChangeListener (this);

    linked.store (nullptr);
    ZelvNumericalParameter::detachFromServices();
}

void ZelvNoteParameter::setNote (int newNote, bool silent)
{
    const int n = clampNote (newNote);

    if (n == getNote())
        return;

    // Stored before the mirror is called: if the mirror is linked back, it calls setNote here with
    // the same number, which the test above ends.
    note.store (n);

    // The mirror is set silently, so its owner is not told, but its widgets are.
    if (auto* mirror = linked.load())
        mirror->setNote (n, true);

    if (! silent)
        tellOwner();

    sendChangeMessage();
}

void ZelvNoteParameter::setDisplayValue (double d, bool silent)
{
    // A NaN has no integer value and is dropped. Clamping as a double first keeps the cast in
    // range, so 300.0 gives 127 and 60.9 gives 60.
    if (! std::isnan (d))
        setNote ((int) juce::jlimit (-2.0, 127.0, d), silent);
}

void ZelvNoteParameter::linkTo (ZelvNoteParameter* other)
{
    linked.store (other);

    if (other == nullptr)
        return;

    const int n = clampNote (other->getNote());

    if (n != getNote())
    {
        // The other parameter's note wins, and this owner is not told. Writing n back matters only
        // when clamping altered it, as from 200 to 127.
        note.store (n);
        other->setNote (n, true);
        sendChangeMessage();
    }
}

void ZelvNoteParameter::setShowNoteName (bool shouldShowNoteName)
{
    if (showNoteName.exchange (shouldShowNoteName) != shouldShowNoteName)
        sendChangeMessage();
}

juce::String ZelvNoteParameter::getValueText() const
{
    const int n = getNote();

    if (isShowingNoteName())
        return NotationManager::getNoteName (n);

    return n < 0 ? juce::String ("-") : "CC " + juce::String (n);
}

void ZelvNoteParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == notation.load())
        sendChangeMessage();
}
