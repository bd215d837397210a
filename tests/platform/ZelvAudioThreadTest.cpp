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

namespace
{
// A render marks its thread for the rest of the thread's life (a host delivers its automation
// on it before and between blocks), except the message thread, which renders in tests.
TEST (ZelvAudioThread, ARenderMarksItsThreadForGoodAndTheMessageThreadForTheRenderOnly)
{
    ZelvAudioThread::noteMessageThread();  // the test's main thread runs the messages

    {
        const ZelvAudioThread::RenderScope render;
        EXPECT_TRUE (ZelvAudioThread::isCurrent());
    }
    EXPECT_FALSE (ZelvAudioThread::isCurrent());
    EXPECT_TRUE (ZelvAudioThread::isMessageThread());

    bool beforeFirstBlock = true, withinBlock = false, afterBlock = false, afterAnotherBlock = false;
    std::thread audio ([&]
    {
        beforeFirstBlock = ZelvAudioThread::isCurrent();
        {
            const ZelvAudioThread::RenderScope render;
            withinBlock = ZelvAudioThread::isCurrent();
        }
        afterBlock = ZelvAudioThread::isCurrent();
        {
            const ZelvAudioThread::RenderScope render;
        }
        afterAnotherBlock = ZelvAudioThread::isCurrent();
    });
    audio.join();

    EXPECT_FALSE (beforeFirstBlock);
    EXPECT_TRUE (withinBlock);
    EXPECT_TRUE (afterBlock);
    EXPECT_TRUE (afterAnotherBlock);
}
}
