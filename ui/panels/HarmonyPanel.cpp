/*
 * Builds the harmony page: a chanter keyboard at the back, one table of widgets over it, and three
 * sub-views that take turns in the same frame at the lower right. A tab click goes through
 * buttonClicked to showPage or selectTonality, which set tab states, widget visibility and the
 * keyboard's display. No member records the current sub-view; paint works it out from which
 * widgets are visible and picks the frame's shape to match. The drawings are composed once into an
 * image, at the end of construction.
 */
#include "ui/panels/HarmonyPanel.h"

#include "engine/ZelvContext.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvArt.h"

namespace
{
using Row = ZelvWidgetRow;
using namespace ZelvIds;

constexpr juce::uint32 tabOn = 0xff3f7e00;

// Makes a look for captions, whose size and alignment vary from row to row: label (16) is centred,
// while the emphasizer's caption passes centredRight. Row::label in the same rows is something
// else, the kind of widget.
Row::Look label (float height, juce::Justification justification = juce::Justification::centred)
{
    return { .fontHeight = height, .justification = justification };
}

const Row::Look display { .fontHeight = 18, .fontStyle = 3, .justification = juce::Justification::centred };
const Row::Look droneDisplay { .fontHeight = 20, .fontStyle = 3, .justification = juce::Justification::centred };
const Row::Look unit { .fontHeight = 12, .justification = juce::Justification::centredRight };
// Tabs have no parameter in their rows, so they need the listener: their clicks are what
// buttonClicked acts on.
const Row::Look tab { .colour = tabOn, .listened = true };
// Not listened to, because each toggle's row names the parameter it switches.
const Row::Look toggle { .colour = tabOn };
const Row::Look speaker { .normalPicture = "speaker", .downPicture = "speaker_lit", .downOverlay = 0x00808080,
                          .overOverlay = 0xff808080 };
// Each lamp names the same parameter as a toggle, as secondVoiceLed and secondVoiceButton both
// name CHANTER_SECOND_ACTIVE, so the two follow one value without code here to link them.
const Row::Look lamp { .normalPicture = "lamp", .downPicture = "lamp_lit", .downOverlay = 0x00808080 };

// Every widget but the keyboard, in creation order (back to front, over the keyboard). The second
// voice's and the vibrato's widgets share the frame with the first voice's.
const ZelvWidgetRow widgetRows[] {
    { "groupPitchbend_st2", "groupPitchbend_st2", Row::zelvGroup, "group", "", { 700, 369, 153, 73 } },
    { "drone3Frame", "new group", Row::zelvGroup, "group", "", { 23, 14, 122, 168 } },
    { "drone3Switch", "new button", Row::imageButton, "", "DRONE_ON_DR_3", { 24, 14, 60, 60 }, speaker },
    { "groupHarmony3_st2", "groupHarmony3_st2", Row::zelvGroup, "group", "", { 884, 370, 132, 72 } },
    { "groupHarmony2_st2", "groupHarmony2_st2", Row::zelvGroup, "group", "", { 700, 435, 316, 55 } },
    { "groupHarmony_st2", "groupHarmony_st2", Row::zelvGroup, "group", "", { 700, 370, 192, 72 } },
    { "groupChanter_st2", "groupChanter_st2", Row::zelvGroup, "group", "", { 700, 435, 316, 55 } },
    { "groupVibrato_st2", "groupVibrato_st2", Row::zelvGroup, "group", "", { 848, 370, 168, 72 } },
    { "group1_st2", "group1_st2", Row::zelvGroup, "group", "", { 523, 435, 493, 55 } },
    { "alterationLed", "alterationLed", Row::imageButton, "", MIDI_CHANTER_ALTERATION, { 531, 442, 41, 41 }, lamp },
    { "drone1Frame", "new group", Row::zelvGroup, "group", "", { 292, 14, 122, 168 } },
    { "drone2Frame", "new group", Row::zelvGroup, "group", "", { 157, 14, 122, 168 } },
    { "group3_st2", "group3_st2", Row::zelvGroup, "group", "", { 752, 370, 264, 72 } },
    { "group2_st2", "group2_st2", Row::zelvGroup, "group", "", { 523, 370, 236, 72 } },
    { "toneLabel_rot_Title", "toneLabel_rot_Title", Row::label, "_tone_title", "", { 762, 384, 17, 43 }, label (16) },
    { "fineTuningSlider_R", "fineTuningSlider_R", Row::rotarySlider, "", LA3_FREQUENCY, { 556, 386, 42, 42 } },
    { "toneSlider", "toneSlider", Row::stepperSlider, "", TONE, { 784, 388, 75, 36 } },
    { "tuningLabel_rot_Title", "tuningLabel_rot_Title", Row::label, "_tuning_title", "", { 535, 384, 17, 43 }, label (16) },
    { "aValueLabel_lcd", "aValueLabel_lcd", Row::valueLabel, "_la3_frequency", LA3_FREQUENCY, { 661, 392, 85, 28 }, display },
    { "keyLabel_lcd", "keyLabel_lcd", Row::valueLabel, "_fondamental", FONDAMENTAL, { 864, 392, 48, 28 }, display },
    { "keyFreqLabel_lcd", "keyFreqLabel_lcd", Row::valueLabel, "_fond_tuning", FOND_TUNING, { 918, 392, 85, 28 }, display },
    { "aLabel_lcd", "aLabel_lcd", Row::label, "_la", "", { 608, 392, 48, 28 }, label (18) },
    { "scaleComboBox", "scaleComboBox", Row::comboBox, "", MIDI_CHANTER_MODE, { 724, 448, 280, 28 } },

    { "drone1Switch", "new button", Row::imageButton, "", "DRONE_ON_DR_1", { 294, 16, 60, 60 }, speaker },
    { "drone1TuningValue", "zelvLabel9_lcd", Row::valueLabel, "_drone_tuning", "DRONE_TUNING_1", { 307, 100, 90, 28 }, droneDisplay },
    { "drone1NoteValue", "zelvLabel13_lcd", Row::valueLabel, "_drone_note", "DRONE_NOTE_1", { 345, 30, 52, 28 }, droneDisplay },
    { "drone1GainKnob", "zelvSlider4_B", Row::rotarySlider, "", "DRONE_GAIN_1", { 306, 131, 42, 42 } },
    { "drone1TuningKnob", "zelvSlider7_R", Row::rotarySlider, "", "DRONE_TUNING_1", { 360, 130, 42, 42 } },
    { "drone2Switch", "new button", Row::imageButton, "", "DRONE_ON_DR_2", { 158, 14, 60, 60 }, speaker },
    { "drone2TuningValue", "zelvLabel12_lcd", Row::valueLabel, "_drone_tuning", "DRONE_TUNING_2", { 173, 100, 90, 28 }, droneDisplay },
    { "drone2NoteValue", "zelvLabel16_lcd", Row::valueLabel, "_drone_note", "DRONE_NOTE_2", { 211, 30, 52, 28 }, droneDisplay },
    { "drone2GainKnob", "zelvSlider8_B", Row::rotarySlider, "", "DRONE_GAIN_2", { 171, 131, 42, 42 } },
    { "drone2TuningKnob", "zelvSlider10_R", Row::rotarySlider, "", "DRONE_TUNING_2", { 224, 131, 42, 42 } },
    { "drone3TuningValue", "zelvLabel18_lcd", Row::valueLabel, "_drone_tuning", "DRONE_TUNING_3", { 38, 100, 90, 28 }, droneDisplay },
    { "drone3NoteValue", "zelvLabel21_lcd", Row::valueLabel, "_drone_note", "DRONE_NOTE_3", { 76, 30, 52, 28 }, droneDisplay },
    { "drone3GainKnob", "zelvSlider12_B", Row::rotarySlider, "", "DRONE_GAIN_3", { 37, 131, 42, 42 } },
    { "drone3TuningKnob", "zelvSlider14_R", Row::rotarySlider, "", "DRONE_TUNING_3", { 90, 131, 42, 42 } },

    { "secondVoiceScaleCombo", "secondVoiceScaleCombo", Row::comboBox, "", CHANTER_SECOND_HARMONY, { 712, 448, 294, 28 } },
    { "secondVoicePresenceSlider_B", "secondVoicePresenceSlider_B", Row::rotarySlider, "", CHANTER_SECOND_PRESENCE,
      { 946, 386, 42, 42 } },
    { "secondVoiceLed", "secondVoiceLed", Row::imageButton, "", CHANTER_SECOND_ACTIVE, { 744, 386, 41, 41 }, lamp },
    { "displayVoice1Button_tab", "displayVoice1Button_tab", Row::textButton, "_first_voice", "", { 704, 346, 100, 24 }, tab },
    { "displayVoice2Button_tab", "displayVoice2Button_tab", Row::textButton, "_second_voice_frame", "", { 807, 346, 100, 24 }, tab },
    { "secondVoiceScaleLabel_rot_Title", "secondVoiceScaleLabel_rot_Title", Row::label, "_chanter_second_harmony",
      CHANTER_SECOND_HARMONY, { 708, 381, 24, 50 }, label (16) },
    { "midiChanterTonaButton_tab", "midiChanterTonaButton_tab", Row::textButton, "_chanter_tona", "", { 875, 9, 140, 24 }, tab },
    { "instrumentTonaButton_tab", "instrumentTonaButton_tab", Row::textButton, "_instrument_tona", "", { 744, 9, 126, 24 }, tab },
    { "vibratoEmphasizerSlider_B", "vibratoEmphasizerSlider_B", Row::rotarySlider, "", PITCHBEND_EMPHASIZER, { 954, 387, 42, 42 } },
    { "displayVibratoButton_tab", "displayVibratoButton_tab", Row::textButton, "_vibrato_fing", "", { 910, 346, 100, 24 }, tab },
    { "alterationButton", "new button", Row::textButton, "_midi_chanter_alteration", MIDI_CHANTER_ALTERATION,
      { 567, 446, 150, 33 }, toggle },
    { "vibratoAcceptButton", "vibratoAcceptButton", Row::textButton, "_midi_chanter_pitchbend", MIDI_CHANTER_PITCHBEND,
      { 767, 389, 74, 38 }, toggle },
    { "secondVoiceButton", "secondVoiceButton", Row::textButton, "_chanter_second_active", CHANTER_SECOND_ACTIVE,
      { 787, 388, 91, 38 }, toggle },
    { "vibrato_rot_Title", "vibrato_rot_Title", Row::label, "VIBRATO", "", { 858, 381, 20, 52 }, label (16) },
    { "vibratoLed", "vibratoLed", Row::imageButton, "", MIDI_CHANTER_PITCHBEND, { 728, 388, 41, 41 }, lamp },
    { "secondVoiceVoiceLabel_rot_Title", "secondVoiceVoiceLabel_rot_Title", Row::label, "_volume", "", { 892, 381, 24, 50 }, label (16) },
    { "pitchbend_rot_Title", "pitchbend_rot_Title", Row::label, "PITCHBEND", "", { 708, 381, 20, 52 }, label (16) },
    { "secondVoiceScaleLabel2_rot_Title", "secondVoiceScaleLabel2_rot_Title", Row::label, "_chanter_second_harmony",
      CHANTER_SECOND_HARMONY, { 908, 381, 24, 50 }, label (16) },
    { "drone3Shift", "new Zelv slider", Row::stepperSlider, "", "DRONE_DETUNE_3", { 36, 58, 94, 40 } },
    { "drone1Shift", "new Zelv slider", Row::stepperSlider, "", "DRONE_DETUNE_1", { 304, 58, 94, 40 } },
    { "drone2Shift", "new Zelv slider", Row::stepperSlider, "", "DRONE_DETUNE_2", { 170, 58, 94, 40 } },
    { "drone3Unit", "chanterTitle", Row::label, "Hz", "", { 117, 156, 24, 24 }, unit },
    { "drone2Unit", "chanterTitle", Row::label, "Hz", "", { 251, 156, 24, 24 }, unit },
    { "drone1Unit", "chanterTitle", Row::label, "Hz", "", { 386, 156, 24, 24 }, unit },
    { "emphasizerTitle", "emphasizerTitle", Row::label, "_emphasizer_title", PITCHBEND_EMPHASIZER, { 880, 396, 70, 24 },
      label (16, juce::Justification::centredRight) },
};

// Each entry of these three lists must be the first column of a row in widgetRows, since showPage
// uses the result of find directly. No field may stand in two lists: showPage takes them in order,
// so one listed for both the second voice and the vibrato would be shown and then hidden again
// when page is 1.
const char* const firstVoiceFields[] { "toneLabel_rot_Title", "fineTuningSlider_R", "toneSlider", "tuningLabel_rot_Title",
                                       "aValueLabel_lcd", "keyLabel_lcd", "keyFreqLabel_lcd", "aLabel_lcd",
                                       "scaleComboBox", "alterationButton", "alterationLed", "group1_st2",
                                       "group2_st2", "group3_st2" };
// groupHarmony_st2 has a second role: showsFirstVoice reads its visibility to tell whether this
// sub-view is up.
const char* const secondVoiceFields[] { "secondVoiceButton", "secondVoiceLed", "secondVoicePresenceSlider_B",
                                        "secondVoiceVoiceLabel_rot_Title", "secondVoiceScaleLabel2_rot_Title",
                                        "secondVoiceScaleLabel_rot_Title", "groupHarmony_st2", "groupHarmony2_st2",
                                        "groupHarmony3_st2", "secondVoiceScaleCombo" };
// groupChanter_st2 is the matching marker for the vibrato, despite its name.
const char* const vibratoFields[] { "vibratoAcceptButton", "vibratoEmphasizerSlider_B", "vibrato_rot_Title",
                                    "pitchbend_rot_Title", "vibratoLed", "groupVibrato_st2", "groupPitchbend_st2",
                                    "emphasizerTitle", "groupChanter_st2" };

// Indexed by the Page values, so the order has to follow the enum.
const char* const pageTabs[] { "displayVoice1Button_tab", "displayVoice2Button_tab", "displayVibratoButton_tab" };

// The framed area as the first voice uses it: the frame of the sub-views with a step down to the
// left along the first voice's wider lower row, every corner rounded by 4.
juce::Path makeFrameOutline()
{
    // JUCE measures arc angles clockwise from the top, so 0 is up, one quarter right, two down and
    // three left. Each arc starts exactly where the line before it ends.
    constexpr float r = 4.0f, quarter = juce::MathConstants<float>::halfPi;
    juce::Path p;
    p.startNewSubPath (704, 342);
    p.lineTo (1010, 342);
    // Centre (1010, 346) and radius 4 lead from (1010, 342) round to (1014, 346), where the next
    // line sets off downwards.
    p.addCentredArc (1010, 346, r, r, 0, 0, quarter);
    p.lineTo (1014, 484);
    p.addCentredArc (1010, 484, r, r, 0, quarter, 2 * quarter);
    p.lineTo (528, 488);
    p.addCentredArc (528, 484, r, r, 0, 2 * quarter, 3 * quarter);
    p.lineTo (524, 374);
    p.addCentredArc (528, 374, r, r, 0, 3 * quarter, 4 * quarter);
    p.lineTo (696, 370);
    // The angles fall from two quarters to one, so this arc runs anticlockwise, from (696, 370) to
    // (700, 366). With rising angles it would not meet the lines on either side.
    p.addCentredArc (696, 366, r, r, 0, 2 * quarter, quarter);  // the step turns the other way
    p.lineTo (700, 346);
    p.addCentredArc (704, 346, r, r, 0, 3 * quarter, 4 * quarter);
    p.closeSubPath();
    return p;
}

// Shares its right and bottom edges with the first voice's outline: 700 + 314 = 1014 and 342 + 146
// = 488. Moving one means moving the other.
const juce::Rectangle<float> subViewFrame { 700, 342, 314, 146 };
}

std::span<const ZelvWidgetRow> HarmonyPanel::rows() { return widgetRows; }

std::span<const char* const> HarmonyPanel::fieldsOf (int page)
{
    switch (page)
    {
        case firstVoice:  return firstVoiceFields;
        case secondVoice: return secondVoiceFields;
        case vibrato:     return vibratoFields;
        // A number of no sub-view gives an empty span, so a loop over the result does nothing.
        default:          return {};
    }
}

// The image starts out transparent. It is 563 high against a page of 494, but the lowest drawing
// box ends at y 74 + 388 = 462, so the extra rows stay empty.
HarmonyPanel::HarmonyPanel (ZelvContext& context)
    : frameOutline (makeFrameOutline()),
      background (juce::Image::ARGB, width, 563, true),
      widgets (context)
{
    keyboard.setName ("keyboardComponent");
    // Added before the table is built, so that the widgets lie over it. It reaches y 500, 6 rows
    // past the page's lower edge.
    keyboard.setBounds (8, 36, 1008, 464);
    addAndMakeVisible (keyboard);

    widgets.build (widgetRows, *this, this);
    keyboard.bindToParameters (context, MIDI_CHANTER_IN_NOTE, MIDI_CHANTER_OUT_NOTE, CHANTER_SECOND_NOTE);

    // Triggers resized(), which places widgets by field, so the table has to be built by now.
    setSize (width, height);
    // This call and the next fetch widgets by field, so they too depend on build having run.
    showPage (firstVoice);
    selectTonality (false);
    composeBackground();
}

HarmonyPanel::~HarmonyPanel() = default;

// Goes through all three sub-views instead of remembering the last one, so the outcome depends on
// page alone and a repeated call changes nothing.
void HarmonyPanel::showPage (int page)
{
    keyboard.setSecondVoicePage (page == secondVoice);

    for (int p = firstVoice; p <= vibrato; ++p)
    {
        // Without dontSendNotification the change of state could come back through buttonClicked
        // and call showPage again.
        widgets.get<juce::Button> (pageTabs[p]).setToggleState (p == page, juce::dontSendNotification);

        for (auto* field : fieldsOf (p))
            widgets.find (field)->setVisible (p == page);
    }

    // The frame changes shape between the first voice and the other two, and it is painted by the
    // page itself, not by a child.
    repaint();
}

void HarmonyPanel::selectTonality (bool midiChanter)
{
    // The two tabs get opposite states, again without a notification, so one of them is lit at a
    // time.
    widgets.get<juce::Button> ("midiChanterTonaButton_tab").setToggleState (midiChanter, juce::dontSendNotification);
    widgets.get<juce::Button> ("instrumentTonaButton_tab").setToggleState (! midiChanter, juce::dontSendNotification);
    keyboard.setChanterTonality (midiChanter);
}

// Only the tabs are listened to. The sub-view tabs are matched through pageTabs, the tonality pair
// by name, and a click on any other field would do nothing.
void HarmonyPanel::buttonClicked (juce::Button* button)
{
    // The switches, lamps and toggles set their parameters themselves.
    const auto field = widgets.fieldOf (button);

    for (int p = firstVoice; p <= vibrato; ++p)
        if (field == pageTabs[p])
            showPage (p);

    if (field == "midiChanterTonaButton_tab")
        selectTonality (true);
    else if (field == "instrumentTonaButton_tab")
        selectTonality (false);
}

// Runs first from the constructor's setSize. The first voice's and the drones' widgets are not
// touched and stay where build put them.
void HarmonyPanel::resized()
{
    widgets.placeAsBuilt (secondVoiceFields);
    widgets.placeAsBuilt (vibratoFields);
}

// Works by exclusion: if neither marker group is visible, the answer is yes. After showPage (7),
// which hides all three sub-views, the first voice's frame is therefore still drawn. isVisible
// reads the widget's own flag, so the answer holds even while the page is hidden.
bool HarmonyPanel::showsFirstVoice() const
{
    return ! widgets.find ("groupHarmony_st2")->isVisible() && ! widgets.find ("groupChanter_st2")->isVisible();
}

// Draws into the image, so paint only has to copy the result. Later calls lie over earlier ones,
// which puts the last two drone drawings over the chanter's and the light band.
void HarmonyPanel::composeBackground()
{
    juce::Graphics g (background);
    // Centres a drawing in its box and shrinks it if need be, but never enlarges a smaller one.
    const auto onlyReduced = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    g.setColour (juce::Colours::black);
    ZelvArt::get ("harmony_chanter").drawWithin (g, { 20, 74, 972, 388 });
    ZelvArt::get ("harmony_drone_a").drawWithin (g, { 176, 75, 344, 253 }, onlyReduced);

    // The light band behind the two tonality tabs.
    g.setColour (juce::Colour (0x2fffffff));
    // Surrounds the tabs, which lie at y 9 to 33. The right edge, 736 + 296 = 1032, is past the
    // image's 1024, so only the left corners show as rounded.
    g.fillRoundedRectangle ({ 736, 4, 296, 34 }, 4.0f);

    g.setColour (juce::Colours::black);
    ZelvArt::get ("harmony_drone_b").drawWithin (g, { 80, 19, 80, 237 }, onlyReduced);
    ZelvArt::get ("harmony_drone_c").drawWithin (g, { 88, 43, 248, 227 }, onlyReduced);
}

void HarmonyPanel::paint (juce::Graphics& g)
{
    // Both points have x 0, so the shade changes downwards only; below y 484 the last colour
    // carries on to the frame's edge at 488. An alpha of 0x80 lets about half of what lies behind
    // show through.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x80787878), 0, 342, juce::Colour (0x80545454), 0, 484, false));

    if (showsFirstVoice())
        g.fillPath (frameOutline);
    else
        g.fillRoundedRectangle (subViewFrame, 4.0f);

    // Comes after the shading, so that the lines of the pipes lie on top of it.
    if (background.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (background, 0, 0);
}
