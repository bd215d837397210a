/*
 * Tests a text parameter from two sides. Two linked parameters with recording owners show that a
 * change travels along the link but is reported on one side only. A writer thread racing the
 * test's thread then shows that a reader gets one whole text and not a mix of two.
 */
#include "params/ZelvStringParameter.h"

#include "ParameterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
TEST (ZelvStringParameterTest, LinkedTextsFollowSilently)
{
    ZelvStringParameter name ("PRESET_NAME", "_preset", "_preset", nullptr, "preset courant");
    ZelvStringParameter shown ("SHOWN", "_preset", "_preset", nullptr, "");
    zelvtest::RecordingOwner nameOwner, shownOwner;
    name.setOwner (&nameOwner);
    shown.setOwner (&shownOwner);

    name.linkTo (&shown);  // takes over the other's text, silently
    EXPECT_EQ (name.getText(), "");
    EXPECT_EQ (nameOwner.count(), 0);

    // The text reaches the other end of the link, but only the parameter that was set tells its
    // owner.
    name.setValue ("Highland", false);
    EXPECT_EQ (shown.getValueText(), "Highland");
    EXPECT_EQ (nameOwner.count(), 1);
    EXPECT_EQ (shownOwner.count(), 0);
}

TEST (ZelvStringParameterTest, TextWrittenInTheRenderIsReadWholeByWidgets)
{
    ZelvStringParameter lastEvent ("MIDI_LAST_EVENT", "_last", "_midi", nullptr, "");
    const juce::String texts[] = { "Note on 64 velocity 100 channel 1", "CC 7 = 127", "" };
    std::atomic<bool> running { true };

    std::thread render ([&]
    {
        for (int i = 0; running; ++i)
            lastEvent.setValue (texts[i % 3], true);
    });

    for (int i = 0; i < 20000; ++i)
    {
        // Copied once, so that the three comparisons judge the same text while the writer goes on.
        const auto seen = lastEvent.getValueText();
        ASSERT_TRUE (seen == texts[0] || seen == texts[1] || seen == texts[2]) << seen;
    }

    running = false;
    render.join();
}
}
