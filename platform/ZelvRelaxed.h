#pragma once

#include <atomic>

// A value that the message thread and the audio thread both read and write, each access on its
// own (relaxed ordering): settings such as gains and pitch factors, and the play state of notes.
// Nothing is ordered against other memory through it; hand-overs need their own atomics.
template <typename T>
class ZelvRelaxed
{
public:
    constexpr ZelvRelaxed (T initial = T()) noexcept : value (initial) {}

    ZelvRelaxed (const ZelvRelaxed& other) noexcept : value (other.get()) {}
    ZelvRelaxed& operator= (const ZelvRelaxed& other) noexcept { set (other.get()); return *this; }

    T get() const noexcept { return value.load (std::memory_order_relaxed); }
    void set (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

    operator T() const noexcept { return get(); }
    ZelvRelaxed& operator= (T newValue) noexcept { set (newValue); return *this; }

private:
    std::atomic<T> value;
    static_assert (std::atomic<T>::is_always_lock_free);
};
