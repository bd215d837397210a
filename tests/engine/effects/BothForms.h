#pragma once

#include "EffectTestSignals.h"
#include "platform/ZelvSimd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zelvtest
{
// Runs render (which builds its own processor and renders a signal through it) in the widest form
// the machine has, again with AVX2 as the widest, and again held to the baseline form, and expects
// the three outputs to be the same bit for bit.
inline void expectBothFormsAlike (const std::function<Stereo()>& render, const std::string& what)
{
    const auto widest = render();
    Stereo wide, plain;
    {
        const ZelvSimd::ScopedNoAvx512 noAvx512;
        wide = render();
    }
    {
        const ZelvSimd::ScopedBaseline baseline;
        plain = render();
    }
    EXPECT_TRUE (bitIdentical (widest.left, plain.left)) << what << " (widest form)";
    EXPECT_TRUE (bitIdentical (widest.right, plain.right)) << what << " (widest form)";
    EXPECT_TRUE (bitIdentical (wide.left, plain.left)) << what << " (AVX2 form)";
    EXPECT_TRUE (bitIdentical (wide.right, plain.right)) << what << " (AVX2 form)";
}
}
