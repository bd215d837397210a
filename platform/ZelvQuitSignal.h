#pragma once

#include <functional>

// Turns the system's requests to end the program (SIGTERM at logout or shutdown, SIGHUP when its
// terminal goes, SIGINT from Ctrl+C) into one call on the message thread, so that the program can
// quit the way its window does instead of being killed. While no receiver is installed, the
// signals keep the behaviour they had before.
//
// Install and remove on the message thread; one receiver at a time.
class ZelvQuitSignal
{
public:
    explicit ZelvQuitSignal (std::function<void()> onQuitRequested);
    ~ZelvQuitSignal();

    ZelvQuitSignal (const ZelvQuitSignal&) = delete;
    ZelvQuitSignal& operator= (const ZelvQuitSignal&) = delete;

private:
    void drain (int fd);

    std::function<void()> onQuitRequested;
};
