// The shelf kernels at 48 kHz: nanoseconds per stereo frame of one equaliser, of the chanter and
// drone equalisers run as a pair (a frame of each), and of the spreader, in the baseline form or
// the widest the processor has (AVX2, or AVX-512 for the pair), with the gains held still or
// gliding in every block (their coefficients recomputed each block).
#include "engine/effects/ZelvShelfEqualiser.h"
#include "engine/effects/ZelvShelfSpreader.h"
#include "platform/ZelvSimd.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

enum class Kernel { equaliser, equaliserPair, spreader };

ZelvShelfEqualiser::Settings equaliserSettings (float gain)
{
    return { { 500.0, 2067.0, 4944.0 }, { 0.5, 0.4134, 0.4944 }, { 1.0f, gain, 1.4f } };
}

ZelvShelfSpreader::Settings spreaderSettings (float gain)
{
    ZelvShelfSpreader::Settings s;
    for (size_t b = 0; b < s.gains.size(); ++b)
    {
        s.frequencies[b] = 300.0 * std::exp2 ((double) b * 0.467);
        s.q[b] = 1.5;
        s.gains[b] = gain;
    }
    return s;
}

// Arguments: the kernel, the block size, 1 for the AVX2 form, 1 for gliding gains.
void shelfKernel (benchmark::State& state)
{
    const auto kernel = (Kernel) state.range (0);
    const int blockSize = (int) state.range (1);
    const bool wide = state.range (2) != 0;
    const bool gliding = state.range (3) != 0;
    if (wide && ! ZelvSimd::avx2Supported())
    {
        state.SkipWithError ("no AVX2 here");
        return;
    }
    std::optional<ZelvSimd::ScopedBaseline> baseline;
    if (! wide)
        baseline.emplace();

    auto first = std::make_unique<ZelvShelfEqualiser>(), second = std::make_unique<ZelvShelfEqualiser>();
    auto spreader = std::make_unique<ZelvShelfSpreader>();
    first->prepare (rate);
    second->prepare (rate);
    spreader->prepare (rate);

    juce::Random random (1);
    std::vector<float> noise ((size_t) blockSize * 4);
    for (auto& v : noise)
        v = random.nextFloat() - 0.5f;
    float* const buffers[] { noise.data(), noise.data() + blockSize, noise.data() + 2 * blockSize,
                             noise.data() + 3 * blockSize };

    int block = 0;
    for (auto _ : state)
    {
        const float gain = gliding && (block++ % 2) != 0 ? 0.5f : 1.5f;
        if (kernel == Kernel::spreader)
        {
            spreader->setSettings (spreaderSettings (gain));
            spreader->process (buffers[0], buffers[1], blockSize);
        }
        else
        {
            first->setSettings (equaliserSettings (gain));
            second->setSettings (equaliserSettings (gain));
            if (kernel == Kernel::equaliser)
                first->process (buffers[0], buffers[1], blockSize);
            else
                ZelvShelfEqualiser::processPair (*first, buffers[0], buffers[1], *second, buffers[2], buffers[3], blockSize);
        }
        benchmark::DoNotOptimize (noise.data());
    }
    const double frames = (double) state.iterations() * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

BENCHMARK (shelfKernel)->ArgsProduct ({ { 0, 1, 2 }, { 64, 512 }, { 0, 1 }, { 0, 1 } });
