/*
 * Lets a parameter change on any thread while its owner, the host and the widgets are told on a
 * thread that suits them. What cannot be done at once is recorded by handOver as a bit in pending,
 * and changePump has deliver carry it out later. The two label texts that can change are guarded
 * by a spin lock, while the other changing state is atomic.
 */
#include "params/ZelvParameter.h"

#include "platform/ZelvAudioThread.h"
#include "platform/ZelvDeliverable.h"
#include "params/Translation.h"

// The base class copies parameterId and caption before any member takes them. caption may be moved
// into shortName only because labelKey is declared, and so initialised, earlier.
ZelvParameter::ZelvParameter (juce::int32 typeCode, juce::String parameterId, juce::String caption,
                              juce::String group, Translation* translationService)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { parameterId, 1 }, caption),
      type (typeCode),
      translation (translationService),
      id (std::move (parameterId)),
      labelKey (caption),
      groupKey (std::move (group)),
      shortName (std::move (caption))
{
    changePump->add (*this);
}

ZelvParameter::~ZelvParameter()
{
    changePump->remove (*this);
}

void ZelvParameter::sendChangeMessage()
{
    if (ZelvAudioThread::isCurrent())
    {
        handOver (changeMessagePending);
        return;
    }

    juce::ChangeBroadcaster::sendChangeMessage();
}

void ZelvParameter::handOver (Pending what) noexcept
{
    // fetch_or returns the bits as they were, so the pump is told only when this bit was still
    // clear. With pending at 2, handing over 1 makes it 3 and tells the pump; handing over 1 again
    // does not.
    if ((pending.fetch_or (what, std::memory_order_acq_rel) & what) == 0)
        changePump->notePending();
}

void ZelvParameter::deliver (int what)
{
    // The owner is read at delivery, so a reaction still waiting when the parameter is detached is
    // dropped. It reacts before the host and the widgets are told.
    if ((what & reactionPending) != 0)
        if (auto* o = getOwner())
            o->parameterChanged (this);

    if ((what & hostNotificationPending) != 0 && isHostVisible())
        notifyHostNow();

    if ((what & changeMessagePending) != 0)
        juce::ChangeBroadcaster::sendChangeMessage();
}

juce::String ZelvParameter::getValueText() const
{
    return {};
}

void ZelvParameter::beginChangeGesture()
{
    // Only the call that turns the flag from false to true reaches the host, so nested begins
    // count as one and the first end closes the gesture.
    if (isHostVisible() && ! gestureOpen.exchange (true))
        beginHostGesture();
}

void ZelvParameter::endChangeGesture()
{
    if (isHostVisible() && gestureOpen.exchange (false))
        endHostGesture();
}

juce::String ZelvParameter::getName (int maximumStringLength) const
{
    juce::String text;

    if (maximumStringLength < 32)
    {
        // One character fewer than the limit is kept: a limit of 8 gives at most seven, and 0
        // gives an empty text.
        text = getShortName().substring (0, juce::jmax (0, maximumStringLength - 1));
    }
    else
    {
        text = translate (groupKey) + " - " + translate (getLabelKey());

        // Cutting from the front keeps the label, which stands last, in preference to the group.
        if (text.length() > maximumStringLength)
            text = text.getLastCharacters (maximumStringLength);
    }

    return text.replaceCharacter (juce::juce_wchar (0xc9), 'E')   // É
               .replaceCharacter (juce::juce_wchar (0xc1), 'A');  // Á
}

juce::String ZelvParameter::getLabel() const
{
    return {};
}

juce::String ZelvParameter::getLabelKey() const
{
    // The copy is made under the lock because another thread may be replacing the string.
    const juce::SpinLock::ScopedLockType lock (textLock);
    return labelKey;
}

juce::String ZelvParameter::getShortName() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return shortName;
}

void ZelvParameter::setLabelKey (const juce::String& key)
{
    {
        // This block ends before the message is sent, so the lock covers the assignment alone.
        const juce::SpinLock::ScopedLockType lock (textLock);
        labelKey = key;
    }
    sendChangeMessage();
}

void ZelvParameter::setEnabled (bool shouldBeEnabled)
{
    // exchange returns the former state, so setting the same state again sends nothing.
    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled)
        sendChangeMessage();
}

void ZelvParameter::setHidden (bool shouldBeHidden)
{
    if (hidden.exchange (shouldBeHidden) != shouldBeHidden)
        sendChangeMessage();
}

void ZelvParameter::registerForHost (MidiAssignment* assignment, const juce::String& hostCode, bool isMeta,
                                     juce::AudioProcessor& hostProcessor)
{
    midiAssignment.store (assignment, std::memory_order_release);
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        shortName = hostCode;
    }
    meta.store (isMeta, std::memory_order_relaxed);

    // addParameter hands over ownership and must run once per parameter. Registering again only
    // renews the assignment, short name and meta flag, which are set first so that they are in
    // place when the processor receives the parameter.
    if (ZelvDeliverable::isPlugin() && ! isHostVisible())
    {
        hostVisible.store (true, std::memory_order_relaxed);
        hostProcessor.addParameter (this);
    }
}

void ZelvParameter::detachFromServices()
{
    ownerWord.store (0, std::memory_order_release);
    midiAssignment.store (nullptr, std::memory_order_release);
    translation.store (nullptr, std::memory_order_release);
}

juce::String ZelvParameter::translate (const juce::String& key) const
{
    if (auto* service = getTranslation())
        return service->translate (key);

    return key;
}

void ZelvParameter::setOwner (ZelvParameterOwner* newOwner)
{
    // An owner has virtual functions and so is aligned to more than one byte, which leaves the
    // lowest address bit free for the flag. An owner at 0x1000 that reacts on the audio thread is
    // stored as 0x1001, and getOwner masks the bit off again.
    auto word = reinterpret_cast<std::uintptr_t> (newOwner);
    jassert ((word & reactsAtOnceBit) == 0);

    if (newOwner != nullptr && newOwner->reactsOnAudioThread())
        word |= reactsAtOnceBit;

    ownerWord.store (word, std::memory_order_release);
}

ZelvParameterOwner* ZelvParameter::getOwner() const
{
    return reinterpret_cast<ZelvParameterOwner*> (ownerWord.load (std::memory_order_acquire) & ~reactsAtOnceBit);
}

void ZelvParameter::tellOwner()
{
    // A single load yields the owner and its flag as a matching pair, even while setOwner runs on
    // another thread.
    const auto word = ownerWord.load (std::memory_order_acquire);
    auto* o = reinterpret_cast<ZelvParameterOwner*> (word & ~reactsAtOnceBit);

    if (o == nullptr)
        return;

    // Off the message thread the owner is only reached when it reacts on the audio thread: an
    // owner the message thread may be replacing (a voice) is never called from elsewhere.
    const bool now = ZelvAudioThread::isCurrent() ? (word & reactsAtOnceBit) != 0 : ZelvAudioThread::isMessageThread();

    if (now)
        o->parameterChanged (this);
    else
        handOver (reactionPending);
}

void ZelvParameter::notifyHost()
{
    if (! isHostVisible())
        return;

    if (ZelvAudioThread::isMessageThread())
        notifyHostNow();
    else
        handOver (hostNotificationPending);
}
