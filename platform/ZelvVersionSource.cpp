/*
 * Fetches a short text from a configurable server over HTTP or HTTPS. The default source resolves
 * the address on each read and passes it to fetch, where a bad address, a failed request and an
 * error status all end in the same empty text, so callers can't tell them apart.
 */
#include "platform/ZelvVersionSource.h"

#ifndef ZELVANE_VERSION_SERVER
 #define ZELVANE_VERSION_SERVER ""
#endif

namespace
{
// Anything longer is not a version code: the rest is not read.
constexpr size_t longestAnswer = 1024;

class ServerVersionSource final : public ZelvVersionSource
{
public:
    juce::String readVersionText() override { return fetch (configuredServer()); }
};
}

juce::String ZelvVersionSource::configuredServer()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ZELVANE_VERSION_SERVER", {});
    return fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (ZELVANE_VERSION_SERVER);
}

juce::String ZelvVersionSource::fetch (const juce::String& serverAddress, int timeoutMs)
{
    // versionPath begins with a slash, so slashes at the end of the address are dropped to keep
    // the joined path from holding two.
    const auto server = serverAddress.trim().trimCharactersAtEnd ("/");

    if (! (server.startsWithIgnoreCase ("http://") || server.startsWithIgnoreCase ("https://")))
        return {};

    const juce::URL url (server + versionPath);
    // Zero lies outside 200 to 299, so a request that reports no status is refused below.
    int statusCode = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (timeoutMs)
                             .withStatusCode (&statusCode)
                             .withNumRedirectsToFollow (2);

    const auto stream = url.createInputStream (options);

    if (stream == nullptr || statusCode < 200 || statusCode > 299)
        return {};

    juce::MemoryBlock body;
    stream->readIntoMemoryBlock (body, (ssize_t) longestAnswer);
    return body.toString();
}

ZelvVersionSource& ZelvVersionSource::defaultInstance()
{
    static ServerVersionSource source;
    return source;
}
