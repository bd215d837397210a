#pragma once

#include <atomic>

// A process-wide service with a real implementation and a replaceable stand-in.
// Interface derives from ZelvSeam<Interface> and defines
//     static Interface& defaultInstance();
// Code calls Interface::get(); a test installs its double with a ScopedOverride
// for the lifetime of the override (overrides nest).
template <typename Interface>
class ZelvSeam
{
public:
    static Interface& get()
    {
        if (auto* replaced = current().load (std::memory_order_acquire))
            return *replaced;

        return Interface::defaultInstance();
    }

    class ScopedOverride
    {
    public:
        explicit ScopedOverride (Interface& replacement)
            : previous (current().exchange (&replacement, std::memory_order_acq_rel)) {}

        ~ScopedOverride() { current().store (previous, std::memory_order_release); }

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        Interface* previous;
    };

protected:
    ZelvSeam() = default;
    ~ZelvSeam() = default;

private:
    static std::atomic<Interface*>& current()
    {
        static std::atomic<Interface*> replaced { nullptr };
        return replaced;
    }
};
