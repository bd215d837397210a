#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <unordered_set>

class ZelvParameter;

// Sends, on the message thread, the change messages parameters could not post themselves because
// they changed on the audio thread (posting takes the message queue's lock). One per process,
// shared by every parameter (juce::SharedResourcePointer); a running timer walks the registered
// parameters whenever one was flagged.
class ZelvChangeMessagePump : private juce::Timer
{
public:
    ZelvChangeMessagePump();
    ~ZelvChangeMessagePump() override;

    void add (ZelvParameter& parameter);
    void remove (ZelvParameter& parameter);

    // Lock-free: called on the audio thread after a parameter has flagged its change.
    void notePending() noexcept { anyPending.store (true, std::memory_order_release); }

    // Sends what is flagged now (the timer does it by itself every interval).
    void sendPending();

    static constexpr int intervalMs = 25;

private:
    void timerCallback() override { sendPending(); }

    juce::CriticalSection lock;  // guards parameters; never taken on the audio thread
    std::unordered_set<ZelvParameter*> parameters;
    std::atomic<bool> anyPending { false };

    JUCE_DECLARE_NON_COPYABLE (ZelvChangeMessagePump)
};
