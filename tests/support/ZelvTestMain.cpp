#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#if ZELVANE_TESTS_LINK_THE_PROJECT
 #include "TestDoubles.h"
#endif

#if defined (__SANITIZE_ADDRESS__)
 #include <dlfcn.h>
#endif

// Test programs own JUCE's GUI initialiser for their whole run, as an application would.
// Listing the tests (CTest's discovery) must work without a display, so it starts nothing.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

   #if defined (__SANITIZE_ADDRESS__)
    // JUCE opens the X libraries itself and closes them at exit, after which the leak checker
    // can no longer say whose leaks the caches X keeps for its whole life are. Kept mapped, they
    // are named and skipped (tools/sanitizers/lsan.supp).
    for (auto* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXrender.so.1", "libXrandr.so.2" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);
   #endif

    juce::ScopedJuceInitialiser_GUI juce;

   #if ZELVANE_TESTS_LINK_THE_PROJECT
    // No notice opens a window: a test that looks at them installs its own recorder over this one.
    const zelvtest::RecordingNotices quietNotices;
   #endif

    return RUN_ALL_TESTS();
}
