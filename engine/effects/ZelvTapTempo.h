#pragma once

#include <atomic>
#include <limits>
#include <optional>

// The tap-tempo clock of the delay. The render advances it once per block (audio thread); the
// tap button taps it (message thread). A sequence starts with a tap after a time-out and ends
// when no tap comes for two seconds; every further tap of a sequence gives the mean interval.
// The clock is rendered audio time: taps within one block, or while no audio is rendered, are
// intervals of zero, and a sequence of such taps has a mean of zero.
//
// The time since the last tap, with the time-out folded in as infinity, is one atomic value, so
// a tap and the render never see half of the other's change. The sum and count of the
// sequence's intervals belong to the tapping thread alone (atomics all the same, so that a
// reader on another thread sees whole values).
class ZelvTapTempo
{
public:
    static constexpr double timeOutSeconds = 2.0;

    // Audio thread: seconds pass (while a sequence runs).
    void advanceClock (double seconds) noexcept;

    // Message thread: one tap. Returns the mean interval in seconds (0 or more) when the tap
    // continues a sequence; a tap that starts a sequence gives nothing.
    std::optional<double> tap() noexcept;

    bool isTimedOut() const noexcept;
    int getTapCount() const noexcept { return count.load (std::memory_order_relaxed); }

private:
    std::atomic<double> sinceLastTap { std::numeric_limits<double>::infinity() };
    std::atomic<double> sum { 0.0 };
    std::atomic<int> count { 0 };
};
