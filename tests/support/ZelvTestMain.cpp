#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#if ZELVANE_TESTS_LINK_THE_PROJECT
 #include "TestDoubles.h"
#endif

// Test programs own JUCE's GUI initialiser for their whole run, as an application would.
// Listing the tests (CTest's discovery) must work without a display, so it starts nothing.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    juce::ScopedJuceInitialiser_GUI juce;

   #if ZELVANE_TESTS_LINK_THE_PROJECT
    // No notice opens a window: a test that looks at them installs its own recorder over this one.
    const zelvtest::RecordingNotices quietNotices;
   #endif

    return RUN_ALL_TESTS();
}
