#pragma once

#include <juce_core/juce_core.h>

// Which kind of thread is running: the audio thread, the message thread, or another one (a
// host's own thread). Asking whether the audio thread runs costs one thread-local read and takes
// no lock, unlike asking JUCE's message manager which thread runs.
//
// A thread that renders is the audio thread from its first block on, for the rest of its life:
// the parameter changes a host delivers on it before or between blocks are audio-thread work as
// much as the render itself. The one exception is the message thread, which renders in tests and
// in some hosts' offline renders: it is the audio thread only while the render's scope lasts.
//
// Code the render can reach asks isCurrent() first: on the audio thread it hands work to the
// message thread without touching the message manager.
class ZelvAudioThread
{
public:
    static bool isCurrent() noexcept;

    // Not on the audio thread, and on the message thread (asks the message manager only then).
    static bool isMessageThread();

    // Remembers the calling thread as the message thread (the instance is built there), so that
    // a render can tell it from an audio thread without asking the message manager.
    static void noteMessageThread() noexcept;

    // Opened by every render, first thing: marks the calling thread as the audio thread for good,
    // or, on the message thread, for the scope's lifetime.
    class RenderScope
    {
    public:
        RenderScope() noexcept;
        ~RenderScope();

        RenderScope (const RenderScope&) = delete;
        RenderScope& operator= (const RenderScope&) = delete;

    private:
        bool temporary = false;
    };

    // Marks the calling thread as the audio thread while it lives (tests and helpers that stand
    // for a host's audio thread).
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        int wasMarked;
    };
};
