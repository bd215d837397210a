/*
 * Fetches the version text from small HTTP servers on the local machine, so the replies, the
 * request line and the number of requests are under the test's control. A failure of any kind
 * tried here comes back as an empty string, and the time limit bounds how long the caller waits.
 */
#include "platform/ZelvVersionSource.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace
{
double millisecondsOf (const std::function<void()>& action)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    action();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

TEST (ZelvVersionSourceTest, AsksTheServerForTheVersionFileAndReturnsTheWholeBody)
{
    zelvtest::LoopbackHttpServer server;
    server.answer (200, "04010600");

    EXPECT_EQ (ZelvVersionSource::fetch (server.address()), "04010600");
    EXPECT_EQ (server.lastRequestLine(), "GET /installation/versionwin.txt HTTP/1.1");

    server.answer (200, "04010600\n");
    EXPECT_EQ (ZelvVersionSource::fetch (server.address() + "/"), "04010600\n");
}

TEST (ZelvVersionSourceTest, ErrorsAndUnusableAddressesGiveNothing)
{
    zelvtest::LoopbackHttpServer server;
    server.answer (404, "04010600");
    EXPECT_EQ (ZelvVersionSource::fetch (server.address()), "");

    EXPECT_EQ (ZelvVersionSource::fetch (""), "");
    EXPECT_EQ (ZelvVersionSource::fetch ("file:///etc/hostname"), "");
    EXPECT_EQ (ZelvVersionSource::fetch ("127.0.0.1"), "");
    // The one request counted is the 404 above; the three addresses after it never reached the
    // server.
    EXPECT_EQ (server.requestCount(), 1);
}

TEST (ZelvVersionSourceTest, AnUnreachableOrSilentServerCostsNoMoreThanTheTimeOut)
{
    // The address outlives its server, which is destroyed at the end of the inner block, so
    // nothing listens there.
    juce::String closedAddress;
    {
        zelvtest::LoopbackHttpServer gone;
        closedAddress = gone.address();
    }

    zelvtest::LoopbackHttpServer silent;
    silent.staySilent();
    constexpr int timeout = 1000;
    // A start value that is not empty proves that the call below assigned the answer.
    juce::String answer = "unset";

    EXPECT_LT (millisecondsOf ([&] { answer = ZelvVersionSource::fetch (closedAddress, timeout); }), timeout + 1000.0);
    EXPECT_EQ (answer, "");

    EXPECT_LT (millisecondsOf ([&] { answer = ZelvVersionSource::fetch (silent.address(), timeout); }), timeout + 1500.0);
    EXPECT_EQ (answer, "");
    EXPECT_EQ (silent.requestCount(), 1);
}
}
