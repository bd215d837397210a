#pragma once

#include "EffectTestSignals.h"
#include "platform/ZelvSimd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zelvtest
{
// Runs render (which builds its own processor and renders a signal through it) in the wide form
// and again held to the baseline form, and expects the two outputs to be the same bit for bit.
inline void expectBothFormsAlike (const std::function<Stereo()>& render, const std::string& what)
{
    const auto wide = render();
    Stereo plain;
    {
        const ZelvSimd::ScopedBaseline baseline;
        plain = render();
    }
    EXPECT_TRUE (bitIdentical (wide.left, plain.left)) << what;
    EXPECT_TRUE (bitIdentical (wide.right, plain.right)) << what;
}
}
