/*
 * Checks which kind of program the code takes itself for: a plug-in here, unless a scoped force
 * says otherwise. Forces nest, and ending one brings back the answer that held around it.
 */
#include "platform/ZelvDeliverable.h"

#include <gtest/gtest.h>

namespace
{
TEST (ZelvDeliverableTest, TestProgramIsNoApplicationAndCanBeForcedEitherWay)
{
    // A test program has no JUCE application factory, as in the plug-in.
    EXPECT_TRUE (ZelvDeliverable::isPlugin());
    {
        ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
        EXPECT_TRUE (ZelvDeliverable::isStandalone());
        {
            ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
            EXPECT_TRUE (ZelvDeliverable::isPlugin());
        }
        EXPECT_TRUE (ZelvDeliverable::isStandalone());
    }
    EXPECT_TRUE (ZelvDeliverable::isPlugin());
}
}
