/*
 * Carries a signal from its handler to the message thread through a pipe: the handler writes a
 * byte, the event loop finds the read end ready, and drain empties it and calls the callback. The
 * pipe ends and the earlier signal actions are process-wide, so two receivers would overwrite each
 * other's.
 */
#include "platform/ZelvQuitSignal.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int handledSignals[] { SIGTERM, SIGHUP, SIGINT };

// The pipe's write end, used by the handler: writing one byte is all a signal handler may safely do.
volatile std::sig_atomic_t writeEnd = -1;
int readEnd = -1;
struct sigaction previous[std::size (handledSignals)];

extern "C" void onSignal (int)
{
    const int fd = writeEnd;

    if (fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
}
}

ZelvQuitSignal::ZelvQuitSignal (std::function<void()> callback) : onQuitRequested (std::move (callback))
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (readEnd < 0);
    int fds[2];

    // Non-blocking, so that a full pipe cannot stall the handler and drain's loop ends once the
    // pipe is empty. On failure readEnd stays -1 and the signals are left alone.
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = fds[0];
    writeEnd = fds[1];
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) { drain (fd); });

    for (size_t i = 0; i < std::size (handledSignals); ++i)
    {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction (handledSignals[i], &action, &previous[i]);
    }
}

ZelvQuitSignal::~ZelvQuitSignal()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (readEnd < 0)
        return;

    // The earlier actions go back first, so that later signals no longer reach the pipe being
    // closed.
    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &previous[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    const int fd = writeEnd;
    writeEnd = -1;
    ::close (fd);
    ::close (readEnd);
    readEnd = -1;
}

void ZelvQuitSignal::drain (int fd)
{
    char bytes[16];
    bool requested = false;

    // Three signals waiting give three bytes but one call.
    while (::read (fd, bytes, sizeof (bytes)) > 0)
        requested = true;

    if (requested && onQuitRequested)
        onQuitRequested();
}
