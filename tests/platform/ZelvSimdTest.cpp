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
            const ZelvSimd::ScopedBaseline inner;
            EXPECT_FALSE (ZelvSimd::useAvx2());
        }
        EXPECT_FALSE (ZelvSimd::useAvx2());
    }
    EXPECT_EQ (ZelvSimd::useAvx2(), natural);
}
