// The effects page in the editor of an instance over the factory library: its table, the widgets
// following their parameters, the tap button and its tempo, the take-over button, and what each
// effect's widgets change in what the engine renders.
#include "ui/panels/StudioPanel.h"

#include "engine/ZelvChanterSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvSlider.h"

#include "EditorFixtures.h"
#include "MessagePump.h"
#include "PageChecks.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using zelvtest::Binding;
using zelvtest::Follows;
using namespace ZelvIds;

constexpr double rate = zelvtest::EditorWorld::sampleRate;

// The page in the editor of a fresh instance.
struct StudioWorld
{
    // The frame comes from the world's editor and the page from the frame, so the three members
    // have to keep this order of declaration.
    StudioWorld() : frame (world.openEditor().getMainFrame()),
                    page (*dynamic_cast<StudioPanel*> (frame.getPage (ZVMainFrame::effects)))
    {
    }

    // The field must be in the page's table, as the result of the search is dereferenced directly;
    // the lookups of parameters below work the same way.
    juce::Component& widget (const char* field) const { return *page.getWidgets().find (field); }
    ZelvDoubleParameter& number (const char* id) const { return *world.presets().getDoubleParameter (id); }
    ZelvBoolParameter& flag (const char* id) const { return *world.presets().getBoolParameter (id); }
    ZelvStringEnumParameter& list (const char* id) const { return *world.presets().getStringEnumParameter (id); }

    // One block of exactly that many seconds through the processor (the engine's clocks advance
    // by what it renders).
    void renderSeconds (double seconds) const
    {
        // The length is rounded to whole samples: at 48 kHz, 0.1234583 s becomes 5926 samples. The
        // engine therefore sees an interval within half a sample of the one asked for.
        juce::AudioBuffer<float> block (2, juce::roundToInt (seconds * rate));
        juce::MidiBuffer midi;
        // A new buffer of this kind is not zeroed by JUCE, so it is cleared before the processor
        // gets it as input.
        block.clear();
        world.processor().processBlock (block, midi);
    }

    void tap() const
    {
        // The click is only posted here; the tap counts once the messages have been pumped. Audio
        // rendered between two calls is what separates the taps.
        dynamic_cast<juce::Button&> (widget ("tapButton")).triggerClick();
        zelvtest::pumpMessages (5);
    }

    zelvtest::EditorWorld world;
    ZVMainFrame& frame;
    StudioPanel& page;
};

// GoogleTest builds a new fixture for each test, so no test sees the parameters, taps or moved
// widgets of another.
class StudioPanelTest : public ::testing::Test, protected StudioWorld {};

TEST_F (StudioPanelTest, ItsTableIsSoundAndResizingPutsItsWidgetsBackInPlace)
{
    // The check returns a list of problems; joining them and comparing with the empty string puts
    // every problem into the failure message.
    EXPECT_EQ (zelvtest::problemsOfWidgetTable (StudioPanel::rows(), world.context(), { StudioPanel::width, StudioPanel::height })
                   .joinIntoString ("\n"), "");
    EXPECT_EQ (page.getWidgets().size(), 88);
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 114, 1024, 502));

    // Pushes four widgets out of place, three that resized() must bring back and one that it
    // leaves alone.
    for (auto* field : { "chanterTrebleKnob", "spreadLamp", "gainMaxTitle", "delayMixKnob" })
        widget (field).setTopLeftPosition (3, 3);

    // Called twice to show that the layout depends only on the table and not on where the widgets
    // were: a second pass must not shift anything further.
    page.resized();
    page.resized();
    EXPECT_EQ (widget ("chanterTrebleKnob").getBounds(), juce::Rectangle<int> (166, 134, 50, 50));
    EXPECT_EQ (widget ("spreadLamp").getBounds(), juce::Rectangle<int> (767, 384, 32, 32));
    EXPECT_EQ (widget ("gainMaxTitle").getBounds(), juce::Rectangle<int> (619, 384, 88, 24));
    // The others are placed once, by the constructor.
    EXPECT_EQ (widget ("delayMixKnob").getPosition(), juce::Point<int> (3, 3));
}

TEST_F (StudioPanelTest, EveryKindOfWidgetFollowsItsParameter)
{
    // The switch and the lamp of the chanter equaliser both name EQ_CHT_ON, as two widgets may
    // follow one parameter.
    const Binding bindings[] {
        { "chanterBassKnob", EQ_CHT_BASS },      { "chanterEqLamp", EQ_CHT_ON },       { "chanterEqSwitch", EQ_CHT_ON },
        { "chanterReverbList", REV_CHT_LIST },   { "chanterReverbSizeKnob", REV_CHT_SIZE },
        { "delayMixKnob", DELAY_MIX },           { "delayFeedbackLamp", DELAY_FEEDBACK }, { "delaySyncList", DELAY_SYNC_LIST },
        { "vibratoRegenKnob", VIBRATO_REGEN },   { "humanizeList", HUMANIZE_LIST },   { "valveKnob", VALVE_VOLUME },
        { "valveLamp", VALVE_ON },               { "droneTrebleKnob", EQ_DRO_TREB },  { "droneReverbSwitch", REV_DRO_ON },
        { "droneReverbList", REV_DRO_LIST },     { "gainKnob", GAIN },                { "spreadSwitch", SPREAD_ON },
        { "spreadKnob", SPREAD_VOLUME },         { "flangerList", FLANGER_LIST },     { "flangerDelayKnob", FLANGER_DELAY },
        // Captions show their parameters' labels.
        { "gainTitle", GAIN, Follows::caption }, { "delaySyncTitle", DELAY_SYNC_LIST, Follows::caption },
        { "chanterReverbWidthTitle", REV_CHT_WIDTH, Follows::caption },
        { "humanizeToneTitle", HUMANIZE_TONE, Follows::caption },
        { "flangerRegenTitle", FLANGER_REGEN, Follows::caption },
    };

    for (const auto& binding : bindings)
        EXPECT_EQ (zelvtest::bindingProblem (page.getWidgets(), world.context(), binding), "");

    // A lamp and the switch of the same effect show the same state, whichever is clicked.
    for (auto* clicked : { "humanizeLamp", "humanizeSwitch" })
    {
        // Read anew in each round, because the click of the first round has already flipped the
        // parameter. The second round flips it back.
        const bool before = flag (HUMANIZE_ON).getBoolValue();
        dynamic_cast<juce::Button&> (widget (clicked)).triggerClick();
        zelvtest::pumpMessages (10);
        EXPECT_NE (flag (HUMANIZE_ON).getBoolValue(), before) << clicked;
        EXPECT_EQ (dynamic_cast<juce::Button&> (widget ("humanizeLamp")).getToggleState(), ! before);
        EXPECT_EQ (dynamic_cast<juce::Button&> (widget ("humanizeSwitch")).getToggleState(), ! before);
    }
}

TEST_F (StudioPanelTest, TheTapButtonAndTheDelaysSettingsShowOnlyForTheCustomDelay)
{
    // Type 4 shows the tap button and the feedback switch. Within it, note value 1 shows the time
    // and 3 the tempo, never both. The last case returns to type 1 from a visible tempo, so hiding
    // is tested as well as showing.
    struct Case { int type, sync; bool tap, time, tempo, feedback; };

    // Whoever changes the delay (its list, a preset, the host): the page follows.
    for (const auto& c : { Case { 1, 1, false, false, false, false }, Case { 4, 1, true, true, false, true },
                           Case { 4, 3, true, false, true, true }, Case { 1, 3, false, false, false, false } })
    {
        SCOPED_TRACE ("type " + juce::String (c.type) + ", note value " + juce::String (c.sync));
        // Set on the parameters and not through the widgets, so the page can only learn of the
        // change by listening. The pump gives it the chance to do so.
        list (DELAY_LIST).setSelectedValue (c.type, false);
        list (DELAY_SYNC_LIST).setSelectedValue (c.sync, false);
        zelvtest::pumpMessages (10);

        // isVisible() reads the widget's own flag and does not ask whether its parents are on the
        // screen, which suits an editor that may have no window.
        EXPECT_EQ (widget ("tapButton").isVisible(), c.tap);
        EXPECT_EQ (widget ("delayTimeKnob").isVisible(), c.time);
        EXPECT_EQ (widget ("delayTimeTitle").isVisible(), c.time);
        EXPECT_EQ (widget ("delayTempoKnob").isVisible(), c.tempo);
        EXPECT_EQ (widget ("delayTempoTitle").isVisible(), c.tempo);
        EXPECT_EQ (widget ("delayFeedbackSwitch").isVisible(), c.feedback);
        EXPECT_EQ (widget ("delaySyncList").isVisible(), c.feedback);
    }
}

TEST_F (StudioPanelTest, TapsOnTheButtonSetTheDelaysTimeOrTempoFromTheMeanOfTheRenderedIntervals)
{
    struct Case
    {
        int sync;                              // 1: the time is set, else the tempo
        std::vector<double> intervals;         // seconds rendered between the taps
        double expected;
    };

    // The mean of 0.4 and 0.6 s is 0.5 s, or 60 / 0.5 = 120 beats a minute; a third of a second
    // gives 180. An interval of 0.1234583 s is stored as 0.123, to the millisecond. After 2.1 s
    // the second tap opens a new series, so the time keeps the 1.0 it was given beforehand.
    const Case cases[] {
        { 1, { 0.5 }, 0.5 },          { 3, { 0.5 }, 120 },         { 1, { 0.4, 0.6 }, 0.5 },
        { 5, { 0.4, 0.6 }, 120 },     { 2, { 1.0 / 3.0 }, 180 },   { 3, { 0.1 }, 360 },  // 600 beats a minute, at most 360
        { 1, { 0.1234583 }, 0.123 },  { 1, { 2.1 }, 1.0 },         // a pause of more than 2 s starts a new series
        // Taps with no audio rendered between them: no delay, or the fastest tempo.
        { 1, { 0.0 }, 0.0 },          { 4, { 0.0, 0.0 }, 360 },    { 3, { 0.0, 1.0 }, 120 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("note value " + juce::String (c.sync) + ", first interval " + juce::String (c.intervals[0]));
        list (DELAY_LIST).setSelectedValue (4, false);
        list (DELAY_SYNC_LIST).setSelectedValue (c.sync, false);
        // Known starting values, so that a result left over from the case before cannot pass for
        // this one.
        number (DELAY_TIME).setDoubleValue (1.0, false, false);
        number (DELAY_TEMPO).setDoubleValue (60, false, false);
        // Longer than the 2 s that end a series; otherwise the last tap of the previous case would
        // count as the first one here.
        renderSeconds (2.5);  // whatever series ran before has ended
        zelvtest::pumpMessages (5);

        // Opens the series and sets nothing by itself: n intervals take n + 1 taps.
        tap();
        for (auto seconds : c.intervals)
        {
            // For a zero interval nothing is rendered, so the engine's clock stands still and both
            // taps carry the same time.
            if (seconds > 0.0)
                renderSeconds (seconds);
            tap();
        }

        const auto& target = number (c.sync == 1 ? DELAY_TIME : DELAY_TEMPO);
        EXPECT_NEAR (target.getDoubleValue(), c.expected, 1.0e-9);
        // Two taps at the same time would mean 60 / 0 beats a minute. The tempo is checked in the
        // cases that set the time too, since it must not become infinite there either.
        EXPECT_TRUE (std::isfinite (number (DELAY_TEMPO).getDoubleValue()));
    }
}

TEST_F (StudioPanelTest, TheDuplicateButtonOpensThePresetChooserToTakeOverTheEffects)
{
    // First with the real frame, to see the chooser open; afterwards with a recording hub, to see
    // exactly what the button asks for.
    dynamic_cast<juce::Button&> (widget ("duplicateEffectsButton")).triggerClick();
    zelvtest::pumpMessages (10);
    EXPECT_TRUE (frame.getPresetChooser().isVisible());

    zelvtest::RecordingUiHub hub;
    world.context().uiHub = &hub;
    dynamic_cast<juce::Button&> (widget ("duplicateEffectsButton")).triggerClick();
    // The click arrives during this pump, so the recording hub has to stay in place until it is
    // over.
    zelvtest::pumpMessages (10);
    // The recording hub is a local and dies before the fixture does; the context must not keep
    // pointing at it.
    world.context().uiHub = &frame;

    // Stops the test here if no request came, as the lines below read the first entry.
    ASSERT_EQ (hub.requests.size(), 1u);
    EXPECT_EQ (hub.requests[0].kind, "chooser");
    EXPECT_EQ (hub.requests[0].mode, 2);
}
}
