#pragma once

// Marks the calling thread as rendering audio for the lifetime of a Scope. Asking costs one
// thread-local read and takes no lock, unlike asking JUCE's message manager which thread runs.
//
// Code the render can reach asks isCurrent() first: on the audio thread it hands work to the
// message thread without touching the message manager.
class ZelvAudioThread
{
public:
    static bool isCurrent() noexcept;

    // Not on the audio thread, and on the message thread (asks the message manager only then).
    static bool isMessageThread();

    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        bool wasCurrent;
    };
};
