#pragma once

#include <atomic>
#include <limits>
#include <optional>

// The tap-tempo clock of the delay. The render advances it once per block (audio thread); the
// tap button taps it (message thread). A sequence starts with a tap after a time-out and ends
// when no tap comes for two seconds; every further tap of a sequence gives the mean interval.
//
// The time since the last tap, with the time-out folded in as infinity, is one atomic value, so
// a tap and the render never see half of the other's change.
class ZelvTapTempo
{
public:
    static constexpr double timeOutSeconds = 2.0;

    // Audio thread: seconds pass (while a sequence runs).
    void advanceClock (double seconds) noexcept;

    // Message thread: one tap. Returns the mean interval in seconds when the tap continues a
    // sequence. A tap that starts a sequence, and a tap that follows the previous one without any
    // measured time between them (both within one audio block), give nothing.
    std::optional<double> tap() noexcept;

    bool isTimedOut() const noexcept;
    int getTapCount() const noexcept { return count; }

private:
    std::atomic<double> sinceLastTap { std::numeric_limits<double>::infinity() };
    double sum = 0.0;
    int count = 0;
};
