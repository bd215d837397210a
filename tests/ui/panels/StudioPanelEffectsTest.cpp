// Each effect of the effects page, driven through its widgets on the page, changes what the
// engine of the instance renders: one measured figure per effect, before and after.
#include "ui/panels/StudioPanel.h"

#include "engine/ZelvChanterSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvSlider.h"

#include "EditorFixtures.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace ZelvIds;

constexpr double rate = zelvtest::EditorWorld::sampleRate;
// Serves two ways: an effect case with this upper limit has none, and a knob told to go there is
// clamped to its own maximum by apply().
constexpr double highest = std::numeric_limits<double>::infinity();

int samples (double seconds) { return juce::roundToInt (seconds * rate); }

// Figures of a stretch of the rendered stereo mix.
struct Stretch
{
    // Only a reference, so the rendered buffer has to stay alive in a named variable for as long
    // as its figures are read.
    const juce::AudioBuffer<float>& audio;
    int from, length;

    // Averages the squares of both channels together, hence the division by 2n. The sum is kept in
    // double, and n must be above zero.
    double meanSquare (int start, int n) const
    {
        double sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = start; i < start + n; ++i)
                sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
        return sum / (2.0 * n);
    }

    // The floor of 1.0e-30 turns silence into -300 dB instead of minus infinity, so that
    // differences between two levels stay finite.
    static double db (double meanSquare) { return 10.0 * std::log10 (std::max (meanSquare, 1.0e-30)); }

    double levelDb() const { return db (meanSquare (from, length)); }

    // The RMS frequency of the mono mix: its slope against its level, in Hz (a sine gives its own
    // frequency); the brighter the sound, the higher.
    double brightnessHz (int start, int n) const
    {
        double slope = 0.0, level = 0.0;
        // Begins one sample into the window because each slope needs the sample before it, which
        // is then never taken from outside the window.
        for (int i = start + 1; i < start + n; ++i)
        {
            const double x = audio.getSample (0, i) + audio.getSample (1, i);
            const double d = x - (audio.getSample (0, i - 1) + audio.getSample (1, i - 1));
            slope += d * d;
            level += x * x;
        }
        // For a sine of frequency f, slope over level is 4 sin²(pi f / rate). Half its root is
        // sin(pi f / rate), and the arcsine times rate / pi gives f back. The floor under the
        // level makes a silent window 0 Hz instead of a division by zero.
        return rate / juce::MathConstants<double>::twoPi * 2.0 * std::asin (0.5 * std::sqrt (slope / std::max (level, 1.0e-30)));
    }

    double brightnessHz() const { return brightnessHz (from, length); }

    // How far a figure of consecutive windows swings: (highest − lowest), over the windows.
    template <typename WindowFigure>
    double swing (int window, WindowFigure figure) const
    {
        double low = highest, high = -highest;
        // Windows lie end to end, and a remainder shorter than one window is left out. If not even
        // one fits, low and high keep their starting values and the result is minus infinity.
        for (int start = from; start + window <= from + length; start += window)
        {
            const double f = figure (start, window);
            low = std::min (low, f);
            high = std::max (high, f);
        }
        return high - low;
    }

    // Percent of the mean brightness by which the brightness of 2048-sample windows swings.
    double brightnessSwingPercent() const
    {
        // Dividing by the brightness of the whole stretch makes the figure independent of pitch:
        // windows between 780 and 820 Hz in a stretch of 800 Hz give 5 percent.
        return swing (2048, [this] (int s, int n) { return brightnessHz (s, n); }) / brightnessHz() * 100.0;
    }

    // dB by which the level of 4800-sample windows swings.
    double levelSwingDb() const
    {
        // Each window is converted to dB before the comparison, so the swing is a ratio of levels
        // and does not depend on how loud the sound is overall.
        return swing (4800, [this] (int s, int n) { return db (meanSquare (s, n)); });
    }

    // The side (left minus right) against the middle, in dB.
    double widthDb() const
    {
        double side = 0.0, middle = 0.0;
        for (int i = from; i < from + length; ++i)
        {
            const double l = audio.getSample (0, i), r = audio.getSample (1, i);
            side += (l - r) * (l - r);
            middle += (l + r) * (l + r);
        }
        // Two identical channels have no side and end at the -300 dB floor; sound in one channel
        // alone has as much side as middle and gives 0 dB.
        return db (side / std::max (middle, 1.0e-30));
    }

    // The loudest 10 ms against the median 10 ms, in dB: what stands out of a steady sound.
    double burstDb() const
    {
        std::vector<double> levels;
        // 480 samples are 10 ms at 48 kHz. The stretch must hold at least one such window, as the
        // median and the loudest are read from the list without a check for empty.
        for (int start = from; start + 480 <= from + length; start += 480)
            levels.push_back (meanSquare (start, 480));
        std::sort (levels.begin(), levels.end());
        // After sorting, the last entry is the loudest and the middle one the median. A few loud
        // windows raise the first but hardly move the second, which a mean would not offer.
        return db (levels.back()) - db (levels[levels.size() / 2]);
    }
};

enum class Voices { chanter, drones, both };
enum class Figure { brightness, brightnessSwing, level, levelSwing, width, tail, burst };

// The switch has no default, so compilers can warn when a new figure lacks its unit; the return
// below it covers values outside the enumeration.
const char* unitOf (Figure f)
{
    switch (f)
    {
        case Figure::brightness:      return "Hz";
        case Figure::brightnessSwing: return "% brightness swing";
        case Figure::level:           return "dB";
        case Figure::levelSwing:      return "dB level swing";
        case Figure::width:           return "dB side against middle";
        case Figure::tail:            return "dB tail against the sound";
        case Figure::burst:           return "dB loudest 10 ms against the median";
    }
    return "";
}

// What the user does on the page: a knob to a display value (or its ends), a switch on or off,
// an item of a list.
struct Move
{
    // The key under which the page's widget table knows the widget; apply() decides from the
    // widget's type how to read the value.
    const char* field;
    double value;
};

struct EffectCase
{
    const char* effect;
    Voices voices;
    // Applied in this order. The cases that use a list pick its item before they move the knobs.
    std::vector<Move> moves;
    Figure figure;
    // Both limits are inclusive. A change that is not a number fails, since neither comparison
    // holds for it.
    double lowestChange, highestChange;  // of the figure, after the moves against before
};

// GoogleTest finds this through the namespace of EffectCase and uses it to print the parameter;
// without it, the bytes of the struct would be printed.
void PrintTo (const EffectCase& c, std::ostream* out) { *out << c.effect; }

// Holds one instance with its editor open and keeps it sounding between measurements, so that the
// figures before and after the moves come from the same engine. Widgets are moved by apply(),
// sound is produced by render(), and note events wait in a buffer for the next render.
class EffectOnThePage
{
public:
    explicit EffectOnThePage (Voices sounding)
        : voices (sounding),
          page (*dynamic_cast<StudioPanel*> (world.openEditor().getMainFrame().getPage (ZVMainFrame::effects)))
    {
        // Both drone flags go off first, so that a chanter case is measured without drones and
        // start() alone decides when they sound.
        world.presets().getBoolParameter (DRONE_AUTO_ON_OFF)->setBoolValue (false, false, false);
        world.presets().getBoolParameter (DRONE_ON_GEN)->setBoolValue (false, false, false);
        zelvtest::pumpMessages (5);

        // Takes the first note from 60 upwards that the loaded chanter has, because a note it
        // lacks could not be measured. The search ends at 90.
        for (note = 60; note < 90 && ! world.source().getChanter()->hasNote (note); ++note) {}
    }

    void apply (const Move& move)
    {
        auto* widget = page.getWidgets().find (move.field);

        // The clamp is what lets a move say infinity for an end of the knob. Synchronous
        // notification tells the listeners before setValue() returns.
        if (auto* knob = dynamic_cast<ZelvSlider*> (widget))
            knob->setValue (juce::jlimit (knob->getMinimum(), knob->getMaximum(), move.value), juce::sendNotificationSync);
        else if (auto* list = dynamic_cast<ZelvComboBox*> (widget))
            list->setSelectedId ((int) move.value);
        else if (auto* button = dynamic_cast<juce::Button*> (widget); button->getToggleState() != (move.value > 0.5))
            button->triggerClick();

        // A triggered click is delivered as a message, so the move has not taken effect until the
        // queue has run. The click toggles, which is why a button already in the wanted state is
        // left alone above.
        zelvtest::pumpMessages (5);
    }

    // Starts the voices if they are silent, renders a second that is thrown away, then takes the
    // figure from the audio after it. The voices go on sounding afterwards, except for the tail,
    // which has to stop them.
    double measure (Figure figure)
    {
        if (figure == Figure::tail)
            return measureTail();

        start();
        render (1.0);  // the changes settle and the lines fill
        // At 48 kHz, 7 s give the burst figure 700 windows to find a rare event in, where 1.5 s
        // would give 150.
        const auto seconds = figure == Figure::burst ? 7.0 : 1.5;
        const auto audio = render (seconds);
        const Stretch all { audio, 0, audio.getNumSamples() };

        switch (figure)
        {
            case Figure::brightness:      return all.brightnessHz();
            case Figure::brightnessSwing: return all.brightnessSwingPercent();
            case Figure::level:           return all.levelDb();
            case Figure::levelSwing:      return all.levelSwingDb();
            case Figure::width:           return all.widthDb();
            case Figure::burst:           return all.burstDb();
            case Figure::tail:            break;
        }
        return 0.0;
    }

private:
    // The level from 0.3 to 0.7 s after the voices stop against the level before.
    double measureTail()
    {
        // stop() clears the sounding flag, so each tail measurement starts its voices afresh. A
        // sound at -20 dB with -65 dB left after it gives -45; the same sound with a tail at -35
        // dB gives -15, a change of 30.
        start();
        const auto sounding = render (1.0);
        stop();
        const auto after = render (0.8);
        return Stretch { after, samples (0.3), samples (0.4) }.levelDb()
             - Stretch { sounding, samples (0.5), samples (0.5) }.levelDb();
    }

    void start()
    {
        // The second measurement of a case finds the voices still sounding and must not send
        // another note-on for the same note.
        if (sounding)
            return;

        if (voices != Voices::drones)
            pending.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (voices != Voices::chanter)
            world.presets().getBoolParameter (DRONE_ON_GEN)->setBoolValue (true, false, false);
        sounding = true;
    }

    void stop()
    {
        // Ends whatever may be sounding without asking which voices were chosen. The note-off
        // reaches the engine with the next render, at its first sample.
        pending.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        world.presets().getBoolParameter (DRONE_ON_GEN)->setBoolValue (false, false, false);
        sounding = false;
    }

    juce::AudioBuffer<float> render (double seconds)
    {
        // Only whole blocks are rendered, so the result can be up to half a block longer or
        // shorter than asked; measure() therefore takes the length from the buffer.
        const auto blocks = juce::roundToInt (seconds * rate / zelvtest::EditorWorld::blockSize);
        auto audio = world.render (blocks, pending);
        // Without this, the same note-on or note-off would be sent again with every later render.
        pending.clear();
        zelvtest::pumpMessages (1);
        return audio;
    }

    // Must stay declared before the page, which is a reference into this world's editor and is
    // initialised from it.
    zelvtest::EditorWorld world;
    Voices voices;
    StudioPanel& page;
    juce::MidiBuffer pending;
    int note = 60;
    bool sounding = false;
};

class StudioPanelEffectsTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P (StudioPanelEffectsTest, TheEffectsWidgetsChangeWhatTheEngineRenders)
{
    const auto& c = GetParam();
    EffectOnThePage effect (c.voices);

    const auto before = effect.measure (c.figure);
    for (const auto& move : c.moves)
        effect.apply (move);
    // Measured in the same instance with the same note, so the moves are the only thing the test
    // changed in between.
    const auto after = effect.measure (c.figure);

    const auto change = after - before;
    // Goes into the test report even when the test passes, so the distance from the limits can be
    // read there.
    RecordProperty ("figure", (juce::String (before, 2) + " -> " + juce::String (after, 2) + " " + unitOf (c.figure)).toStdString());
    EXPECT_TRUE (change >= c.lowestChange && change <= c.highestChange)
        << c.effect << ": " << before << " -> " << after << " " << unitOf (c.figure);
}

// The infinite ends become the real range of whichever knob they are given to. Item 4 is the one
// selected in each effect list here before its knobs are moved.
constexpr double on = 1.0, custom = 4.0, top = highest, bottom = -highest;

// Gain is the one case with a finite upper limit: its level must fall by 11.5 to 12.5 dB, so too
// deep a cut fails as well. The others only have to move their figure far enough upwards. The
// delay case picks note value 1 because the time knob belongs to that setting, and its 0.35 s
// reaches into the stretch from 0.3 to 0.7 s that the tail is measured over.
INSTANTIATE_TEST_SUITE_P (EveryEffect, StudioPanelEffectsTest, ::testing::Values (
    EffectCase { "chanter equaliser", Voices::chanter,
                 { { "chanterEqSwitch", on }, { "chanterTrebleKnob", top }, { "chanterMidKnob", top } },
                 Figure::brightness, 80, highest },
    EffectCase { "chanter reverb", Voices::chanter,
                 { { "chanterReverbList", custom }, { "chanterReverbSwitch", on }, { "chanterReverbKnob", top },
                   { "chanterReverbSizeKnob", top } },
                 Figure::tail, 10, highest },
    EffectCase { "delay", Voices::chanter,
                 { { "delayList", custom }, { "delaySyncList", 1 }, { "delaySwitch", on }, { "delayTimeKnob", 0.35 },
                   { "delayMixKnob", top } },
                 Figure::tail, 10, highest },
    EffectCase { "vibrato", Voices::chanter,
                 { { "vibratoList", custom }, { "vibratoSwitch", on }, { "vibratoDelayKnob", top },
                   { "vibratoFreqKnob", 6.0 }, { "vibratoRegenKnob", bottom } },
                 Figure::brightnessSwing, 4, highest },
    EffectCase { "humanize", Voices::chanter,
                 { { "humanizeList", custom }, { "humanizeSwitch", on }, { "humanizeVolumeKnob", top },
                   { "humanizeRateKnob", top }, { "humanizeToneKnob", top } },
                 Figure::levelSwing, 3, highest },
    EffectCase { "bag valve", Voices::drones, { { "valveSwitch", on }, { "valveKnob", top } },
                 Figure::burst, 0.5, highest },
    EffectCase { "drone equaliser", Voices::drones,
                 { { "droneEqSwitch", on }, { "droneTrebleKnob", top }, { "droneMidKnob", top } },
                 Figure::brightness, 10, highest },
    EffectCase { "drone reverb", Voices::drones,
                 { { "droneReverbList", custom }, { "droneReverbSwitch", on }, { "droneReverbKnob", top },
                   { "droneReverbSizeKnob", top } },
                 Figure::tail, 10, highest },
    EffectCase { "gain", Voices::both, { { "gainKnob", -12.0 } }, Figure::level, -12.5, -11.5 },
    EffectCase { "spreader", Voices::both, { { "spreadSwitch", on }, { "spreadKnob", top } },
                 Figure::width, 5, highest },
    EffectCase { "flanger", Voices::chanter,
                 { { "flangerList", custom }, { "flangerSwitch", on }, { "flangerMixKnob", top },
                   { "flangerRegenKnob", 50.0 }, { "flangerDelayKnob", top }, { "flangerFreqKnob", 0.5 } },
                 Figure::brightnessSwing, 20, highest }));
}
