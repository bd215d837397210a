#include "engine/ZelvResampler.h"

#include "engine/SampleNote.h"
#include "engine/ZelvSampleDefinition.h"
#include "platform/ZelvSimd.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
 #define ZELV_RESAMPLER_SSE 1
#else
 #define ZELV_RESAMPLER_SSE 0
#endif

#if ZELV_HAS_AVX2_FORM
 #include <immintrin.h>
#endif

namespace
{
// Ratios beyond these would be six octaves away from the recording: held there.
constexpr double lowestRatio = 1.0 / 64.0;
constexpr double highestRatio = 64.0;

// Above this the input is low-passed before interpolating (as reading faster folds the top of
// the spectrum back down).
constexpr double filterAbove = 1.0001;

// The four-point cubic at fraction f, in a float or in each lane of a vector (a constant stands
// for itself in every lane): every form's interpolation, the same operations in the same order.
template <typename Floats>
[[gnu::always_inline]] inline void cubicOf (const Floats& xm1, const Floats& x0, const Floats& x1, const Floats& x2,
                                            const Floats& f, Floats& y) noexcept
{
    const Floats c1 = 0.5f * (x1 - xm1);
    const Floats c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const Floats c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    y = ((c3 * f + c2) * f + c1) * f + x0;
}

inline float cubic (float xm1, float x0, float x1, float x2, float f) noexcept
{
    float y;
    cubicOf (xm1, x0, x1, x2, f, y);
    return y;
}
}

ZelvResampler::ZelvResampler (SampleNote& sourceNote) : note (sourceNote)
{
}

void ZelvResampler::setResamplingRatio (double inputSamplesPerOutputSample)
{
    jassert (inputSamplesPerOutputSample > 0.0);

    if (std::isfinite (inputSamplesPerOutputSample))
        ratio = juce::jlimit (lowestRatio, highestRatio, inputSamplesPerOutputSample);
}

void ZelvResampler::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    blockSize = juce::jmax (1, samplesPerBlockExpected);
    // Any request is read in parts that fit: twice a block (at least 256 samples) and room for
    // the highest ratio's step and the interpolation's neighbours.
    capacity = 2 * juce::jmax (blockSize, 256) + 2 * (int) highestRatio + 4 * history;
    // (The wide form reads its neighbours in windows of eight: up to six samples past the last
    // one held, in zeros kept after the buffer.)
    input.allocate ((size_t) (capacity + windowSlack), true);
    preparedRate = sampleRate;
    note.prepareToPlay (juce::roundToInt (blockSize * ratio.get()), sampleRate * ratio.get());
    designedRatio = 0.0;
    flush();
}

void ZelvResampler::releaseResources()
{
    input.free();
    capacity = 0;
    valid = 0;
    sequence.reset();
    sequenceAt = -1;
    note.releaseResources();
}

void ZelvResampler::prepareSequence()
{
    sequence.reset();
    sequenceAt = -1;
    auto* definition = note.getDefinition();
    sequenceDefinition = definition;

    if (! fixedOneShot || capacity == 0 || note.isLooping() || definition == nullptr || ! definition->isLoaded()
        || definition->getSharedData() == nullptr)
        return;

    // What the outputs depend on: the data, how the note plays it, the ratio and the blocks it
    // is read in. (The data is held by the outputs made from it, so its address names it.)
    using Key = std::tuple<const void*, int, int, int, int, double, int>;
    const Key key { definition->getSharedData().get(), definition->getLength(), definition->getLoopStart(),
                    definition->getLoopEnd(), definition->getCrossFade(), ratio.get(), blockSize };
    static std::mutex lock;
    static std::map<Key, std::weak_ptr<const Sequence>> made;
    const std::lock_guard<std::mutex> guard (lock);

    if (auto found = made.find (key); found != made.end())
        sequence = found->second.lock();

    if (sequence == nullptr)
    {
        sequence = makeSequence (note, ratio.get(), blockSize, preparedRate);

        // Entries whose outputs have gone are dropped as new ones come.
        for (auto it = made.begin(); it != made.end();)
            it = it->second.expired() ? made.erase (it) : std::next (it);

        made[key] = sequence;
    }
}

std::shared_ptr<const ZelvResampler::Sequence> ZelvResampler::makeSequence (SampleNote& note, double localRatio,
                                                                            int blockSize, double sampleRate)
{
    // A copy of the note, started afresh as a start would (at its loop start), read by a
    // resampler of its own in blocks of the prepared size until it has ended and drained, as the
    // voice renders it.
    const auto* definition = note.getDefinition();
    const auto copy = SampleNote::oneShotReaderOf (note);
    copy->start (false);
    ZelvResampler reader (*copy);
    reader.setResamplingRatio (localRatio);
    reader.prepareToPlay (blockSize, sampleRate);

    auto made = std::make_shared<Sequence>();
    made->ratio = reader.getResamplingRatio();
    made->startPosition = copy->getPosition();
    made->data = definition->getSharedData();
    // (Beyond the note's length at the ratio, a second is more than the filter's tail needs.)
    const double expected = (definition->getLength() - made->startPosition) / localRatio + 2.0 * blockSize;
    const auto limit = (size_t) (expected + juce::jmax (sampleRate, 1000.0));
    made->outputs.reserve ((size_t) expected);

    while ((copy->isPlaying() || ! reader.isDrained()) && made->outputs.size() < limit)
    {
        const size_t at = made->outputs.size();
        made->outputs.resize (at + (size_t) blockSize);
        reader.render (made->outputs.data() + at, blockSize);
    }

    return made;
}

void ZelvResampler::flush()
{
    if (capacity > 0)
        juce::FloatVectorOperations::clear (input.get(), capacity);

    // One silent sample stands before the first one read, so that the first output is the
    // note's first sample itself.
    valid = capacity > 0 ? 1 : 0;
    readPos = 1.0;
    filter.x1 = filter.x2 = filter.y1 = filter.y2 = 0.0;
    quietRun = valid;
    plainHeld = 0;
    plainHeldEnd = nullptr;

    // A fresh start of the note where its sequence starts, at the sequence's ratio: copied from it.
    const bool onSequence = sequence != nullptr && note.isPlaying() && note.getDefinition() == sequenceDefinition
                            && note.getPosition() == sequence->startPosition && ratio.get() == sequence->ratio;
    sequenceAt = onSequence ? 0 : -1;
    sequenceRead = 0;
}

void ZelvResampler::designLowPass (double localRatio)
{
    designedRatio = localRatio;

    // Second-order Butterworth at the output's Nyquist frequency, in input samples.
    const double proportionalRate = 0.5 / juce::jmax (1.0, localRatio);
    const double n = 1.0 / std::tan (juce::MathConstants<double>::pi * juce::jmax (0.001, proportionalRate));
    const double nSquared = n * n;
    const double c1 = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * n + nSquared);

    filter.b0 = c1;
    filter.b1 = c1 * 2.0;
    filter.b2 = c1;
    filter.a1 = c1 * 2.0 * (1.0 - nSquared);
    filter.a2 = c1 * (1.0 - juce::MathConstants<double>::sqrt2 * n + nSquared);

    // Four outputs from the two before them: y[j] = sum over k <= j of h[j - k] ff[k] + h[j + 1] y[-1]
    // - a2 h[j] y[-2], h the filter's impulse response without its feed-forward part
    // (h[0] = 1, h[1] = -a1, h[n] = -a1 h[n-1] - a2 h[n-2]) and ff[k] = b0 x[k] + b1 x[k-1] + b2 x[k-2].
    double h[5] = { 1.0, -filter.a1, 0.0, 0.0, 0.0 };

    for (int k = 2; k < 5; ++k)
        h[k] = -filter.a1 * h[k - 1] - filter.a2 * h[k - 2];

    const double feedForward[3] = { filter.b0, filter.b1, filter.b2 };

    for (int j = 0; j < 4; ++j)
    {
        for (int m = 0; m < 6; ++m)
            filter.taps[m][j] = 0.0;

        // Input m of the step is x[m - 2].
        for (int k = 0; k <= j; ++k)
            for (int d = 0; d < 3; ++d)
                filter.taps[k - d + 2][j] += h[j - k] * feedForward[d];

        filter.laterGain[j] = h[j + 1];
        filter.earlierGain[j] = -filter.a2 * h[j];
    }
}

void ZelvResampler::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (info.numSamples <= 0)
        return;

    auto& buffer = *info.buffer;
    float* first = buffer.getWritePointer (0, info.startSample);
    render (first, info.numSamples);

    const bool firstOnly = SampleNote::firstChannelOnly.load (std::memory_order_relaxed) || buffer.getNumChannels() < 2;
    const auto gains = note.getChannelGains (firstOnly);

    if (! firstOnly)
        juce::FloatVectorOperations::copyWithMultiply (buffer.getWritePointer (1, info.startSample), first, gains.second,
                                                       info.numSamples);

    juce::FloatVectorOperations::multiply (first, gains.first, info.numSamples);
}

void ZelvResampler::render (float* out, int n)
{
    render (out, n, ZelvSimd::useAvx2());
}

void ZelvResampler::render (float* out, int n, bool wide)
{
    if (n <= 0)
        return;

    // Not prepared: nothing to read into (and nothing may be allocated here).
    if (capacity == 0)
    {
        if (out != nullptr)
            juce::FloatVectorOperations::clear (out, n);
        return;
    }

    if (flushRequested.load (std::memory_order_relaxed) && flushRequested.exchange (false))
        flush();

    if (sequenceAt >= 0)
    {
        renderSequence (out, n);
        return;
    }

    const double localRatio = ratio.get();

    const bool filtered = localRatio > filterAbove;

    if (filtered && localRatio != designedRatio)
        designLowPass (localRatio);

    const Form form = ! wide ? Form::plain : ZelvSimd::useAvx512() ? Form::avx512 : Form::avx2;

    // (Well inside the input buffer, as a short block always is, the request is one part.)
    if ((double) n * localRatio + 1.0 < capacity - history - readPos)
    {
        renderPart (out, n, localRatio, filtered, form);
        return;
    }

    for (int done = 0; done < n;)
    {
        // As many outputs as the input buffer can feed from where the read position stands
        // (the division only where the rest might not fit).
        const int rest = n - done;
        const double room = capacity - history - readPos;
        const int fits = (double) rest * localRatio + 1.0 < room ? rest : (int) std::floor (room / localRatio);
        const int count = juce::jlimit (1, rest, fits);
        renderPart (out != nullptr ? out + done : nullptr, count, localRatio, filtered, form);
        done += count;
    }
}

void ZelvResampler::renderSequence (float* out, int n)
{
    const auto& outputs = sequence->outputs;
    const int total = (int) outputs.size();
    const int copied = juce::jlimit (0, n, total - sequenceAt);

    if (out != nullptr)
    {
        if (copied > 0)
            juce::FloatVectorOperations::copy (out, outputs.data() + sequenceAt, copied);

        if (copied < n)
            juce::FloatVectorOperations::clear (out + copied, n - copied);
    }

    sequenceAt += copied;

    // The note read as far as reading the outputs would have read it: two samples past the
    // position after the last output, the silent sample before the first not counted.
    const auto read = (juce::int64) std::floor (1.0 + (double) sequenceAt * sequence->ratio) + 2;

    if (copied > 0 && read > sequenceRead)
    {
        note.skip ((int) (read - sequenceRead));
        sequenceRead = read;
    }
}

void ZelvResampler::skip (int n)
{
    render (nullptr, n);
}

[[gnu::always_inline]] inline const float* ZelvResampler::readInput (int required, bool filtered, int keptFrom, bool wide)
{
    const int fresh = required - valid;

    if (fresh <= 0)
        return input.get();

    // Unfiltered outputs whose held samples are the note's data up to where it stands, and whose
    // fresh ones are a plain run of it: read from the data itself rather than copied here first
    // (the same samples; the wide form's windows may look a few samples past them).
    if (! filtered && keptFrom == 0 && plainHeld >= valid)
    {
        const float* run = note.plainRun (valid, fresh, windowSlack);

        if (run != nullptr && run == plainHeldEnd)
        {
            note.passPlain (fresh);
            keepFilterOnSignal (run, fresh);
            quietRun = 0;
            const float* in = run - valid;
            valid = required;
            plainHeld = required;
            plainHeldEnd = run + fresh;
            return in;
        }
    }

    // Without the low-pass filter, the samples that no output will need (those before keptFrom,
    // dropped at once) are passed over in the note rather than read.
    // (While outputs are made every sample from the first held one on is kept.)
    const int passed = filtered || keptFrom <= valid ? 0 : juce::jmax (0, juce::jmin (fresh - 2, keptFrom - valid));
    const bool passedSounded = passed > 0 && note.skip (passed);
    float* x = input.get() + valid + passed;
    const int readCount = fresh - passed;
    const float* run = filtered || passed > 0 ? nullptr : note.plainRun (0, readCount, 0);
    const bool sounded = note.read (x, readCount) || passedSounded;
    valid = required;

    if (filtered)
    {
       #if ZELV_HAS_AVX2_FORM
        if (wide)
            lowPassWide (filter, x, readCount);
        else
       #endif
            lowPass (filter, x, readCount);
    }
    else
    {
        keepFilterOnSignal (x, readCount);
    }

    countQuiet (x, readCount, sounded);

    // (A plain read that follows the held plain samples adds to them.)
    plainHeld = run != nullptr && sounded ? (run == plainHeldEnd ? plainHeld : 0) + readCount : 0;
    plainHeldEnd = plainHeld > 0 ? run + readCount : nullptr;
    return input.get();
}

inline void ZelvResampler::keepFilterOnSignal (const float* x, int count) noexcept
{
    // Keep the filter's memory on the signal, so that switching it on does not click.
    filter.x2 = filter.y2 = count > 1 ? x[count - 2] : filter.x1;
    filter.x1 = filter.y1 = x[count - 1];
}

void ZelvResampler::lowPass (LowPass& filter, float* x, int count) noexcept
{
    int i = 0;

   #if ZELV_RESAMPLER_SSE
    // Four samples a step (see designLowPass): the outputs wait on one product and one sum a step
    // instead of one every sample, and each step's four sums are independent. The same filter,
    // rounded otherwise (within a few units in the last place of the double sums). Two outputs
    // a vector, the AVX2 form's arithmetic in each.
    auto lane = [] (const double* row, int half) { return _mm_load_pd (row + 2 * half); };
    auto y1 = _mm_set1_pd (filter.y1), y2 = _mm_set1_pd (filter.y2);
    double x1 = filter.x1, x2 = filter.x2;

    for (; i + 4 <= count; i += 4)
    {
        const double in[6] = { x2, x1, x[i], x[i + 1], x[i + 2], x[i + 3] };
        __m128d out[2];

        for (int half = 0; half < 2; ++half)
        {
            auto sum = _mm_mul_pd (lane (filter.taps[0], half), _mm_set1_pd (in[0]));

            for (int m = 1; m < 6; ++m)
                sum = _mm_add_pd (sum, _mm_mul_pd (lane (filter.taps[m], half), _mm_set1_pd (in[m])));

            out[half] = _mm_add_pd (_mm_add_pd (sum, _mm_mul_pd (lane (filter.earlierGain, half), y2)),
                                    _mm_mul_pd (lane (filter.laterGain, half), y1));
        }

        _mm_storel_pi (reinterpret_cast<__m64*> (x + i), _mm_cvtpd_ps (out[0]));
        _mm_storel_pi (reinterpret_cast<__m64*> (x + i + 2), _mm_cvtpd_ps (out[1]));
        y2 = _mm_unpacklo_pd (out[1], out[1]);
        y1 = _mm_unpackhi_pd (out[1], out[1]);
        x2 = in[4];
        x1 = in[5];
    }

    filter.x1 = x1;
    filter.x2 = x2;
    filter.y1 = _mm_cvtsd_f64 (y1);
    filter.y2 = _mm_cvtsd_f64 (y2);
   #endif

    lowPassRest (filter, x + i, count - i);
}

#if ZELV_HAS_AVX2_FORM
ZELV_AVX2_FUNCTION void ZelvResampler::lowPassWide (LowPass& filter, float* x, int count) noexcept
{
    // The four outputs of a step in one vector: the same operations in the same order as the
    // plain form in each lane, so the result is the same to the bit.
    const auto earlier = _mm256_load_pd (filter.earlierGain), later = _mm256_load_pd (filter.laterGain);
    auto y1 = _mm256_set1_pd (filter.y1), y2 = _mm256_set1_pd (filter.y2);
    auto before2 = _mm256_set1_pd (filter.x2), before1 = _mm256_set1_pd (filter.x1);
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        const auto in = _mm256_cvtps_pd (_mm_loadu_ps (x + i));
        const __m256d inputs[6] = { before2, before1, _mm256_permute4x64_pd (in, 0x00), _mm256_permute4x64_pd (in, 0x55),
                                    _mm256_permute4x64_pd (in, 0xAA), _mm256_permute4x64_pd (in, 0xFF) };
        auto sum = _mm256_mul_pd (_mm256_load_pd (filter.taps[0]), inputs[0]);

        for (int m = 1; m < 6; ++m)
            sum = _mm256_add_pd (sum, _mm256_mul_pd (_mm256_load_pd (filter.taps[m]), inputs[m]));

        const auto out = _mm256_add_pd (_mm256_add_pd (sum, _mm256_mul_pd (earlier, y2)), _mm256_mul_pd (later, y1));
        _mm_storeu_ps (x + i, _mm256_cvtpd_ps (out));
        y2 = _mm256_permute4x64_pd (out, 0xAA);
        y1 = _mm256_permute4x64_pd (out, 0xFF);
        before2 = inputs[4];
        before1 = inputs[5];
    }

    filter.x1 = _mm256_cvtsd_f64 (before1);
    filter.x2 = _mm256_cvtsd_f64 (before2);
    filter.y1 = _mm256_cvtsd_f64 (y1);
    filter.y2 = _mm256_cvtsd_f64 (y2);
    lowPassRest (filter, x + i, count - i);
}
#endif

void ZelvResampler::lowPassRest (LowPass& filter, float* x, int count) noexcept
{
    // One sample at a time.
    const double b0 = filter.b0, b1 = filter.b1, b2 = filter.b2, a1 = filter.a1, a2 = filter.a2;
    double x1 = filter.x1, x2 = filter.x2, y1 = filter.y1, y2 = filter.y2;

    for (int i = 0; i < count; ++i)
    {
        const double in = x[i];
        const double out = ((b0 * in + b1 * x1 + b2 * x2) - a2 * y2) - a1 * y1;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
        x[i] = (float) out;
    }

    filter.x1 = x1;
    filter.x2 = x2;
    filter.y1 = y1;
    filter.y2 = y2;
}

inline void ZelvResampler::countQuiet (const float* x, int fresh, bool sounded) noexcept
{
    // While the note sounds nothing is counted; once it is silent, the held samples that are
    // below any audible level (the low-pass filter's tail dies away) are.
    if (sounded)
    {
        quietRun = 0;
        return;
    }

    constexpr float quiet = 1.0e-9f;  // -180 dB
    int trailing = 0;

    while (trailing < fresh && std::abs (x[fresh - 1 - trailing]) < quiet)
        ++trailing;

    quietRun = trailing == fresh ? quietRun + fresh : trailing;
}

bool ZelvResampler::isDrained() const noexcept
{
    if (sequenceAt >= 0)
        return sequenceAt >= (int) sequence->outputs.size();

    return capacity == 0 || (quietRun >= valid && std::abs (filter.y1) < 1.0e-9 && std::abs (filter.y2) < 1.0e-9);
}

void ZelvResampler::interpolate (const float* in, const int* index, const float* fraction, float* out, int length) noexcept
{
    int m = 0;

   #if ZELV_RESAMPLER_SSE
    // Four outputs at a time: the four neighbours of each are one unaligned load, and a 4 x 4
    // transpose turns them into the neighbours of the four outputs (the target has no gather).
    // The same operations in the same order as cubic(), so the result is the same to the bit.
    const auto half = _mm_set1_ps (0.5f), twoAndHalf = _mm_set1_ps (2.5f), two = _mm_set1_ps (2.0f),
               oneAndHalf = _mm_set1_ps (1.5f);

    for (; m + 4 <= length; m += 4)
    {
        auto xm1 = _mm_loadu_ps (in + index[m] - 1);
        auto x0 = _mm_loadu_ps (in + index[m + 1] - 1);
        auto x1 = _mm_loadu_ps (in + index[m + 2] - 1);
        auto x2 = _mm_loadu_ps (in + index[m + 3] - 1);
        _MM_TRANSPOSE4_PS (xm1, x0, x1, x2);

        const auto f = _mm_loadu_ps (fraction + m);
        const auto c1 = _mm_mul_ps (half, _mm_sub_ps (x1, xm1));
        const auto c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (xm1, _mm_mul_ps (twoAndHalf, x0)), _mm_mul_ps (two, x1)),
                                    _mm_mul_ps (half, x2));
        const auto c3 = _mm_add_ps (_mm_mul_ps (half, _mm_sub_ps (x2, xm1)), _mm_mul_ps (oneAndHalf, _mm_sub_ps (x0, x1)));
        const auto y = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, f), c2), f), c1), f), x0);
        _mm_storeu_ps (out + m, y);
    }
   #endif

    for (; m < length; ++m)
    {
        const float* x = in + index[m];
        out[m] = cubic (x[-1], x[0], x[1], x[2], fraction[m]);
    }
}

#if ZELV_HAS_AVX2_FORM
namespace
{
// The wide forms' steps in the compiler's vector types, whose operators act lane by lane: the
// positions and the cubic are written once for every width, as the plain form works them out.
typedef double EightDoubles __attribute__ ((vector_size (64)));
typedef int EightInts __attribute__ ((vector_size (32)));
typedef float EightFloats __attribute__ ((vector_size (32)));
typedef double SixteenDoubles __attribute__ ((vector_size (128)));
typedef int SixteenInts __attribute__ ((vector_size (64)));
typedef float SixteenFloats __attribute__ ((vector_size (64)));

// The input indices and fractions of outputs m, m + 1, ... of a stretch (one a lane).
template <typename Doubles, typename Ints, typename Floats>
[[gnu::always_inline]] inline void positionsAt (double from, double localRatio, int m, Ints& indices,
                                                Floats& fractions) noexcept
{
    static constexpr double laneNumbers[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    static_assert (sizeof (Doubles) <= sizeof (laneNumbers));
    Doubles t;
    std::memcpy (&t, laneNumbers, sizeof (t));
    t = from + ((double) m + t) * localRatio;
    indices = __builtin_convertvector (t, Ints);
    fractions = __builtin_convertvector (t - __builtin_convertvector (indices, Doubles), Floats);
}

// The neighbours of the outputs of a step (xm1, x0, x1, x2: one vector each, output k in lane k).
template <typename Floats>
struct Neighbours
{
    Floats xm1, x0, x1, x2;
};

template <typename Floats, typename Fractions>
[[gnu::always_inline]] inline void storeCubic (float* out, const Neighbours<Floats>& x, const Fractions& fractions) noexcept
{
    Floats y;
    cubicOf (x.xm1, x.x0, x.x1, x.x2, (Floats) fractions, y);
    std::memcpy (out, &y, sizeof (y));
}

// The four neighbours of the outputs at two indices, one in each half.
template <int k>
ZELV_AVX2_FUNCTION inline __m256 neighbourRow (const float* in, __m128i lowIndices, __m128i highIndices) noexcept
{
    const float* low = in + _mm_extract_epi32 (lowIndices, k) - 1;
    const float* high = in + _mm_extract_epi32 (highIndices, k) - 1;
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low)), _mm_loadu_ps (high), 1);
}

ZELV_AVX2_FUNCTION inline Neighbours<EightFloats> gatherNeighbours (const float* in, EightInts eightIndices) noexcept
{
    const auto indices = (__m256i) eightIndices;
    const auto lowIndices = _mm256_castsi256_si128 (indices), highIndices = _mm256_extracti128_si256 (indices, 1);
    const int first = _mm_cvtsi128_si32 (lowIndices);

    // Outputs whose indices lie within eight of the first one's (any ratio up to 1, most a little
    // above): each neighbour is picked from one window of eight inputs.
    if (_mm_extract_epi32 (highIndices, 3) - first < 8)
    {
        const auto offsets = _mm256_sub_epi32 (indices, _mm256_set1_epi32 (first));
        const float* window = in + first - 1;
        return { _mm256_permutevar8x32_ps (_mm256_loadu_ps (window), offsets),
                 _mm256_permutevar8x32_ps (_mm256_loadu_ps (window + 1), offsets),
                 _mm256_permutevar8x32_ps (_mm256_loadu_ps (window + 2), offsets),
                 _mm256_permutevar8x32_ps (_mm256_loadu_ps (window + 3), offsets) };
    }

    // Otherwise four neighbours of each output, one unaligned load each, transposed: output k's
    // in row k % 4, lane k / 4.
    const auto r0 = neighbourRow<0> (in, lowIndices, highIndices), r1 = neighbourRow<1> (in, lowIndices, highIndices);
    const auto r2 = neighbourRow<2> (in, lowIndices, highIndices), r3 = neighbourRow<3> (in, lowIndices, highIndices);
    const auto t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpacklo_ps (r2, r3);
    const auto t2 = _mm256_unpackhi_ps (r0, r1), t3 = _mm256_unpackhi_ps (r2, r3);
    return { _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0)), _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2)),
             _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0)), _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2)) };
}

// Outputs m to length - 1 of a stretch, eight at a time and then one at a time: the same
// operations in the same order as the position loop and interpolate, so the result is the same to
// the bit.
[[gnu::always_inline]] ZELV_AVX2_FUNCTION inline void resampleEights (const float* in, double from, double localRatio,
                                                                     float* out, int m, int length) noexcept
{
    EightInts indices;
    EightFloats fractions;

    for (; m + 8 <= length; m += 8)
    {
        positionsAt<EightDoubles> (from, localRatio, m, indices, fractions);
        storeCubic (out + m, gatherNeighbours (in, indices), fractions);
    }

    for (; m < length; ++m)
    {
        const double t = from + (double) m * localRatio;
        const int i = (int) t;
        const float* x = in + i;
        out[m] = cubic (x[-1], x[0], x[1], x[2], (float) (t - (double) i));
    }
}
}

ZELV_AVX2_FUNCTION void ZelvResampler::resampleWide (const float* in, double from, double localRatio, float* out,
                                                    int length) noexcept
{
    resampleEights (in, from, localRatio, out, 0, length);
}
#endif

#if ZELV_HAS_AVX512_FORM
namespace
{
ZELV_AVX512_FUNCTION inline __m512 joined (__m256 low, __m256 high) noexcept
{
    return _mm512_insertf32x8 (_mm512_castps256_ps512 (low), high, 1);
}

ZELV_AVX512_FUNCTION inline Neighbours<SixteenFloats> gatherWideNeighbours (const float* in, SixteenInts sixteenIndices) noexcept
{
    const auto indices = (__m512i) sixteenIndices;
    const int first = sixteenIndices[0];
    const int spread = sixteenIndices[15] - first;

    // Outputs whose indices lie within 28 of the first one's (any ratio up to 1.8 or so): each
    // neighbour is picked from one window of 32 inputs, of which only those up to the last
    // output's are loaded (the rest may lie past the samples held).
    if (spread <= 28)
    {
        const auto needed = (unsigned int) ((1ull << (spread + 4)) - 1);
        const float* window = in + first - 1;
        const auto lowWindow = _mm512_maskz_loadu_ps ((__mmask16) needed, window);
        const auto highWindow = _mm512_maskz_loadu_ps ((__mmask16) (needed >> 16), window + 16);
        const auto offsets = _mm512_sub_epi32 (indices, _mm512_set1_epi32 (first));
        const auto one = _mm512_set1_epi32 (1), two = _mm512_set1_epi32 (2), three = _mm512_set1_epi32 (3);
        return { _mm512_permutex2var_ps (lowWindow, offsets, highWindow),
                 _mm512_permutex2var_ps (lowWindow, _mm512_add_epi32 (offsets, one), highWindow),
                 _mm512_permutex2var_ps (lowWindow, _mm512_add_epi32 (offsets, two), highWindow),
                 _mm512_permutex2var_ps (lowWindow, _mm512_add_epi32 (offsets, three), highWindow) };
    }

    // Otherwise eight outputs at a time as the AVX2 form gathers them.
    const auto low = gatherNeighbours (in, (EightInts) _mm512_castsi512_si256 (indices));
    const auto high = gatherNeighbours (in, (EightInts) _mm512_extracti64x4_epi64 (indices, 1));
    return { joined (low.xm1, high.xm1), joined (low.x0, high.x0), joined (low.x1, high.x1), joined (low.x2, high.x2) };
}
}

ZELV_AVX512_FUNCTION void ZelvResampler::resampleWidest (const float* in, double from, double localRatio, float* out,
                                                        int length) noexcept
{
    // Sixteen outputs a step: the interpolation is bound by the vector units' throughput, and a
    // sixteen-lane operation costs no more than an eight-lane one where AVX-512 is full width. The
    // same operations in the same order as resampleWide in each lane (the rest of a stretch is
    // made by its steps), so the result is the same to the bit.
    SixteenInts indices;
    SixteenFloats fractions;
    int m = 0;

    for (; m + 16 <= length; m += 16)
    {
        positionsAt<SixteenDoubles> (from, localRatio, m, indices, fractions);
        storeCubic (out + m, gatherWideNeighbours (in, indices), fractions);
    }

    resampleEights (in, from, localRatio, out, m, length);
}
#endif

[[gnu::always_inline]] inline void ZelvResampler::renderPart (float* out, int count, double localRatio, bool filtered, Form form)
{
    // Read what the outputs need: up to two samples past the position after the last output.
    const double start = readPos;
    const double endPos = start + count * localRatio;
    const int endIndex = (int) endPos;  // (positions are never below 1: the truncation is the floor)
    // (Without outputs to make, only what stays held after this part is read.)
    const int keptFrom = out != nullptr ? 0 : endIndex - 1;
    const float* const in = readInput (juce::jmin (capacity, endIndex + 3), filtered, keptFrom, form != Form::plain);

    // Each output's position on its own (no sum carried from one output to the next), a stretch
    // of outputs at a time: their input indices and fractions (a loop the compiler turns into
    // vector code), then the interpolation from each output's four neighbours.
    int* const __restrict index = chunkIndices.data();
    float* const __restrict fraction = chunkFractions.data();

   #if ZELV_HAS_AVX2_FORM
    const auto resampleWider = [form, in, localRatio] (double from, float* to, int length) {
        if (form == Form::avx512)
            resampleWidest (in, from, localRatio, to, length);
        else
            resampleWide (in, from, localRatio, to, length);
    };

    // (A part that fits one stretch, as a short block's does, goes to the wide form at once.)
    if (form != Form::plain && out != nullptr && count <= chunk)
        resampleWider (start, out, count);
    else
   #endif
    for (int first = 0; out != nullptr && first < count; first += chunk)
    {
        const int length = juce::jmin (chunk, count - first);
        const double from = start + (double) first * localRatio;

       #if ZELV_HAS_AVX2_FORM
        if (form != Form::plain)
        {
            resampleWider (from, out + first, length);
            continue;
        }
       #endif

        for (int m = 0; m < length; ++m)
        {
            const double t = from + (double) m * localRatio;
            const int i = (int) t;
            index[m] = i;
            fraction[m] = (float) (t - (double) i);
        }

        interpolate (in, index, fraction, out + first, length);
    }

    // Drop what no later output needs: keep one sample before the next read position (moved
    // into the input buffer when the outputs read the note's data).
    readPos = endPos;
    const int drop = juce::jlimit (0, valid, endIndex - 1);
    float* const held = input.get();

    if (drop > 0 || in != held)
    {
        const float* const from = in + drop;
        const int kept = valid - drop;

        // (Reading on as a rate near 1 does, the samples kept are the interpolation's four: one
        // load and one store, through a copy as the two places may overlap.)
        if (kept == history)
        {
            float four[history];
            std::memcpy (four, from, sizeof (four));
            std::memcpy (held, four, sizeof (four));
        }
        else
            for (int k = 0; k < kept; ++k)
                held[k] = from[k];

        valid = kept;
        quietRun = juce::jmin (quietRun, valid);
        plainHeld = juce::jmin (plainHeld, valid);
        readPos -= drop;
    }
}
