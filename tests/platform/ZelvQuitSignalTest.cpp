// The system's requests to end the program arrive as calls on the message thread.
#include "platform/ZelvQuitSignal.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <csignal>

namespace
{
TEST (ZelvQuitSignalTest, EachTerminationSignalBecomesOneCallOnTheMessageThread)
{
    int calls = 0;
    bool onMessageThread = true;
    // Has to exist before the first signal is raised, as the default action of these signals would
    // end the test program.
    const ZelvQuitSignal receiver ([&]
    {
        ++calls;
        // Joined with the earlier value, so that a single call on a wrong thread fails the test
        // even if later ones are right.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    });

    int expected = 0;

    for (const int signal : { SIGTERM, SIGHUP, SIGINT })
    {
        ASSERT_EQ (std::raise (signal), 0);
        ++expected;
        EXPECT_TRUE (zelvtest::pumpUntil ([&] { return calls == expected; }, 2000)) << "signal " << signal;
    }

    // The wait above stops at the expected count, so this gives a surplus call time to show up.
    zelvtest::pumpMessages (20);
    EXPECT_EQ (calls, 3);
    EXPECT_TRUE (onMessageThread);
}
}
