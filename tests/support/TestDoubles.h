/*
 * Replaces the clock, notices, launcher and clipboard with versions held in memory that a test can
 * set or read. Each object installs itself through its own ScopedOverride member, so its lifetime
 * is the time it is in force. A mutex guards the data of each, so code on other threads may call
 * it while the test reads.
 */
#pragma once

#include "platform/ZelvClipboard.h"
#include "platform/ZelvClock.h"
#include "platform/ZelvLauncher.h"
#include "platform/ZelvNotices.h"

#include <mutex>
#include <vector>

namespace zelvtest
{
// A clock that shows the time it is given, installed while it lives.
class FixedClock final : public ZelvClock
{
public:
    explicit FixedClock (juce::Time start) : time (start), installed (*this) {}

    juce::Time getCurrentTime() const override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return time;
    }

    void set (juce::Time t)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        time = t;
    }

    // The lock is taken twice, once to read and once inside set(), because a std::mutex cannot be
    // taken again by the thread holding it. The two steps are therefore not one atomic change.
    void advance (juce::RelativeTime by) { set (getCurrentTime() + by); }

private:
    mutable std::mutex mutex;
    juce::Time time;
    // Declared last, here and in the classes below, so that the mutex and data exist before the
    // object is installed and are still there when it is removed.
    ZelvClock::ScopedOverride installed;
};

// Records the notices instead of showing them.
class RecordingNotices final : public ZelvNotices
{
public:
    struct Notice
    {
        juce::MessageBoxIconType icon;
        juce::String title, text;
    };

    // Starts afresh: problems told in earlier tests are told again.
    RecordingNotices() : installed (*this) { ZelvNotices::forgetAll(); }

    void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        shown.push_back ({ icon, title, text });
    }

    // Returns a copy made under the lock, so the test can go through it while more notices arrive.
    std::vector<Notice> notices() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return shown;
    }

private:
    mutable std::mutex mutex;
    std::vector<Notice> shown;
    ZelvNotices::ScopedOverride installed;
};

// Records what would have been opened.
class RecordingLauncher final : public ZelvLauncher
{
public:
    RecordingLauncher() : installed (*this) {}

    bool launch (const juce::String& target) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        launched.add (target);
        // Tells the caller that the target was opened, although it was only noted.
        return true;
    }

    juce::StringArray requests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return launched;
    }

private:
    mutable std::mutex mutex;
    juce::StringArray launched;
    ZelvLauncher::ScopedOverride installed;
};

// A clipboard in memory, installed while it lives.
class MemoryClipboard final : public ZelvClipboard
{
public:
    MemoryClipboard() : installed (*this) {}

    void copyText (const juce::String& newText) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        text = newText;
        // Counts every call, including one that copies the same text again, which the text alone
        // would not show.
        ++copies;
    }

    juce::String getText() override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return text;
    }

    int numCopies() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return copies;
    }

private:
    mutable std::mutex mutex;
    juce::String text;
    int copies = 0;
    ZelvClipboard::ScopedOverride installed;
};
}
