/*
 * Checks that the choice of vector code follows what the processor supports until a scope guard
 * lowers it, and comes back once the last guard is gone. Both tests record the unguarded answer
 * first, so they hold on machines with and without AVX2 or AVX-512.
 */
#include "platform/ZelvSimd.h"

#include <gtest/gtest.h>

TEST (ZelvSimdTest, BaselineIsForcedWhileAGuardLivesAndNestedGuardsCount)
{
    const bool natural = ZelvSimd::useAvx2();
    EXPECT_EQ (natural, ZelvSimd::avx2Supported());
    {
        const ZelvSimd::ScopedBaseline outer;
        EXPECT_FALSE (ZelvSimd::useAvx2());
        {
            // If the end of inner simply cleared a flag, an AVX2 machine would return to wide code
            // while outer still lives.
            const ZelvSimd::ScopedBaseline inner;
            EXPECT_FALSE (ZelvSimd::useAvx2());
        }
        EXPECT_FALSE (ZelvSimd::useAvx2());
    }
    EXPECT_EQ (ZelvSimd::useAvx2(), natural);
}

TEST (ZelvSimdTest, TheWidestFormIsHeldBackWhileAGuardLivesAndNeverRunsWithoutTheWideOne)
{
    const bool natural = ZelvSimd::useAvx512();
    EXPECT_EQ (natural, ZelvSimd::avx512Supported());
    if (ZelvSimd::avx512Supported())
    {
        EXPECT_TRUE (ZelvSimd::avx2Supported());
    }

    const bool wide = ZelvSimd::useAvx2();
    {
        const ZelvSimd::ScopedNoAvx512 outer;
        EXPECT_FALSE (ZelvSimd::useAvx512());
        // ScopedNoAvx512 leaves the AVX2 answer as it was; ScopedBaseline turns both off.
        EXPECT_EQ (ZelvSimd::useAvx2(), wide);
        {
            const ZelvSimd::ScopedNoAvx512 inner;
            EXPECT_FALSE (ZelvSimd::useAvx512());
        }
        EXPECT_FALSE (ZelvSimd::useAvx512());
    }
    EXPECT_EQ (ZelvSimd::useAvx512(), natural);

    {
        const ZelvSimd::ScopedBaseline baseline;
        EXPECT_FALSE (ZelvSimd::useAvx512());
    }
    EXPECT_EQ (ZelvSimd::useAvx512(), natural);
}
