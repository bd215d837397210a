// What the instrument sounds like, held against figures taken from renders of the same tune: for
// every factory preset, for the start preset with every effect on and for the start preset in
// the two other output types, the level of each channel every half second and the strongest
// peaks of its spectrum while a note is held. A change that makes the render faster or tidier
// must leave these figures where they are; a change meant to alter the sound (new samples, new
// presets) prints the new table with ZELVANE_PRINT_SOUND_FIGURES=1.
#include "engine/ZelvSource.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringEnumParameter.h"
#include "engine/SampleNote.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ZelvIds;

namespace
{
// At 48 kHz one sample is about 0.0208 ms. The sample positions in the tune, the window length and
// the spectrum's bins are all counted at this rate, so the expected figures hold for it alone.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int windows = 13;                 // half-second level windows
constexpr int windowLength = 24000;
// 13 × 24000 = 312000 samples, 6.5 s. The last release is at 264000, so the final second (two
// windows) shows the hold time and the tails. It is not a multiple of the block size, which is why
// the render loop cuts its last copy short.
constexpr int totalLength = windows * windowLength;
// Must be a power of two for the radix-2 transform. At 48 kHz a bin is 48000 / 8192 ≈ 5.86 Hz
// wide, so bin 40 lies near 234 Hz and bin 199 near 1166 Hz.
constexpr int fftSize = 8192;
constexpr int spectrumStart = 96000;        // 2 s in: a held note
constexpr int peaks = 6;

// Tolerances: far below what anyone hears (and below any real fault), above the rounding that
// a reordered sum or a ramp of the humanize drift leaves behind.
constexpr double levelToleranceDb = 0.01;
// Wider than the level tolerance: a peak is one bin of 8192 samples, while a level is averaged
// over 24000.
constexpr double peakToleranceDb = 0.05;

// A phrase that every factory chanter can play (keys 67 to 75, low A is key 70), with the drones
// on: melody notes, gracenotes of 40 ms, legato changes, events at samples all over the blocks,
// the last release at 5.5 s, then the hold time and the tails. The valve's first noise falls after
// 5 s of sounding.
struct TuneEvent
{
    // The sample is counted from the start of the whole render; renderFigures turns it into an
    // offset within a block.
    int sample, note;
    bool on;
};

// The events must stay sorted by sample, since renderFigures walks them once with a running index.
// Where two share a sample, the new note's on stands before the old note's off, so the line goes
// on without a gap: at 30517 key 75 starts and key 70 ends.
const std::vector<TuneEvent>& tune()
{
    static const std::vector<TuneEvent> events {
        { 1001, 70, true },   { 30517, 75, true },  { 30517, 70, false }, { 52011, 74, true },
        { 52011, 75, false }, { 53931, 72, true },  { 53931, 74, false }, { 91003, 67, true },
        { 91003, 72, false }, { 140777, 75, true }, { 140777, 67, false }, { 142697, 73, true },
        { 142697, 75, false }, { 190001, 71, true }, { 190001, 73, false }, { 211113, 74, true },
        { 211113, 71, false }, { 264000, 74, false }
    };
    return events;
}

// The order matters: print and caseName use the value as an index into their own name tables, so a
// new setting needs an entry at the same place in both.
enum class Setting { asListed, everyEffect, monoOutput, chanterLeftDroneRight };

// A spectral line by its bin, not its frequency, so that the test can compare it exactly.
struct Peak
{
    int bin;
    double db;
};

// The first index is the channel, 0 left and 1 right. The members' order and nesting are those of
// the braces that print writes, so a change here needs the same change there.
struct Figures
{
    double levelDb[2][windows] {};
    Peak spectrum[2][peaks] {};
};

struct Case
{
    const char* preset;
    Setting setting;
    Figures expected;
};

// Silence would give minus infinity, which no tolerance can compare, so everything up to 1e-10
// reads -200 dB, the value the logarithm itself reaches at that point. An amplitude of 0.5 gives
// about -6.02 dB.
double toDb (double x) { return x > 1.0e-10 ? 20.0 * std::log10 (x) : -200.0; }

// A radix-2 transform of a Hann-windowed stretch; the magnitudes of bins 0 .. size/2.
std::vector<double> magnitudeSpectrum (const float* x, int size)
{
    std::vector<std::complex<double>> a ((size_t) size);

    // The window fades both ends to nothing, so a tone that does not fit a whole number of periods
    // spreads over few bins instead of leaking across the spectrum.
    for (int i = 0; i < size; ++i)
        a[(size_t) i] = x[i] * 0.5 * (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * i / size));

    // Puts the input into bit-reversed order, as the in-place stages below need it. j counts up
    // with its bits mirrored: for size 8 it runs 4, 2, 6, 1, 5, 3, 7 while i runs 1 to 7. Swapping
    // only where i < j exchanges a pair once (1 with 4, 3 with 6) and not back again.
    for (int i = 1, j = 0; i < size; ++i)
    {
        int bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[(size_t) i], a[(size_t) j]);
    }

    // Each stage joins pairs of finished transforms of half the length into one of the full
    // length, from 2 up to size.
    for (int length = 2; length <= size; length <<= 1)
    {
        const auto w = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / length);

        for (int i = 0; i < size; i += length)
        {
            std::complex<double> t (1.0);

            // t is the twiddle factor, advanced by multiplication rather than by a new sine and
            // cosine per step; double precision keeps the accumulated rounding small.
            for (int k = 0; k < length / 2; ++k, t *= w)
            {
                // Both values are read before either is written, because the results go back into
                // the same two places.
                const auto u = a[(size_t) (i + k)], v = a[(size_t) (i + k + length / 2)] * t;
                a[(size_t) (i + k)] = u + v;
                a[(size_t) (i + k + length / 2)] = u - v;
            }
        }
    }

    std::vector<double> magnitudes ((size_t) size / 2 + 1);
    // A sine of amplitude A centred on a bin sums to A × size / 4: half goes to the negative
    // frequency and the Hann window averages one half. The factor 4 / size undoes both, so a
    // full-scale sine reads 1, or 0 dB. Bins 0 and size / 2 have no mirror image and read double.
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::abs (a[k]) * 2.0 / (size / 2);
    return magnitudes;
}

// The strongest local maxima, strongest first.
std::array<Peak, peaks> strongestPeaks (const std::vector<double>& m)
{
    std::vector<Peak> found;

    // The end bins have only one neighbour and are left out. Strictly above the left and at least
    // equal to the right counts a pair of equal bins once, at the first of them.
    for (size_t k = 1; k + 1 < m.size(); ++k)
        if (m[k] > m[k - 1] && m[k] >= m[k + 1])
            found.push_back ({ (int) k, toDb (m[k]) });

    std::sort (found.begin(), found.end(), [] (const Peak& a, const Peak& b) { return a.db > b.db; });
    // With fewer maxima than asked for, the remaining entries stay at bin 0 and 0 dB; bin 0 cannot
    // come from the search, so it marks an empty place.
    std::array<Peak, peaks> strongest {};
    for (int i = 0; i < peaks && i < (int) found.size(); ++i)
        strongest[(size_t) i] = found[(size_t) i];
    return strongest;
}

// One instance renders one case. The context is built in renderFigures rather than in a
// constructor, and the destructor puts back the one setting that outlives it.
class ZelvSourceSoundTest : public ::testing::TestWithParam<Case>
{
protected:
    ~ZelvSourceSoundTest() override
    {
        // The output type is a global setting: the next test finds it as it was.
        if (outputType != nullptr)
        {
            // Must come before the context is reset, since the parameter was obtained from the
            // context's settings. The engine's flag is awaited with the message loop running, or
            // the next test could start with the flag still set.
            outputType->setSelectedValue (1, false);
            EXPECT_TRUE (zelvtest::pumpUntil ([] { return ! SampleNote::firstChannelOnly.load(); }));
        }

        context.reset();
    }

    // Sets up the engine in a fixed order (prepare, preset, switches, output type, pending
    // messages), renders the whole tune and only then measures it.
    Figures renderFigures (const Case& c)
    {
        context = ZelvContext::createForTest ({});
        auto* source = context->getSource();
        auto* registry = context->getParameterRegistry();
        source->prepareToPlay (blockSize, rate);

        auto& presets = source->getPresetSelection();
        const auto id = source->findPresetIdByName (c.preset);
        // Not an ASSERT: GoogleTest's fatal assertions return without a value and so cannot stand
        // in a function that returns one.
        EXPECT_GE (id, 0) << c.preset;
        presets.loadPreset (id);

        // Switched on after the preset is loaded, so that the preset's own setting cannot replace
        // it.
        registry->getBoolParameter (DRONE_ON_GEN)->setBoolValue (true, false, false);

        if (c.setting == Setting::everyEffect)
            for (auto* flag : { CHANTER_SECOND_ACTIVE, VALVE_ON, DRONE_ON_GEN, REV_CHT_ON, REV_DRO_ON, EQ_CHT_ON,
                                EQ_DRO_ON, SPREAD_ON, DELAY_ON, FLANGER_ON, VIBRATO_ON, HUMANIZE_ON })
                registry->getBoolParameter (flag)->setBoolValue (true, false, false);

        if (c.setting == Setting::monoOutput || c.setting == Setting::chanterLeftDroneRight)
        {
            // Remembering the parameter also tells the wait below and the destructor that this
            // case has left the default output type.
            outputType = context->globalSettings->getStringEnumParameter (AUDIO_OUTPUT_TYPE);
            outputType->setSelectedValue (c.setting == Setting::monoOutput ? 3 : 2, false);
        }

        // Both special output types are expected to raise the flag and the others to leave it
        // down, so a single comparison serves every setting. Without the wait the first blocks
        // might still render in the old type.
        EXPECT_TRUE (zelvtest::pumpUntil ([&] { return SampleNote::firstChannelOnly.load() == (outputType != nullptr); }));
        zelvtest::pumpMessages();

        std::array<std::vector<float>, 2> out { std::vector<float> ((size_t) totalLength),
                                                std::vector<float> ((size_t) totalLength) };
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        // Carried over from block to block, so an event is sent once.
        size_t next = 0;

        for (int done = 0; done < totalLength; done += blockSize)
        {
            midi.clear();
            // Takes the events that fall before the block's end and gives them offsets from 0 to
            // 511: the note-on at 1001 lands in the block starting at 512, at offset 489. Events
            // at one sample keep the order they are added in.
            for (; next < tune().size() && tune()[next].sample < done + blockSize; ++next)
            {
                const auto& e = tune()[next];
                midi.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 100)
                                    : juce::MidiMessage::noteOff (1, e.note),
                               e.sample - done);
            }

            block.clear();
            source->processBlock (block, midi);

            // 609 whole blocks reach sample 311808, so the last block has only 192 samples left to
            // copy; a full copy would run past the end of the vector.
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (block.getReadPointer (ch), std::min (blockSize, totalLength - done),
                             out[(size_t) ch].begin() + done);
        }

        Figures figures;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int w = 0; w < windows; ++w)
            {
                // Summed in double: 24000 squares added in float would lose digits that the 0.01
                // dB tolerance needs.
                double sum = 0.0;
                for (int i = w * windowLength; i < (w + 1) * windowLength; ++i)
                    sum += (double) out[(size_t) ch][(size_t) i] * out[(size_t) ch][(size_t) i];
                figures.levelDb[ch][w] = toDb (std::sqrt (sum / windowLength));
            }

            // The stretch from 96000 to 104192 lies wholly inside key 67, held from 91003 to
            // 140777, and begins about 104 ms after its start, so no note change blurs the peaks.
            const auto strongest = strongestPeaks (magnitudeSpectrum (out[(size_t) ch].data() + spectrumStart, fftSize));
            std::copy (strongest.begin(), strongest.end(), figures.spectrum[ch]);
        }

        return figures;
    }

    // Writes a case as the source text of one entry of the table below, ready to replace it. Three
    // decimals round by at most 0.0005 dB, well inside both tolerances.
    static void print (const Case& c, const Figures& f)
    {
        // Spelled as the enumerators are, in their order, since the output has to compile.
        static const char* settings[] { "asListed", "everyEffect", "monoOutput", "chanterLeftDroneRight" };
        std::printf ("    { \"%s\", Setting::%s,\n      { { ", c.preset, settings[(int) c.setting]);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::printf ("%s{ ", ch == 0 ? "" : ",\n          ");
            for (int w = 0; w < windows; ++w)
                std::printf ("%.3f%s", f.levelDb[ch][w], w + 1 < windows ? ", " : " }");
        }
        std::printf (" },\n        { ");
        for (int ch = 0; ch < 2; ++ch)
        {
            std::printf ("%s{ ", ch == 0 ? "" : ",\n          ");
            for (int p = 0; p < peaks; ++p)
                std::printf ("{ %d, %.3f }%s", f.spectrum[ch][p].bin, f.spectrum[ch][p].db, p + 1 < peaks ? ", " : " }");
        }
        std::printf (" } } },\n");
    }

    // Declared before the context, so destroyed after it: the library's folders exist for as long
    // as the engine does.
    zelvtest::FactoryLibraryFolders folders { "zelvsound" };
    std::unique_ptr<ZelvContext> context;
    // Null unless the case changes the output type.
    ZelvStringEnumParameter* outputType = nullptr;
};

TEST_P (ZelvSourceSoundTest, RendersTheTuneAsItsFiguresSay)
{
    const auto& c = GetParam();
    const auto figures = renderFigures (c);

    // The comparison still runs after printing, so a run that prints a changed table also fails
    // until the table is replaced.
    if (std::getenv ("ZELVANE_PRINT_SOUND_FIGURES") != nullptr)
        print (c, figures);

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch == 0 ? "left" : "right");

        for (int w = 0; w < windows; ++w)
            EXPECT_NEAR (figures.levelDb[ch][w], c.expected.levelDb[ch][w], levelToleranceDb)
                << "level at " << w * 0.5 << " s";

        // Peaks are compared by rank: two that change places fail on their bins even when their
        // levels have hardly moved.
        for (int p = 0; p < peaks; ++p)
        {
            EXPECT_EQ (figures.spectrum[ch][p].bin, c.expected.spectrum[ch][p].bin) << "peak " << p;
            EXPECT_NEAR (figures.spectrum[ch][p].db, c.expected.spectrum[ch][p].db, peakToleranceDb)
                << "peak " << p;
        }
    }
}

// Seven presets as listed, then the start preset in the three other settings. The figures can be
// read for sense: in mono both channels have the same rows, and with the voices apart the left
// falls to -56.662 dB in the last window once the chanter has ended, while the drones on the right
// stay near -16 dB.
const Case cases[] {
    { "Highland Pipes", Setting::asListed,
      { { { -15.634, -14.896, -14.941, -14.675, -14.446, -14.279, -14.408, -14.684, -14.377, -14.548, -14.117, -15.642, -16.370 },
          { -12.601, -12.680, -12.880, -12.945, -12.907, -13.188, -13.174, -13.173, -13.064, -12.899, -12.855, -13.699, -14.009 } },
        { { { 199, -18.126 }, { 80, -18.809 }, { 40, -20.190 }, { 119, -22.462 }, { 265, -22.745 }, { 60, -23.285 } },
          { { 40, -15.989 }, { 119, -17.330 }, { 20, -19.481 }, { 199, -20.261 }, { 80, -20.997 }, { 332, -22.643 } } } } },
    { "Highland Practice", Setting::asListed,
      { { { -18.122, -17.775, -17.873, -17.612, -17.101, -17.135, -17.465, -17.647, -17.359, -17.440, -17.193, -21.268, -23.552 },
          { -17.911, -17.556, -17.362, -17.270, -17.062, -17.348, -17.663, -17.715, -17.462, -17.290, -17.109, -20.958, -23.003 } },
        { { { 199, -18.731 }, { 265, -21.679 }, { 332, -23.468 }, { 40, -26.788 }, { 80, -28.109 }, { 20, -28.335 } },
          { { 199, -19.299 }, { 265, -22.255 }, { 332, -22.846 }, { 40, -25.931 }, { 20, -27.166 }, { 80, -28.370 } } } } },
    { "Highland Baritone Fifth", Setting::asListed,
      { { { -16.520, -15.898, -15.926, -15.651, -15.936, -15.619, -15.561, -15.836, -15.375, -15.566, -15.267, -17.218, -18.127 },
          { -14.147, -13.697, -13.910, -14.067, -14.140, -14.427, -14.310, -14.363, -14.179, -13.947, -13.951, -15.033, -15.465 } },
        { { { 40, -20.876 }, { 199, -20.944 }, { 265, -22.755 }, { 80, -23.774 }, { 89, -25.161 }, { 332, -25.945 } },
          { { 40, -16.546 }, { 20, -19.481 }, { 119, -21.233 }, { 199, -22.402 }, { 332, -22.637 }, { 265, -25.042 } } } } },
    { "Highland Great Hall", Setting::asListed,
      { { { -15.973, -14.042, -14.048, -13.926, -13.139, -13.048, -12.698, -13.670, -13.561, -14.078, -13.244, -14.302, -15.585 },
          { -10.879, -10.965, -12.680, -13.726, -12.988, -13.322, -13.394, -13.533, -13.392, -13.124, -13.470, -13.920, -14.386 } },
        { { { 269, -16.539 }, { 80, -18.752 }, { 199, -19.829 }, { 119, -20.327 }, { 40, -22.157 }, { 447, -22.445 } },
          { { 119, -15.210 }, { 20, -17.411 }, { 40, -19.493 }, { 199, -21.947 }, { 332, -22.324 }, { 269, -23.617 } } } } },
    { "Smallpipe in D", Setting::asListed,
      { { { -16.676, -15.851, -15.587, -15.757, -16.755, -16.690, -16.809, -16.711, -15.680, -16.636, -16.682, -17.864, -18.358 },
          { -15.622, -15.380, -15.357, -15.302, -15.362, -15.459, -15.267, -15.303, -15.473, -15.702, -15.944, -17.314, -17.818 } },
        { { { 38, -21.832 }, { 13, -22.908 }, { 25, -23.734 }, { 334, -23.945 }, { 200, -24.275 }, { 75, -25.600 } },
          { { 200, -19.714 }, { 25, -20.668 }, { 334, -22.208 }, { 13, -22.266 }, { 38, -23.518 }, { 75, -25.204 } } } } },
    { "Smallpipe Kitchen Session", Setting::asListed,
      { { { -18.567, -18.078, -17.820, -17.920, -18.703, -18.735, -18.766, -18.730, -17.837, -18.638, -18.766, -23.501, -26.876 },
          { -17.983, -17.910, -17.858, -17.829, -17.932, -18.056, -17.898, -17.931, -17.874, -18.199, -18.445, -23.253, -26.658 } },
        { { { 200, -20.485 }, { 334, -22.357 }, { 468, -27.403 }, { 25, -29.847 }, { 13, -30.166 }, { 267, -30.462 } },
          { { 200, -19.238 }, { 334, -21.820 }, { 468, -27.167 }, { 25, -29.115 }, { 67, -30.046 }, { 13, -30.055 } } } } },
    { "Smallpipe Fifth Drone", Setting::asListed,
      { { { -17.220, -16.335, -16.038, -16.265, -17.343, -17.312, -17.462, -17.363, -16.157, -17.261, -17.273, -18.712, -19.282 },
          { -15.819, -15.514, -15.495, -15.466, -15.501, -15.629, -15.426, -15.477, -15.620, -15.902, -16.138, -17.573, -18.070 } },
        { { { 13, -22.903 }, { 334, -23.941 }, { 200, -24.226 }, { 25, -24.343 }, { 38, -25.429 }, { 19, -26.375 } },
          { { 200, -19.743 }, { 25, -20.225 }, { 334, -22.205 }, { 13, -22.262 }, { 50, -24.928 }, { 468, -27.378 } } } } },
    { "Highland Pipes", Setting::everyEffect,
      { { { -9.441, -8.858, -9.564, -10.041, -10.365, -10.687, -11.533, -12.183, -12.890, -11.802, -11.281, -13.401, -14.371 },
          { -10.031, -10.044, -10.633, -11.127, -11.564, -11.973, -12.547, -12.648, -12.539, -12.790, -13.007, -13.145, -13.298 } },
        { { { 80, -12.902 }, { 60, -17.712 }, { 40, -18.593 }, { 119, -18.697 }, { 331, -20.153 }, { 199, -21.851 } },
          { { 40, -12.053 }, { 20, -15.785 }, { 119, -17.690 }, { 60, -20.345 }, { 199, -26.763 }, { 331, -27.114 } } } } },
    { "Highland Pipes", Setting::monoOutput,
      { { { -15.464, -14.789, -14.800, -14.611, -14.472, -14.453, -14.497, -14.630, -14.486, -14.589, -14.294, -15.565, -16.042 },
          { -15.464, -14.789, -14.800, -14.611, -14.472, -14.453, -14.497, -14.630, -14.486, -14.589, -14.294, -15.565, -16.042 } },
        { { { 199, -19.093 }, { 80, -19.108 }, { 40, -19.212 }, { 119, -21.523 }, { 265, -22.968 }, { 60, -23.830 } },
          { { 199, -19.093 }, { 80, -19.108 }, { 40, -19.212 }, { 119, -21.523 }, { 265, -22.968 }, { 60, -23.830 } } } } },
    { "Highland Pipes", Setting::chanterLeftDroneRight,
      { { { -20.526, -20.285, -20.835, -20.375, -19.936, -19.490, -19.843, -20.245, -19.597, -19.812, -19.495, -26.105, -56.662 },
          { -16.766, -16.094, -16.062, -16.049, -16.034, -16.066, -16.056, -16.040, -16.053, -16.056, -16.072, -16.028, -16.046 } },
        { { { 199, -21.045 }, { 265, -22.977 }, { 332, -25.443 }, { 531, -31.396 }, { 398, -32.714 }, { 597, -34.040 } },
          { { 80, -19.102 }, { 40, -19.211 }, { 119, -21.524 }, { 60, -23.834 }, { 20, -24.504 }, { 199, -28.653 } } } } },
};

// GoogleTest accepts only letters, digits and underscores in a name and wants it unique. Dropping
// the spaces gives the first, the setting's suffix the second: "Highland Pipes" appears as
// HighlandPipes, HighlandPipesEveryEffect and so on.
std::string caseName (const ::testing::TestParamInfo<Case>& info)
{
    static const char* settings[] { "", "EveryEffect", "MonoOutput", "ChanterLeftDroneRight" };
    return (juce::String (info.param.preset).removeCharacters (" ") + settings[(int) info.param.setting]).toStdString();
}

INSTANTIATE_TEST_SUITE_P (Presets, ZelvSourceSoundTest, ::testing::ValuesIn (cases), caseName);
}
