/*
 * Serves canned HTTP replies to a test over a real socket. The test thread sets the reply through
 * answer or staySilent, while one background thread takes connections in turn, reads each request
 * and replies from a copy of those settings. A mutex guards the settings and the last request
 * line; the request count is atomic. Construction opens the port and starts the thread, so address
 * is usable at once.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace zelvtest
{
// A tiny HTTP server on 127.0.0.1 (a free port) for the tests of what the program asks the web.
// It answers every request with the status and body it is given, or, when told to stay silent,
// accepts the connection and never answers.
class LoopbackHttpServer final : private juce::Thread
{
public:
    LoopbackHttpServer() : juce::Thread ("loopback http server")
    {
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackHttpServer() override
    {
        // The exit flag is set before the listener closes, so that the accept loop ends instead of
        // waiting on a closed socket.
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    juce::String address() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }

    void answer (int status, const juce::String& body)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        answerStatus = status;
        answerBody = body;
        silent = false;
    }

    void staySilent()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        silent = true;
    }

    int requestCount() const { return requests.load(); }

    juce::String lastRequestLine() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return lastLine;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            // The 50 ms limit brings the loop back to the exit check even when nobody connects.
            if (listener.waitUntilReady (true, 50) != 1)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client != nullptr)
                serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        const auto request = readRequest (client);
        ++requests;

        int status;
        juce::String body;
        bool quiet;
        {
            // Copying under the lock keeps it free during the slow socket work below, so the test
            // can change the answer meanwhile; this request keeps its copy.
            const std::lock_guard<std::mutex> lock (mutex);
            lastLine = request.upToFirstOccurrenceOf ("\r\n", false, false);
            status = answerStatus;
            body = answerBody;
            quiet = silent;
        }

        if (quiet)
        {
            while (! threadShouldExit() && client.isConnected() && client.waitUntilReady (true, 50) != 1) {}
            return;
        }

        const auto bytes = body.toStdString();
        // Content-Length counts UTF-8 bytes, not characters: a body of "é" gives 2.
        const auto head = "HTTP/1.1 " + juce::String (status) + " X\r\nContent-Type: text/plain\r\nContent-Length: "
                          + juce::String ((int) bytes.size()) + "\r\nConnection: close\r\n\r\n";
        const auto response = head.toStdString() + bytes;
        client.write (response.data(), (int) response.size());
    }

    static juce::String readRequest (juce::StreamingSocket& client)
    {
        juce::MemoryOutputStream received;
        char buffer[1024];

        while (client.waitUntilReady (true, 2000) == 1)
        {
            const int n = client.read (buffer, (int) sizeof (buffer), false);

            if (n <= 0)
                break;

            received.write (buffer, (size_t) n);

            // The whole text so far is searched, since the blank line ending the headers may be
            // split between two reads.
            if (received.toString().contains ("\r\n\r\n"))
                break;
        }

        return received.toString();
    }

    juce::StreamingSocket listener;
    mutable std::mutex mutex;
    int answerStatus = 200;
    juce::String answerBody;
    bool silent = false;
    juce::String lastLine;
    std::atomic<int> requests { 0 };
};
}
