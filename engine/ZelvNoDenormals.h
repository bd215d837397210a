#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

// Flushes denormal results to zero and reads denormal inputs as zero while it lives, as
// juce::ScopedNoDenormals does, but writes the control register only when those modes are not
// on already: inside another such scope (the engine opens one around the whole render) it costs
// one read of the register, and the register's writes, which are slow, are left out.
//
// Audio thread; the scope belongs to the thread that opens it.
class ZelvNoDenormals
{
public:
    ZelvNoDenormals() noexcept
    {
        const auto now = read();
        if ((now & modes) != modes)
        {
            saved = now;
            changed = true;
            write (now | modes);
        }
    }

    ~ZelvNoDenormals()
    {
        if (changed)
            write (saved);
    }

    ZelvNoDenormals (const ZelvNoDenormals&) = delete;
    ZelvNoDenormals& operator= (const ZelvNoDenormals&) = delete;

private:
#if defined(__SSE2__) || defined(_M_X64)
    using Register = unsigned int;
    static constexpr Register modes = 0x8040;  // flush to zero, denormals are zero
    static Register read() noexcept { return _mm_getcsr(); }
    static void write (Register value) noexcept { _mm_setcsr (value); }
#else
    using Register = intptr_t;
    static constexpr Register modes = 1 << 24;  // flush to zero
    static Register read() noexcept { return juce::FloatVectorOperations::getFpStatusRegister(); }
    static void write (Register value) noexcept { juce::FloatVectorOperations::setFpStatusRegister (value); }
#endif

    Register saved = 0;
    bool changed = false;
};
