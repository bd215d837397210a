/*
 * Builds the effects page from two static tables, one of widgets and one of background
 * decorations. The constructor turns the widget rows into child components, each tied to a
 * parameter where the row names one, then draws the decorations into an image that paint only
 * copies. Most changes to the page are therefore edits to data, but order in both tables decides
 * what covers what. The delay type is followed through delayList, whose change messages lead back
 * to the tap button's visibility. Clicks are told apart by the field name of the row, and two of
 * them act here: a tap goes to the source, a take-over of effects to the preset chooser.
 */
#include "ui/panels/StudioPanel.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvUiHub.h"

namespace
{
using Row = ZelvWidgetRow;
using namespace ZelvIds;

// Compared with the selected value of DELAY_LIST, so it must stay equal to the value which that
// parameter gives the custom delay.
constexpr int customDelay = 4;
// Handed to showPresetChooser as a plain number, so the compiler can't notice if the chooser's
// meaning of it changes.
constexpr int effectsTakeOver = 2;

// The looks the page's rows share. Captions are centred in the font size and style given.
Row::Look caption (float height, int style = 0)
{
    // Looks not named here keep the defaults of Row::Look. For example, caption (14) gives height
    // 14 and style 0, while caption (60, 5) gives height 60 and style 5.
    return { .fontHeight = height, .fontStyle = style, .justification = juce::Justification::centred };
}

// Lamp and lever rows of one effect are linked only by naming the same parameter id. Give both the
// same id when adding an effect, or the lamp will show the state of another one.
const Row::Look lamp { .listened = true, .normalPicture = "lamp_large", .downPicture = "lamp_large_lit" };
const Row::Look lever { .listened = true, .normalPicture = "switch", .downPicture = "switch_up" };
// The text buttons using this look name no parameter, so a click has an effect only through
// buttonClicked, and the page has to be listening.
const Row::Look listenedButton { .listened = true };

// Every widget in creation order (back to front). Bounds that resized applies again are marked.
const ZelvWidgetRow widgetRows[] {
    { "delayLamp", "new button", Row::imageButton, "", DELAY_ON, { 480, 114, 32, 32 }, lamp },
    { "delayTempoTitle", "zelvLabel44_fx", Row::label, "_delay_tempo", DELAY_TEMPO, { 503, 168, 79, 24 }, caption (15) },
    { "delayTimeKnob", "zelvSlider19_N", Row::rotarySlider, "", DELAY_TIME, { 519, 188, 40, 40 } },
    { "humanizeRateTitle", "zelvLabel34_fx", Row::label, "_humanize_rate", HUMANIZE_RATE, { 719, 168, 79, 24 }, caption (14) },
    { "humanizeToneTitle", "zelvLabel35_fx", Row::label, "_humanize_tone", HUMANIZE_TONE, { 817, 168, 58, 24 }, caption (14) },
    { "flangerLamp", "new button", Row::imageButton, "", FLANGER_ON, { 901, 354, 32, 32 }, lamp },  // resized
    { "delayTempoKnob", "zelvSlider25_N", Row::rotarySlider, "", DELAY_TEMPO, { 519, 188, 40, 40 } },
    { "chanterReverbLamp", "new button", Row::imageButton, "", REV_CHT_ON, { 326, 114, 32, 32 }, lamp },
    { "chanterEqLamp", "ledEqChanter", Row::imageButton, "", EQ_CHT_ON, { 175, 106, 32, 32 }, lamp },
    { "chanterBassTitle", "zelvLabel_fx", Row::label, "_bass", "", { 120, 109, 68, 24 }, caption (14) },
    { "chanterMidTitle", "zelvLabel2_fx", Row::label, "_medium", "", { 196, 109, 68, 24 }, caption (14) },
    { "chanterTrebleTitle", "zelvLabel3_fx", Row::label, "_treble", "", { 151, 176, 80, 24 }, caption (14) },  // resized
    { "droneReverbSwitch", "new button", Row::imageButton, "", REV_DRO_ON, { 322, 432, 40, 40 }, lever },
    { "chanterReverbWidthTitle", "zelvLabel8_fx", Row::label, "_rev_cht_width", REV_CHT_WIDTH, { 351, 168, 64, 24 }, caption (14) },
    { "chanterReverbSizeTitle", "zelvLabel9_fx", Row::label, "_rev_cht_size", REV_CHT_SIZE, { 279, 168, 48, 24 }, caption (14) },
    { "droneMidKnob", "zelvSlider2_N", Row::rotarySlider, "", EQ_DRO_MID, { 203, 307, 50, 50 } },
    { "droneBassKnob", "zelvSlider_N", Row::rotarySlider, "", EQ_DRO_BASS, { 129, 307, 50, 50 } },
    { "droneTrebleKnob", "zelvSlider3_N", Row::rotarySlider, "", EQ_DRO_TREB, { 166, 374, 50, 50 } },
    { "chanterBassKnob", "zelvSlider4_N", Row::rotarySlider, "", EQ_CHT_BASS, { 129, 67, 50, 50 } },
    { "chanterMidKnob", "zelvSlider5_N", Row::rotarySlider, "", EQ_CHT_MID, { 203, 67, 50, 50 } },
    { "chanterTrebleKnob", "zelvSlider6_N", Row::rotarySlider, "", EQ_CHT_TREB, { 166, 134, 50, 50 } },  // resized
    { "droneReverbKnob", "zelvSlider7_N", Row::rotarySlider, "", REV_DRO_QTY, { 317, 308, 50, 50 } },
    { "droneReverbWidthKnob", "zelvSlider8_N", Row::rotarySlider, "", REV_DRO_WIDTH, { 363, 429, 36, 36 } },
    { "droneReverbSizeKnob", "zelvSlider9_N", Row::rotarySlider, "", REV_DRO_SIZE, { 285, 429, 36, 36 } },
    { "chanterReverbKnob", "zelvSlider10_N", Row::rotarySlider, "", REV_CHT_QTY, { 317, 68, 50, 50 } },
    { "chanterReverbWidthKnob", "zelvSlider11_N", Row::rotarySlider, "", REV_CHT_WIDTH, { 365, 189, 36, 36 } },
    { "chanterReverbSizeKnob", "zelvSlider12_N", Row::rotarySlider, "", REV_CHT_SIZE, { 285, 189, 36, 36 } },
    { "spreadKnob", "zelvSlider16_N", Row::rotarySlider, "", SPREAD_VOLUME, { 758, 328, 50, 50 } },  // resized
    { "dronesTitle", "zelvLabel17_rot_deg", Row::label, "_drones", "", { 8, 256, 56, 224 }, caption (50, 1) },
    { "droneBassTitle", "zelvLabel18_fx", Row::label, "_bass", "", { 120, 349, 68, 24 }, caption (14) },
    { "droneMidTitle", "zelvLabel19_fx", Row::label, "_medium", "", { 196, 349, 68, 24 }, caption (14) },
    { "droneTrebleTitle", "zelvLabel20_fx", Row::label, "_treble", "", { 151, 416, 80, 24 }, caption (14) },
    { "delaySwitch", "new button", Row::imageButton, "", DELAY_ON, { 476, 192, 40, 40 }, lever },
    { "delayFeedbackTitle", "zelvLabel10_fx", Row::label, "_delay_feedback", DELAY_FEEDBACK, { 517, 96, 53, 24 }, caption (13) },
    { "delayMixKnob", "zelvSlider18_N", Row::rotarySlider, "", DELAY_MIX, { 472, 69, 50, 50 } },
    { "flangerFreqTitle", "zelvLabel23_fx", Row::label, "_flanger_freq", FLANGER_FREQ, { 846, 328, 48, 24 }, caption (15) },
    { "flangerDelayTitle", "new ZelvLabel", Row::label, "_flanger_delay", FLANGER_DELAY, { 842, 408, 79, 24 }, caption (14) },
    { "flangerDelayKnob", "zelvSlider20_N", Row::rotarySlider, "", FLANGER_DELAY, { 858, 429, 40, 40 } },
    { "flangerMixKnob", "zelvSlider21_N", Row::rotarySlider, "", FLANGER_MIX, { 892, 308, 50, 50 } },  // resized
    { "flangerFreqKnob", "zelvSlider22_N", Row::rotarySlider, "", FLANGER_FREQ, { 851, 348, 40, 40 } },
    { "flangerRegenTitle", "zelvLabel26_fx", Row::label, "_flanger_regen", FLANGER_REGEN, { 919, 408, 79, 24 }, caption (15) },
    { "flangerRegenKnob", "zelvSlider23_N", Row::rotarySlider, "", FLANGER_REGEN, { 937, 429, 40, 40 } },
    { "vibratoSwitch", "new button", Row::imageButton, "", VIBRATO_ON, { 631, 192, 40, 40 }, lever },
    { "vibratoFreqTitle", "zelvLabel28_fx", Row::label, "_vibrato_freq", VIBRATO_FREQ, { 578, 168, 58, 24 }, caption (14) },
    { "vibratoFreqKnob", "zelvSlider24_N", Row::rotarySlider, "", VIBRATO_FREQ, { 589, 189, 40, 40 } },
    { "vibratoDelayKnob", "zelvSlider26_N", Row::rotarySlider, "", VIBRATO_DELAY, { 624, 69, 50, 48 } },
    { "vibratoRegenTitle", "zelvLabel30_fx", Row::label, "_vibrato_regen", VIBRATO_REGEN, { 663, 168, 53, 24 }, caption (14) },
    { "vibratoRegenKnob", "zelvSlider27_N", Row::rotarySlider, "", VIBRATO_REGEN, { 670, 189, 40, 40 } },
    { "flangerSwitch", "switchFlanger", Row::imageButton, "", FLANGER_ON, { 897, 432, 40, 40 }, lever },
    { "gainKnob", "volumeSlider2_N", Row::rotarySlider, "", GAIN, { 638, 328, 50, 50 } },
    { "gainTitle", "volumeLabel2_deg4", Row::label, "_gain", GAIN, { 616, 272, 88, 48 }, caption (60, 5) },
    { "chanterReverbList", "secondVoiceScaleCombo", Row::comboBox, "", REV_CHT_LIST, { 286, 146, 112, 24 } },
    { "flangerList", "secondVoiceScaleCombo", Row::comboBox, "", FLANGER_LIST, { 863, 386, 112, 24 } },
    { "droneReverbWidthTitle", "zelvLabel4_fx", Row::label, "_rev_dro_width", REV_DRO_WIDTH, { 349, 408, 64, 24 }, caption (14) },
    { "droneReverbSizeTitle", "zelvLabel32_fx", Row::label, "_rev_dro_size", REV_DRO_SIZE, { 279, 408, 48, 24 }, caption (14) },
    { "chanterTitle", "zelvLabel5_rot_deg", Row::label, "_chanter", "", { 8, 16, 56, 224 }, caption (50, 1) },
    { "humanizeVolumeTitle", "zelvLabel36_fx", Row::label, "_humanize_volume", HUMANIZE_VOLUME, { 760, 134, 79, 24 }, caption (14) },
    { "humanizeVolumeKnob", "zelvSlider15_N", Row::rotarySlider, "", HUMANIZE_VOLUME, { 782, 152, 40, 40 } },
    { "humanizeToneKnob", "zelvSlider14_N", Row::rotarySlider, "", HUMANIZE_TONE, { 824, 189, 40, 40 } },
    { "humanizeRateKnob", "zelvSlider13_N", Row::rotarySlider, "", HUMANIZE_RATE, { 739, 189, 40, 40 } },
    { "humanizeLamp", "new button", Row::imageButton, "", HUMANIZE_ON, { 785, 79, 32, 32 }, lamp },
    { "humanizeTitle", "zelvLabel37_deg2", Row::label, "_humanize", "", { 736, 42, 128, 28 }, caption (35, 4) },
    { "humanizeSwitch", "new button", Row::imageButton, "", HUMANIZE_ON, { 782, 192, 40, 40 }, lever },
    { "chanterEqSwitch", "new button", Row::imageButton, "", EQ_CHT_ON, { 171, 192, 40, 40 }, lever },  // resized
    { "chanterReverbSwitch", "new button", Row::imageButton, "", REV_CHT_ON, { 322, 192, 40, 40 }, lever },
    { "spreadLamp", "new button", Row::imageButton, "", SPREAD_ON, { 767, 384, 32, 32 }, lamp },  // resized
    { "spreadSwitch", "switchSpread", Row::imageButton, "", SPREAD_ON, { 763, 432, 40, 40 }, lever },
    { "delayFeedbackSwitch", "new button", Row::imageButton, "", DELAY_FEEDBACK, { 537, 116, 24, 24 }, lever },
    { "valveSwitch", "new button", Row::imageButton, "", VALVE_ON, { 915, 192, 40, 40 }, lever },
    { "valveKnob", "zelvSlider17_N", Row::rotarySlider, "", VALVE_VOLUME, { 910, 87, 50, 50 } },
    { "valveTitle", "zelvLabel43_deg3", Row::label, "_valve", "", { 888, 30, 96, 40 }, caption (50, 5) },
    { "valveLamp", "new button", Row::imageButton, "", VALVE_ON, { 919, 144, 32, 32 }, lamp },
    { "humanizeList", "secondVoiceScaleCombo", Row::comboBox, "", HUMANIZE_LIST, { 742, 112, 112, 24 } },
    { "vibratoList", "secondVoiceScaleCombo", Row::comboBox, "", VIBRATO_LIST, { 593, 146, 112, 24 } },
    { "droneReverbLamp", "new button", Row::imageButton, "", REV_DRO_ON, { 326, 354, 32, 32 }, lamp },
    { "delayList", "secondVoiceScaleCombo", Row::comboBox, "", DELAY_LIST, { 440, 146, 112, 24 } },
    { "delayTimeTitle", "zelvLabel48_fx", Row::label, "_delay_time", DELAY_TIME, { 503, 168, 79, 24 }, caption (15) },
    { "droneEqSwitch", "new button", Row::imageButton, "", EQ_DRO_ON, { 171, 432, 40, 40 }, lever },
    { "droneEqLamp", "new button", Row::imageButton, "", EQ_DRO_ON, { 175, 346, 32, 32 }, lamp },
    { "gainMaxTitle", "volumeLabel3_deg4", Row::label, "_vol_max", "", { 619, 384, 88, 24 }, caption (20) },  // resized
    { "tapButton", "tapButton", Row::textButton, "TAP", "", { 426, 104, 46, 40 }, listenedButton },
    { "delaySyncList", "secondVoiceScaleCombo", Row::comboBox, "", DELAY_SYNC_LIST, { 432, 195, 48, 24 } },
    { "delaySyncTitle", "zelvLabel49_fx", Row::label, "_delay_sync_list", DELAY_SYNC_LIST, { 424, 168, 79, 24 }, caption (15) },
    { "vibratoLamp", "new button", Row::imageButton, "", VIBRATO_ON, { 633, 114, 32, 32 }, lamp },
    { "mixTitle", "zelvLabel17_rot_deg", Row::label, "_mix", "", { 520, 248, 56, 232 }, caption (50, 1) },
    { "droneReverbList", "secondVoiceScaleCombo", Row::comboBox, "", REV_DRO_LIST, { 286, 386, 112, 24 } },
    { "duplicateEffectsButton", "duplicateEffectsButton", Row::textButton, "_duplicate_effects", "", { 422, 464, 134, 38 },
      listenedButton },
    { "delayFeedbackLamp", "new button", Row::imageButton, "", DELAY_FEEDBACK, { 523, 120, 16, 16 }, lamp },
};

// The widgets whose bounds resized sets.
const char* const placedOnResize[] { "flangerLamp", "chanterTrebleTitle", "chanterTrebleKnob", "spreadKnob",
                                     "flangerMixKnob", "chanterEqSwitch", "spreadLamp", "gainMaxTitle" };

// The decorated background, composed once: shades of the three rows and their title bands, the
// effects' boxes and the ornaments, in drawing order.
struct Decoration
{
    // Chooses the drawing call in draw. A fill is a plain rectangle, the two "within" kinds go
    // through drawWithin, and stretched hands the area straight to the picture's own draw.
    enum Placement { fill, within, withinOnlyReduced, stretched };

    Placement placement;
    const char* picture;   // none for a fill
    // Alpha comes first, as in 0xAARRGGBB. The shade 0x51000000 is black at 81 of 255, about 32
    // percent; for a picture 0xb3000000 means 179 of 255, about 70 percent, and 0xff000000 means
    // full strength.
    juce::uint32 colour;   // of a fill; the opacity of a picture
    // Counted from the page's top left corner, because paint copies the image to 0, 0. An area may
    // reach below the page: that of box_spread ends at 224 + 296 = 520, while the page is 502
    // high.
    juce::Rectangle<float> area;
};

// Later entries cover earlier ones, and translucent shades add up. Where the 0x5a band of the
// chanter's title lies on the 0x51 shade of its row, 0.68 * 0.65 = 0.44 of what is behind still
// shows, so the band is about 56 percent black. Keep each band ahead of the ornament standing on
// it, or the band will darken the ornament.
const Decoration decorations[] {
    { Decoration::fill, nullptr, 0x51000000, { 520, 254, 480, 230 } },   // the mix row
    { Decoration::fill, nullptr, 0x51000000, { 8, 14, 992, 230 } },      // the chanter row
    { Decoration::fill, nullptr, 0x5a000000, { 520, 254, 64, 230 } },
    { Decoration::fill, nullptr, 0x51000000, { 8, 254, 424, 230 } },     // the drones row
    { Decoration::fill, nullptr, 0x5a000000, { 8, 14, 64, 230 } },
    { Decoration::within, "box_valve", 0xff000000, { 848, 0, 176, 264 } },
    { Decoration::within, "box_humanize", 0xff000000, { 704, 8, 192, 248 } },
    { Decoration::within, "box_delay", 0xff000000, { 400, 9, 192, 244 } },
    { Decoration::within, "box_reverb", 0xff000000, { 248, 248, 192, 247 } },
    { Decoration::within, "box_reverb", 0xff000000, { 248, 8, 192, 247 } },
    { Decoration::stretched, "box_eq", 0xff000000, { 102, 248, 176, 248 } },
    { Decoration::within, "box_eq", 0xff000000, { 102, 8, 176, 248 } },
    { Decoration::withinOnlyReduced, "knot", 0xff000000, { 544, 272, 48, 88 } },
    { Decoration::withinOnlyReduced, "drone_top", 0xb3000000, { 536, 360, 72, 110 } },
    { Decoration::stretched, "lamp_large_lit", 0xff000000, { 636, 376, 48, 48 } },
    { Decoration::fill, nullptr, 0x5a000000, { 8, 254, 64, 230 } },
    { Decoration::withinOnlyReduced, "drone_top", 0xb3000000, { 8, 264, 104, 208 } },
    { Decoration::withinOnlyReduced, "knot", 0xff000000, { 8, 32, 104, 186 } },
    { Decoration::within, "box_vibrato", 0xff000000, { 552, 9, 192, 245 } },
    { Decoration::within, "box_gain", 0xff000000, { 576, 232, 176, 280 } },
    { Decoration::within, "box_spread", 0xff000000, { 694, 224, 176, 296 } },
    { Decoration::within, "box_flanger", 0xff000000, { 818, 248, 200, 248 } },
};

void draw (juce::Graphics& g, const Decoration& d)
{
    // Set before the branches because both depend on it: a fill is painted in this colour and a
    // picture takes its opacity from it.
    g.setColour (juce::Colour (d.colour));

    // Leaves before the picture lookup, since a fill has a null picture name.
    if (d.placement == Decoration::fill)
    {
        g.fillRect (d.area);
        return;
    }

    const auto picture = ZelvArt::get (d.picture);

    // With onlyReduceInSize a picture that already fits keeps its size and is centred. In the 48
    // by 88 area of a knot, a picture of 40 by 80 would stay as it is, while one of 96 by 176
    // would be halved.
    if (d.placement == Decoration::stretched)
        picture.draw (g, d.area);
    else if (d.placement == Decoration::withinOnlyReduced)
        picture.drawWithin (g, d.area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else
        picture.drawWithin (g, d.area);
}
}

// The span points into the static table, so it stays valid for the whole run and copies nothing.
std::span<const ZelvWidgetRow> StudioPanel::rows() { return widgetRows; }

// The image starts cleared to transparent, which the translucent shades need: they blend with
// whatever is already in it. It is 563 high, more than the page's 502, so areas that run below the
// page still lie within it.
StudioPanel::StudioPanel (ZelvContext& instance)
    : context (instance),
      background (juce::Image::ARGB, width, 563, true),
      widgets (instance)
{
    // Has to come first, because the steps below look widgets up by field. Later rows lie in
    // front: delayTempoKnob has the same bounds as delayTimeKnob and a later row, so it covers
    // that knob when both are visible.
    widgets.build (widgetRows, *this, this);

    // The boxes' large titles take the whole width of their labels.
    for (auto* field : { "humanizeTitle", "valveTitle", "gainTitle" })
        widgets.get<juce::Label> (field).setBorderSize ({});

    // Without a registry the link stays empty, which showTapButtonForCustomDelay treats as "not
    // custom".
    if (auto* registry = context.getParameterRegistry())
        delayList.attach (registry->getStringEnumParameter (DELAY_LIST));

    // Applies the delay type that is already selected instead of waiting for a change message.
    // Called before attach, it would find an empty link and hide the button until the type next
    // changed.
    showTapButtonForCustomDelay();
    // Calls resized at once, which places widgets by field, so the table must have been built by
    // now.
    setSize (width, height);
    // Does not depend on the component's size, as the image has its own fixed one.
    composeBackground();
}

// Members go in reverse order of declaration: the widgets first, then the image, then the link to
// the delay type, all while the Component base they refer to still exists.
StudioPanel::~StudioPanel() = default;

void StudioPanel::showTapButtonForCustomDelay()
{
    // The link is tested before it is followed, so a missing parameter simply counts as another
    // delay type.
    const bool custom = delayList && delayList->getSelectedValue() == customDelay;
    // The result of find is used unchecked, so the table must keep a row with the field
    // "tapButton". Renaming it means changing this line and buttonClicked too.
    widgets.find ("tapButton")->setVisible (custom);
}

// The source is ignored and the current value read afresh, so the result is right even if several
// quick changes arrive as one message.
void StudioPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showTapButtonForCustomDelay();
}

// Looks the button up by field because many rows share the name "new button", which could not tell
// them apart. Lamps and levers arrive here too, being listened to, and match neither branch.
void StudioPanel::buttonClicked (juce::Button* button)
{
    // Lamps and switches toggle their effects themselves.
    const auto field = widgets.fieldOf (button);

    if (field == "tapButton")
    {
        // Without a source the tap is dropped. No time is measured here; each click is passed on
        // as one tap.
        if (auto* source = context.getSource())
            source->tapDelayTempo();
    }
    else if (field == "duplicateEffectsButton")
    {
        // The hub is optional: while there is none, the button does nothing.
        if (context.uiHub != nullptr)
            context.uiHub->showPresetChooser (effectsTakeOver);
    }
}

void StudioPanel::resized()
{
    // The bounds come from the table and are not scaled to the page's size. For example,
    // spreadKnob goes back to 758, 328 with a size of 50 by 50, undoing any move made in between.
    widgets.placeAsBuilt (placedOnResize);
}

// Draws over what the image holds without clearing it, so it should run once per image. A second
// run would lay the 32 percent shades over themselves and darken them to about 53 percent.
void StudioPanel::composeBackground()
{
    juce::Graphics g (background);

    for (const auto& decoration : decorations)
        draw (g, decoration);
}

void StudioPanel::paint (juce::Graphics& g)
{
    // Copies the image at its own size and fills nothing behind it. The page is not opaque, so
    // whatever its parent draws shows through the translucent shades.
    if (background.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (background, 0, 0);
}
