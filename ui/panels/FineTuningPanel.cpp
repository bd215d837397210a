/*
 * Builds the tuning page from two constant tables of widget rows and paints line drawings of the
 * pipes behind them. The constructor creates the frames first, then the keyboard, then the
 * controls, and since later children lie in front, that order is also the stacking order. Values
 * pass between widgets and parameters without going through this class; the one click acted on
 * here opens the preset chooser through the hub. Positions are fixed pixels on a 1024 by 504 page,
 * so nothing is laid out again on a resize.
 */
#include "ui/panels/FineTuningPanel.h"

#include "engine/ZelvContext.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvUiHub.h"

namespace
{
using Row = ZelvWidgetRow;
using ZelvIds::CHANTER_ATTACK, ZelvIds::CHANTER_GAIN, ZelvIds::CHANTER_LIST, ZelvIds::CHANTER_RELEASE,
    ZelvIds::CHANTER_SAMPLE, ZelvIds::CHANTER_SIDE, ZelvIds::CHANTER_TUNING, ZelvIds::CHANTER_TUNING_CENT;

constexpr auto centred = juce::Justification::centred;
constexpr auto centredLeft = juce::Justification::centredLeft;

// The looks the page's rows share.
const Row::Look title { .fontHeight = 20, .justification = centred };
// Left-aligned variant of title for the names at the start of a row, such as the three drones at x
// 24. The looks must stand above the tables, whose rows use them as initialisers.
const Row::Look rowTitle { .fontHeight = 20, .justification = centredLeft };
const Row::Look display { .fontHeight = 20, .fontStyle = 3, .justification = centred };
// Marked as listened, so a click on a drone switch also reaches buttonClicked, which finds no
// match and does nothing. HarmonyPanel's look of the same name leaves the mark out.
const Row::Look speaker { .listened = true, .normalPicture = "speaker", .downPicture = "speaker_lit",
                              .downOverlay = 0x00008000, .overOverlay = 0xff808080 };

// The two frames, under the keyboard.
const ZelvWidgetRow frames[] {
    { "dronesGroup", "new group", Row::zelvGroup, "_chanter", "", { 8, 283, 1002, 203 } },
    { "chanterGroup", "new group", Row::zelvGroup, "_chanter", "", { 8, 4, 1002, 279 } },
};

// Every control, over the keyboard, in creation order.
const ZelvWidgetRow controls[] {
    { "sideTitle", "zelvLabel_Title", Row::label, "_chanter_side", CHANTER_SIDE, { 530, 18, 200, 24 }, title },
    { "tuningValue", "zelvLabel7_lcd", Row::valueLabel, "_chanter_tuning", CHANTER_TUNING, { 396, 235, 104, 28 }, display },
    { "sampleTitle", "zelvLabel8_Title", Row::label, "_sample", "", { 742, 198, 127, 28 }, title },
    { "sampleBox", "new zelv combo box", Row::comboBox, "", CHANTER_SAMPLE, { 760, 234, 97, 32 } },
    { "chanterListTitle", "zelvLabel4_Title", Row::label, "_chanter_list", CHANTER_LIST, { 128, 18, 128, 24 }, title },
    { "chanterListBox", "new zelv combo box", Row::comboBox, "", CHANTER_LIST, { 56, 47, 258, 32 } },
    { "gainKnob", "zelvSlider2_B", Row::rotarySlider, "", CHANTER_GAIN, { 211, 230, 42, 42 } },
    { "tuningKnob", "zelvSlider3_R", Row::rotarySlider, "", CHANTER_TUNING, { 342, 230, 42, 42 } },
    { "sideKnob", "zelvSlider_G", Row::rotarySlider, "", CHANTER_SIDE, { 608, 47, 42, 42 } },

    // Drone 1, with the column titles every drone shares.
    { "drone1Sample", "new zelv combo box", Row::comboBox, "", "DRONE_SAMPLE_1", { 760, 318, 234, 32 } },
    { "gainTitle", "zelvLabel6_Title", Row::label, "_gain", "", { 200, 199, 64, 24 }, title },
    { "drone1TuningValue", "zelvLabel9_lcd", Row::valueLabel, "_drone_tuning", "DRONE_TUNING_1", { 396, 320, 104, 28 }, display },
    { "tuningTitle", "zelvLabel10_Title", Row::label, "_tuning", "", { 349, 199, 148, 24 }, title },
    { "panTitle", "zelvLabel11_Title", Row::label, "_pan", "", { 277, 199, 56, 24 }, title },
    { "drone1NoteValue", "zelvLabel13_lcd", Row::valueLabel, "_drone_note", "DRONE_TUNING_CENT_1", { 608, 321, 131, 28 }, display },
    { "drone1GainKnob", "zelvSlider4_B", Row::rotarySlider, "", "DRONE_GAIN_1", { 211, 311, 42, 42 } },
    { "drone1PanKnob", "zelvSlider6_G", Row::rotarySlider, "", "DRONE_PAN_1", { 277, 311, 42, 42 } },
    { "drone1TuningKnob", "zelvSlider7_R", Row::rotarySlider, "", "DRONE_TUNING_1", { 342, 311, 42, 42 } },
    { "drone1Octave", "new Zelv slider", Row::stepperSlider, "", "DRONE_DETUNE_1", { 523, 315, 78, 38 } },

    { "drone2Sample", "new zelv combo box", Row::comboBox, "", "DRONE_SAMPLE_2", { 760, 380, 234, 32 } },
    { "drone2TuningValue", "zelvLabel12_lcd", Row::valueLabel, "_drone_tuning", "DRONE_TUNING_2", { 396, 383, 104, 28 }, display },
    { "drone2NoteValue", "zelvLabel16_lcd", Row::valueLabel, "_drone_note", "DRONE_TUNING_CENT_2", { 608, 383, 131, 28 }, display },
    { "drone2GainKnob", "zelvSlider8_B", Row::rotarySlider, "", "DRONE_GAIN_2", { 211, 372, 42, 42 } },
    { "drone2PanKnob", "zelvSlider9_G", Row::rotarySlider, "", "DRONE_PAN_2", { 277, 372, 42, 42 } },
    { "drone2TuningKnob", "zelvSlider10_R", Row::rotarySlider, "", "DRONE_TUNING_2", { 342, 372, 42, 42 } },
    { "drone2Octave", "new Zelv slider", Row::stepperSlider, "", "DRONE_DETUNE_2", { 523, 379, 78, 38 } },

    { "drone3Sample", "new zelv combo box", Row::comboBox, "", "DRONE_SAMPLE_3", { 760, 438, 234, 32 } },
    { "drone3TuningValue", "zelvLabel18_lcd", Row::valueLabel, "_drone_tuning", "DRONE_TUNING_3", { 396, 440, 104, 28 }, display },
    { "drone3NoteValue", "zelvLabel21_lcd", Row::valueLabel, "_drone_note", "DRONE_TUNING_CENT_3", { 608, 440, 131, 28 }, display },
    { "drone3GainKnob", "zelvSlider12_B", Row::rotarySlider, "", "DRONE_GAIN_3", { 211, 433, 42, 42 } },
    { "drone3PanKnob", "zelvSlider13_G", Row::rotarySlider, "", "DRONE_PAN_3", { 277, 433, 42, 42 } },
    { "drone3TuningKnob", "zelvSlider14_R", Row::rotarySlider, "", "DRONE_TUNING_3", { 342, 433, 42, 42 } },
    { "drone3Octave", "new Zelv slider", Row::stepperSlider, "", "DRONE_DETUNE_3", { 523, 434, 78, 38 } },

    { "toneTitle", "zelvLabel3_Title", Row::label, "_tone", "", { 522, 199, 213, 24 }, title },
    { "drone1Title", "zelvLabel14_Title", Row::label, "_drone_1", "", { 24, 308, 144, 50 }, rowTitle },
    { "drone2Title", "zelvLabel15_Title", Row::label, "_drone_2", "", { 24, 369, 144, 50 }, rowTitle },
    { "drone3Title", "zelvLabel17_Title", Row::label, "_drone_3", "", { 24, 430, 144, 50 }, rowTitle },
    { "duplicateTuningButton", "duplicateTuningButton", Row::textButton, "_duplicate_tuning", "", { 349, 48, 156, 39 },
      { .listened = true } },
    { "tuningDash", "zelvLabel11_Title", Row::label, "-", "", { 277, 238, 56, 24 }, title },
    { "chanterNoteTitle", "zelvLabel14_Title", Row::label, "_chanter_note", "", { 24, 227, 144, 42 }, rowTitle },
    { "drone1Switch", "new button", Row::imageButton, "", "DRONE_ON_DR_1", { 160, 302, 60, 60 }, speaker },
    { "drone2Switch", "new button", Row::imageButton, "", "DRONE_ON_DR_2", { 160, 366, 60, 60 }, speaker },
    { "drone3Switch", "new button", Row::imageButton, "", "DRONE_ON_DR_3", { 160, 426, 60, 60 }, speaker },
    { "centValue", "chanter_tuning_ct_lcd", Row::valueLabel, "-", CHANTER_TUNING_CENT, { 608, 236, 131, 28 }, display },
    { "temperedButton", "temperedButton", Row::textButton, "TEMPERED", ZelvIds::TEMPERED, { 349, 14, 156, 41 },
      { .colour = 0xff008000 } },
    { "centDash", "zelvLabel11_Title", Row::label, "-", "", { 532, 238, 56, 24 }, title },
    { "attackKnob", "attackSlider_R", Row::rotarySlider, "", CHANTER_ATTACK, { 773, 47, 42, 42 } },
    { "releaseKnob", "attackSlider_R", Row::rotarySlider, "", CHANTER_RELEASE, { 865, 47, 42, 42 } },
    { "attackTitle", "attackLabel_Title", Row::label, "_attack", CHANTER_ATTACK, { 745, 18, 96, 24 }, title },
    { "releaseTitle", "decayLabel_Title", Row::label, "_release", CHANTER_RELEASE, { 835, 18, 96, 24 }, title },
};

// The line drawings behind the keyboard and the drones' rows, fitted into their boxes.
struct Drawing
{
    // Name handed to ZelvArt::get at paint time; the entry holds no picture itself.
    const char* picture;
    juce::Rectangle<float> box;
};

// Boxes are in page pixels. The second and third drones share one picture in boxes of the same 440
// by 50 size, the third 3 pixels further right and 57 lower. The furthest right edge, 562 + 440 =
// 1002, stays inside the drones' frame, which ends at 8 + 1002 = 1010.
const Drawing drawings[] {
    { "drawing_chanter", { 18, 82, 968, 118 } },
    { "drawing_bass_drone", { 264, 307, 736, 52 } },
    { "drawing_tenor_drone", { 559, 370, 440, 50 } },
    { "drawing_tenor_drone", { 562, 427, 440, 50 } },
};
}

// The span points at a table with static storage, so it needs no panel and stays valid after one
// is destroyed.
std::span<const ZelvWidgetRow> FineTuningPanel::frameRows() { return frames; }
// Widgets are looked up by the first column, so it has to stay unique across both tables; the
// second may repeat, as "new zelv combo box" does.
std::span<const ZelvWidgetRow> FineTuningPanel::controlRows() { return controls; }

// Keeps a reference to the hub, which therefore has to outlive the page.
FineTuningPanel::FineTuningPanel (ZelvContext& context, ZelvUiHub& frame)
    : mainFrame (frame), widgets (context)
{
    // The page is passed twice: as the parent of the widgets and as the listener for their clicks.
    widgets.build (frames, *this, this);

    keyboard.setName ("keyboard");
    // Covers y 101 to 189. The chanter drawing behind it spans y 82 to 200, so a strip of 19
    // pixels remains above the keys and 11 below.
    keyboard.setBounds (32, 101, 958, 88);
    addAndMakeVisible (keyboard);
    // Nothing in this page hands the chosen note on to the knobs: the keyboard is bound to
    // CHANTER_NOTE and the knobs to their own parameters.
    keyboard.bindToParameters (context, ZelvIds::CHANTER_NOTE, {});

    widgets.build (controls, *this, this);

    // No layout follows from this, as resized() is empty: the rows and the setBounds call above
    // have already placed everything.
    setSize (width, height);
}

FineTuningPanel::~FineTuningPanel() = default;

// Compares by field rather than by pointer, so the button needs no member of its own.
void FineTuningPanel::buttonClicked (juce::Button* button)
{
    // The drone switches toggle their own parameters.
    if (widgets.fieldOf (button) == "duplicateTuningButton")
        mainFrame.showPresetChooser (1);
}

// JUCE paints a component before its children, so the drawings end up behind the frames, the
// keyboard and the controls.
void FineTuningPanel::paint (juce::Graphics& g)
{
    // No background of its own: the frame's shows through.
    g.setColour (juce::Colours::black);

    for (const auto& drawing : drawings)
        ZelvArt::get (drawing.picture).drawWithin (g, drawing.box);
}
