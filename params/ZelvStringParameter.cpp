/*
 * Holds a text behind a spin lock and passes each real change first to the linked parameter, then
 * to the owner unless silent, and last to the change listeners.
 */
#include "params/ZelvStringParameter.h"

ZelvStringParameter::ZelvStringParameter (juce::String parameterId, juce::String caption, juce::String group,
                                          Translation* translationService, juce::String initialText)
    : ZelvParameter (zelvStringType, std::move (parameterId), std::move (caption), std::move (group),
                     translationService),
      text (std::move (initialText))
{
}

juce::String ZelvStringParameter::getText() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return text;
}

void ZelvStringParameter::setValue (juce::String newText, bool silent)
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);

        // Equal text ends the call, which also stops two parameters linked to each other from
        // echoing without end.
        if (text == newText)
            return;

        // The old text leaves in newText, and is released after the lock.
        std::swap (text, newText);
    }

    // getText() takes textLock again and the lock is not re-entrant, so this must stay outside the
    // block above.
    if (auto* mirror = linked.load())
        mirror->setValue (getText(), true);

    if (! silent)
        tellOwner();

    sendChangeMessage();
}

void ZelvStringParameter::linkTo (ZelvStringParameter* other)
{
    linked.store (other);

    if (other != nullptr)
        setValue (other->getText(), true);
}

void ZelvStringParameter::detachFromServices()
{
    linked.store (nullptr);
    ZelvParameter::detachFromServices();
}
