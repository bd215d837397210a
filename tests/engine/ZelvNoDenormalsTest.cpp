#include "engine/ZelvNoDenormals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A product that is denormal where the modes are off, and 0 where they are on.
float denormalProduct()
{
    volatile float smallest = std::numeric_limits<float>::min();
    volatile float half = 0.5f;
    return smallest * half;
}

bool flushes() { return denormalProduct() == 0.0f; }
}

TEST (ZelvNoDenormalsTest, FlushesWhileItLivesAndLeavesTheModesAsItFoundThem)
{
    ASSERT_FALSE (flushes());  // the test thread starts with denormals on

    {
        const ZelvNoDenormals alone;
        EXPECT_TRUE (flushes());
    }
    EXPECT_FALSE (flushes());

    // Inside another scope (the render's own) it changes nothing, and its end keeps the modes on.
    {
        const juce::ScopedNoDenormals outer;
        {
            const ZelvNoDenormals inner;
            EXPECT_TRUE (flushes());
        }
        EXPECT_TRUE (flushes());
    }
    EXPECT_FALSE (flushes());
}
