/*
 * Tells the audio thread by a per-thread count of marks: above zero means audio work, and the
 * scopes raise and lower it.
 */
#include "platform/ZelvAudioThread.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace
{
// Scopes opened on this thread; a thread marked for good counts one for ever.
thread_local int marks = 0;
thread_local bool markedForGood = false;

std::atomic<juce::Thread::ThreadID> knownMessageThread { nullptr };
}

bool ZelvAudioThread::isCurrent() noexcept
{
    return marks > 0;
}

bool ZelvAudioThread::isMessageThread()
{
    return marks == 0 && juce::MessageManager::existsAndIsCurrentThread();
}

void ZelvAudioThread::noteMessageThread() noexcept
{
    knownMessageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
}

ZelvAudioThread::RenderScope::RenderScope() noexcept
{
    // temporary stays false here, so the destructor leaves the permanent mark alone.
    if (markedForGood)
        return;

    // Relaxed order is enough, as only the id itself is passed between threads.
    const auto known = knownMessageThread.load (std::memory_order_relaxed);
    const bool onMessageThread = known != nullptr ? juce::Thread::getCurrentThreadId() == known
                                                  : juce::MessageManager::existsAndIsCurrentThread();

    if (onMessageThread)
    {
        // Nested renders on the message thread each add one mark and take it back, so the outer
        // one stays marked until it ends.
        temporary = true;
        ++marks;
        return;
    }

    markedForGood = true;
    ++marks;
}

ZelvAudioThread::RenderScope::~RenderScope()
{
    if (temporary)
        --marks;
}

ZelvAudioThread::Scope::Scope() noexcept : wasMarked (marks)
{
    ++marks;
}

ZelvAudioThread::Scope::~Scope()
{
    marks = wasMarked;
}
