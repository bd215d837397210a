#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// Test programs own JUCE's GUI initialiser for their whole run, as an application would.
// Listing the tests (CTest's discovery) must work without a display, so it starts nothing.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
