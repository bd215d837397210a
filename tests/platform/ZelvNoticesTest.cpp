/*
 * Checks on which thread a notice is shown and when. One raised on a worker thread has to wait for
 * the message thread, while one raised on the message thread is there as soon as the call returns.
 */
#include "platform/ZelvNotices.h"

#include "MessagePump.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace
{
TEST (ZelvNoticesTest, NoticeFromAnotherThreadIsShownOnTheMessageThread)
{
    zelvtest::RecordingNotices notices;
    std::atomic<bool> shownOnMessageThread { false };

    struct Checking final : ZelvNotices
    {
        explicit Checking (std::atomic<bool>& flag) : onMessageThread (flag), installed (*this) {}

        void show (juce::MessageBoxIconType, const juce::String&, const juce::String&) override
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        std::atomic<bool>& onMessageThread;
        // Declared last, so that the flag reference is bound before notices can arrive here, and
        // so that the override is gone before the rest of the object.
        ScopedOverride installed;
    } checking (shownOnMessageThread);

    std::thread worker ([] { ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, "AudioDevice Error", "no device"); });
    worker.join();

    // The worker has already ended, and the notice gets through only while the test pumps
    // messages.
    EXPECT_TRUE (zelvtest::pumpUntil ([&] { return shownOnMessageThread.load(); }));
}

TEST (ZelvNoticesTest, NoticeOnTheMessageThreadIsShownAtOnceWithItsTexts)
{
    zelvtest::RecordingNotices notices;
    ZelvNotices::notify (juce::MessageBoxIconType::InfoIcon, "Zelvane", "_instrument_not_found");

    // Read without pumping in between, which is what proves that the notice did not wait.
    const auto shown = notices.notices();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (shown[0].title, "Zelvane");
    EXPECT_EQ (shown[0].text, "_instrument_not_found");
}
}
