#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <unordered_set>

class ZelvParameter;

// Carries out, on the message thread, what parameters could not do on the thread that changed
// them: the owner's reaction, the host's notification and the change message for the widgets
// (see ZelvParameter). One per process, shared by every parameter (juce::SharedResourcePointer);
// a running timer walks the registered parameters whenever one was flagged. A parameter flagged
// many times before the walk is served once, with its value as it then is.
class ZelvChangeMessagePump : private juce::Timer
{
public:
    ZelvChangeMessagePump();
    ~ZelvChangeMessagePump() override;

    void add (ZelvParameter& parameter);
    void remove (ZelvParameter& parameter);

    // Lock-free, any thread: called after a parameter has flagged what it hands over.
    void notePending() noexcept { anyPending.store (true, std::memory_order_release); }

    // Message thread: does what is flagged now (the timer does it by itself every interval).
    void sendPending();

    static constexpr int intervalMs = 10;

private:
    void timerCallback() override { sendPending(); }
    bool isRegistered (ZelvParameter* parameter) const;

    juce::CriticalSection lock;  // guards parameters; never taken on the audio thread
    std::unordered_set<ZelvParameter*> parameters;
    std::atomic<bool> anyPending { false };
    bool sending = false;

    JUCE_DECLARE_NON_COPYABLE (ZelvChangeMessagePump)
};
