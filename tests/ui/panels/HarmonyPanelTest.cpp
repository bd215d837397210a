// The harmony page in the editor of an instance over the factory library: its table, the
// sub-views and tonality tabs, and the widgets following their parameters.
#include "ui/panels/HarmonyPanel.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZVMainFrame.h"

#include "EditorFixtures.h"
#include "MessagePump.h"
#include "PageChecks.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::Binding;
using zelvtest::Follows;
using namespace ZelvIds;

// Shown on every sub-view.
const char* const everywhere[] { "drone1Switch", "drone2NoteValue", "drone3Shift", "drone1Unit", "drone2Frame",
                                 "displayVoice1Button_tab", "displayVoice2Button_tab", "displayVibratoButton_tab",
                                 "midiChanterTonaButton_tab", "instrumentTonaButton_tab" };
// The order has to match the sub-view numbers, because the tests index this array with them: 0 is
// the first voice, 1 the second voice, 2 the vibrato.
const char* const pageTabs[] { "displayVoice1Button_tab", "displayVoice2Button_tab", "displayVibratoButton_tab" };

// The helpers read the page through the three members at the end of the class. Those are built in
// declaration order, world, then frame, then page, each from the one before, so their order must
// stay. A test clicks a tab by its field name and then calls expectShowing or expectTonality,
// which compare the tabs, the widgets and the keyboard with the state expected.
class HarmonyPanelTest : public ::testing::Test
{
protected:
    // The field must name a widget of the page, as the result of the lookup is dereferenced at
    // once.
    juce::Component& widget (const juce::String& field) const { return *page.getWidgets().find (field); }
    // A cast to a reference throws std::bad_cast when the widget is no button, so a wrong field
    // name stops the test at this point.
    juce::Button& button (const juce::String& field) const { return dynamic_cast<juce::Button&> (widget (field)); }

    void click (const juce::String& field) const
    {
        // triggerClick posts the click as a message, so the pump that follows is what lets the
        // page react before the caller checks it.
        button (field).triggerClick();
        zelvtest::pumpMessages (10);
    }

    // The sub-view of that number alone shows (but for widgets whose parameters are hidden), its
    // tab alone is lit and the keyboard shows the second voice only on the second voice's.
    void expectShowing (int shown) const
    {
        // This helper runs several times in one test; the trace adds the sub-view's number to each
        // failure, which the line number alone would not tell.
        SCOPED_TRACE ("sub-view " + juce::String (shown).toStdString());

        // With shown = 1, for example, the tabs at 0 and 2 must be unlit and their fields hidden,
        // while the tab at 1 is lit and its fields visible.
        for (int p = HarmonyPanel::firstVoice; p <= HarmonyPanel::vibrato; ++p)
        {
            EXPECT_EQ (button (pageTabs[p]).getToggleState(), p == shown) << pageTabs[p];

            // Fields with a hidden parameter are skipped, since they stay invisible even on their
            // own sub-view and would fail the comparison there.
            for (auto* field : HarmonyPanel::fieldsOf (p))
                if (! hiddenByItsParameter (field))
                    EXPECT_EQ (widget (field).isVisible(), p == shown) << field;
        }

        for (auto* field : everywhere)
            EXPECT_TRUE (widget (field).isVisible()) << field;

        EXPECT_TRUE (page.getKeyboard().isVisible());
        EXPECT_EQ (page.getKeyboard().secondVoiceMode, shown == HarmonyPanel::secondVoice);
    }

    bool hiddenByItsParameter (const juce::String& field) const
    {
        // A field that has no row, or whose row names no parameter, falls through to false: its
        // visibility then depends on the sub-view alone.
        for (const auto& row : HarmonyPanel::rows())
            if (field == row.field && juce::String (row.parameterId).isNotEmpty())
                return world.presets().findParameter (row.parameterId)->isHidden();
        return false;
    }

    void expectTonality (bool midiChanter) const
    {
        // The two tabs must be opposites, so one flag gives the expected state of both, and the
        // keyboard has to agree with them.
        EXPECT_EQ (button ("midiChanterTonaButton_tab").getToggleState(), midiChanter);
        EXPECT_EQ (button ("instrumentTonaButton_tab").getToggleState(), ! midiChanter);
        EXPECT_EQ (page.getKeyboard().midiChanterTonality, midiChanter);
    }

    zelvtest::EditorWorld world;
    ZVMainFrame& frame = world.openEditor().getMainFrame();
    HarmonyPanel& page = *dynamic_cast<HarmonyPanel*> (frame.getPage (ZVMainFrame::harmony));
};

TEST_F (HarmonyPanelTest, ItsTableIsSoundAndTheKeyboardLiesUnderEverythingAcrossThePage)
{
    EXPECT_EQ (zelvtest::problemsOfWidgetTable (HarmonyPanel::rows(), world.context(), { HarmonyPanel::width, HarmonyPanel::height })
                   .joinIntoString ("\n"), "");
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 114, 1024, 494));

    auto& keyboard = page.getKeyboard();
    EXPECT_EQ (keyboard.getName(), "keyboardComponent");
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (8, 36, 1008, 464));
    // Index 0 is the back of the child order, so every other child of the page is painted over the
    // keyboard.
    EXPECT_EQ (page.getIndexOfChildComponent (&keyboard), 0);
    EXPECT_GT (keyboard.getNumKeys(), 0);

    // The sub-views share the frame, however often the page is laid out.
    page.resized();
    // The second layout brings out bounds that are worked out from the previous ones: such widgets
    // would drift from the fixed places expected below.
    page.resized();
    EXPECT_EQ (widget ("secondVoiceScaleCombo").getBounds(), juce::Rectangle<int> (712, 448, 294, 28));
    EXPECT_EQ (widget ("groupPitchbend_st2").getBounds(), juce::Rectangle<int> (700, 369, 153, 73));

    // The first voice's frame steps down to the left along its lower row.
    const auto& outline = page.getFrameOutline();
    // The four points trace the step. At y = 480 the frame already covers x = 530, yet at y = 360
    // the point x = 600, further right, is outside, so the upper row starts further right than the
    // lower one. At y = 350 it has begun by x = 705, and x = 1020 lies beyond the right edge.
    EXPECT_TRUE (outline.contains (530.0f, 480.0f));
    EXPECT_TRUE (outline.contains (705.0f, 350.0f));
    EXPECT_FALSE (outline.contains (600.0f, 360.0f));
    EXPECT_FALSE (outline.contains (1020.0f, 400.0f));
}

TEST_F (HarmonyPanelTest, TheTabsShowOneSubViewAtATimeAndTheTonalityTabsToggleEachOther)
{
    // As the page opens.
    expectShowing (HarmonyPanel::firstVoice);
    expectTonality (false);

    // The sequence goes forward, repeats 2, returns to 0 and leaves again, so both a repeated
    // click and a way back are covered.
    for (int shown : { 1, 2, 2, 0, 1 })  // the tab already lit gives the same result
    {
        click (pageTabs[shown]);
        expectShowing (shown);
    }

    // Each tab is clicked twice running: a tab that merely flipped its state would go out on the
    // second click.
    for (bool midiChanter : { true, true, false, false, true })
    {
        click (midiChanter ? "midiChanterTonaButton_tab" : "instrumentTonaButton_tab");
        expectTonality (midiChanter);
    }

    // No sub-view of that number: all three put away.
    page.showPage (7);
    // The first field of each list stands for its sub-view here; the tabs are checked one by one.
    for (int p = HarmonyPanel::firstVoice; p <= HarmonyPanel::vibrato; ++p)
    {
        EXPECT_FALSE (button (pageTabs[p]).getToggleState());
        EXPECT_FALSE (widget (HarmonyPanel::fieldsOf (p)[0]).isVisible());
    }
}

TEST_F (HarmonyPanelTest, ScaleModesShowOnTheFirstVoiceOnlyWhileTheirParametersAreShown)
{
    // Without a MIDI chanter the mapper hides the scale modes: their widgets stay hidden on their
    // own sub-view.
    ASSERT_TRUE (world.presets().findParameter (MIDI_CHANTER_ALTERATION)->isHidden());
    for (auto* field : { "alterationButton", "alterationLed", "scaleComboBox" })
        EXPECT_FALSE (widget (field).isVisible()) << field;

    // The page is still on the first voice as it opened, so once the three switches are on and the
    // messages have run, nothing but the parameters can have brought the widgets out.
    for (auto* id : { MIDI_CHANTER_ON, MIDI_CHANTER_MODE_MGT_ON, MIDI_CHANTER_ALTERATION })
        world.presets().getBoolParameter (id)->setBoolValue (true, false, false);
    zelvtest::pumpMessages (20);
    for (auto* field : { "alterationButton", "alterationLed", "scaleComboBox" })
        EXPECT_TRUE (widget (field).isVisible()) << field;

    // The parameters stay shown from here on, so it is the change of sub-view that hides the
    // widgets. Together with the steps above this proves that both conditions are needed.
    click ("displayVoice2Button_tab");
    for (auto* field : { "alterationButton", "alterationLed", "scaleComboBox" })
        EXPECT_FALSE (widget (field).isVisible()) << field;
}

TEST_F (HarmonyPanelTest, EveryKindOfWidgetFollowsItsParameter)
{
    // Some parameters appear under several widgets, such as CHANTER_SECOND_ACTIVE under a button
    // and its lamp, and LA3_FREQUENCY under a slider and a value label. Each widget has its own
    // row, because one could follow while the other stays behind.
    const Binding bindings[] {
        { "drone1Switch", "DRONE_ON_DR_1" },          { "drone3Switch", "DRONE_ON_DR_3" },
        { "drone2NoteValue", "DRONE_NOTE_2", Follows::valueText },
        { "drone1TuningValue", "DRONE_TUNING_1", Follows::valueText },
        { "drone2Shift", "DRONE_DETUNE_2" },           { "drone3GainKnob", "DRONE_GAIN_3" },
        { "drone1TuningKnob", "DRONE_TUNING_1" },      { "fineTuningSlider_R", LA3_FREQUENCY },
        { "aValueLabel_lcd", LA3_FREQUENCY, Follows::valueText },
        { "keyFreqLabel_lcd", FOND_TUNING, Follows::valueText },
        { "toneSlider", TONE },                        { "secondVoiceScaleCombo", CHANTER_SECOND_HARMONY },
        { "secondVoicePresenceSlider_B", CHANTER_SECOND_PRESENCE },
        { "secondVoiceButton", CHANTER_SECOND_ACTIVE }, { "secondVoiceLed", CHANTER_SECOND_ACTIVE },
        { "vibratoAcceptButton", MIDI_CHANTER_PITCHBEND }, { "vibratoLed", MIDI_CHANTER_PITCHBEND },
        { "vibratoEmphasizerSlider_B", PITCHBEND_EMPHASIZER },
        // Captions show their parameters' labels, not the keys they were made with.
        { "emphasizerTitle", PITCHBEND_EMPHASIZER, Follows::caption },
        { "secondVoiceScaleLabel_rot_Title", CHANTER_SECOND_HARMONY, Follows::caption },
    };

    for (const auto& binding : bindings)
        EXPECT_EQ (zelvtest::bindingProblem (page.getWidgets(), world.context(), binding), "");

    // The caption is also compared with the translated text itself, which does not go through the
    // parameter's label as the rows above do.
    EXPECT_EQ (dynamic_cast<juce::Label&> (widget ("emphasizerTitle")).getText(),
               world.context().getTranslation()->translate ("_pitchbend_emphasizer"));
}
}
