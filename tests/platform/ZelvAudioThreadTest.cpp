#include "platform/ZelvAudioThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST (ZelvAudioThread, TheMarkHoldsForItsScopesOnItsOwnThreadOnly)
{
    EXPECT_FALSE (ZelvAudioThread::isCurrent());
    EXPECT_TRUE (ZelvAudioThread::isMessageThread());  // the test's main thread runs the messages

    {
        const ZelvAudioThread::Scope outer;
        {
            const ZelvAudioThread::Scope inner;  // a processor's render around the engine's
            EXPECT_TRUE (ZelvAudioThread::isCurrent());
        }
        EXPECT_TRUE (ZelvAudioThread::isCurrent()) << "the inner scope leaves the outer one's mark";
        EXPECT_FALSE (ZelvAudioThread::isMessageThread()) << "a render on the message thread defers too";

        bool seenElsewhere = true, messageThreadElsewhere = true;
        std::thread other ([&]
        {
            seenElsewhere = ZelvAudioThread::isCurrent();
            messageThreadElsewhere = ZelvAudioThread::isMessageThread();
        });
        other.join();
        EXPECT_FALSE (seenElsewhere);
        EXPECT_FALSE (messageThreadElsewhere);
    }

    EXPECT_FALSE (ZelvAudioThread::isCurrent());
    EXPECT_TRUE (ZelvAudioThread::isMessageThread());
}
}
