#pragma once

#include "platform/ZelvSeam.h"

#include <juce_core/juce_core.h>

// Where the version code of the newest release comes from: a small text file on the maker's
// web server. The server's address is a setting (the environment's ZELVANE_VERSION_SERVER, else
// the build's ZELVANE_VERSION_SERVER); without one nothing is asked.
// Real: an HTTP(S) GET through juce::URL. Test double: answers a fixed text (or a loopback server).
class ZelvVersionSource : public ZelvSeam<ZelvVersionSource>
{
public:
    virtual ~ZelvVersionSource() = default;

    // The whole answer; empty on any failure.
    virtual juce::String readVersionText() = 0;

    static constexpr int timeoutMilliseconds = 3000;
    static constexpr const char* versionPath = "/installation/versionwin.txt";

    // Asks the server (an http or https address) for the version text, waiting at most about the
    // time-out (whole seconds) for a connection and for the answer. Empty when the address is
    // empty or unusable, the server cannot be reached, answers with an error or does not answer.
    static juce::String fetch (const juce::String& serverAddress, int timeoutMs = timeoutMilliseconds);

    static juce::String configuredServer();

    static ZelvVersionSource& defaultInstance();
};
