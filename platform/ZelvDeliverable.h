#pragma once

// Which deliverable is running: the standalone program or the VST3 plug-in.
// Decided at run time in shared code: JUCE's application factory is set only in the standalone program.
// Test double: ScopedForce answers one kind or the other while it lives.
class ZelvDeliverable
{
public:
    enum class Kind { standalone, plugin };

    static Kind current();
    static bool isStandalone() { return current() == Kind::standalone; }
    static bool isPlugin() { return current() == Kind::plugin; }

    // Forces the answer while it lives (tests).
    class ScopedForce
    {
    public:
        explicit ScopedForce (Kind kind);
        ~ScopedForce();

        ScopedForce (const ScopedForce&) = delete;
        ScopedForce& operator= (const ScopedForce&) = delete;

    private:
        int previous;
    };
};
