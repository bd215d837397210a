/*
 * Turns a component's name into the style it is drawn in by searching the name for marker texts.
 * Buttons, knobs, groups and label fills each have a rule table that firstMatch walks from the
 * top, so row order carries meaning wherever a name can hold two keys. The other label keys are
 * tested one by one and may all be set together. The lookups keep no state and read only constant
 * tables. The example list at the end is separate data that no lookup consults, so a changed rule
 * needs its row there changed by hand.
 */
#include "ui/ZelvNameKeys.h"

namespace ZelvNameKeys
{
namespace
{
enum class Match { substring, exact };

// One row of a lookup table. A row that leaves out the third value is searched as a substring, so
// an exact rule has to say so.
template <typename Style>
struct Rule
{
    const char* key;
    Style style;
    Match match = Match::substring;
};

bool matches (const juce::String& name, const char* key, Match match)
{
    // Case counts in both kinds of match: a name ending in "_blue" does not answer to the knob key
    // "_B".
    return match == Match::exact ? name == key : name.contains (key);
}

// The style of the first rule whose key the name holds, else `otherwise`.
template <typename Style, size_t size>
Style firstMatch (const juce::String& name, const Rule<Style> (&rules)[size], Style otherwise)
{
    // The table comes in as an array reference, so its length is deduced and rows can be added
    // without a count to keep in step.
    for (auto& rule : rules)
        if (matches (name, rule.key, rule.match))
            return rule.style;

    return otherwise;
}

// "caf_" leads, so a name that also holds "_tab" is still drawn as a tile. The exact rule can
// stand last because its name holds none of the keys above it; a longer name such as
// "midiPanicButton_red2" misses it and gets the push look.
const Rule<ButtonLook> buttonLooks[] {
    { "caf_", ButtonLook::pictogramTile },
    { "sensorButton", ButtonLook::glassLozenge },
    { "ignoreButton", ButtonLook::glassLozenge },
    { "fingeringButton", ButtonLook::glassLozenge },
    { "_tab", ButtonLook::tab },
    { "ButtonMenu", ButtonLook::menu },
    { "midiPanicButton_red", ButtonLook::redPush, Match::exact },
};

// The underscore of "caf_" also begins these keys: "caf_manualButton" holds both "caf_" and
// "_manual". The tile prefix itself is not tested here.
const Rule<Pictogram> pictograms[] {
    { "_contact", Pictogram::contact },
    { "_facebook", Pictogram::facebook },
    { "_manual", Pictogram::manual },
    { "_tuto", Pictogram::tuto },
};

const Rule<ButtonFont> buttonFonts[] {
    { "_tab", ButtonFont::tab },
    { "_PCB", ButtonFont::programChange },
    { "caf_", ButtonFont::pictogramTile },
};

// The numbered keys must stay above "_deg", which they contain: with "_deg" first,
// "volumeLabel2_deg4" would turn light grey instead of red-brown.
const Rule<TextFill> textFills[] {
    { "_deg4", TextFill::redBrown },
    { "_deg3", TextFill::greyOlive },
    { "_deg2", TextFill::radialTeal },
    { "_deg", TextFill::lightGrey },
    { "_blue", TextFill::blue },
};

// A key may stand anywhere in the name, so a word that merely starts with one of these capitals
// after an underscore counts too: "gain_Bass" would get the blue knob.
const Rule<KnobLook> knobLooks[] {
    { "_B", KnobLook::blue },
    { "_G", KnobLook::green },
    { "_R", KnobLook::orange },
    { "_N", KnobLook::pedal },
};

const Rule<GroupFrame> groupFrames[] {
    { "_st12", GroupFrame::panelWithStrip },  // "_st12" holds "_st1" too: the strip is the panel's addition
    { "_st1", GroupFrame::panel },
    { "_st2", GroupFrame::outline },
};
}

ButtonLook buttonLook (const juce::String& name)
{
    return firstMatch (name, buttonLooks, ButtonLook::push);
}

Pictogram pictogram (const juce::String& name)
{
    return firstMatch (name, pictograms, Pictogram::none);
}

ButtonFont buttonFont (const juce::String& name, const juce::String& caption)
{
    // Asked before the caption, so a menu button captioned "+" keeps the menu face.
    if (isMenuButton (name))
        return ButtonFont::menu;

    // The whole caption is compared and outranks the remaining name keys: "+" on a "_PCB" button
    // takes this font, while "+1" goes by the name.
    if (caption == "+" || caption == "-")
        return ButtonFont::plusMinus;

    return firstMatch (name, buttonFonts, ButtonFont::standard);
}

// Repeats the key of the menu rule in buttonLooks; the two have to change together, or background
// and caption would disagree.
bool isMenuButton (const juce::String& name) { return name.contains ("ButtonMenu"); }
bool isPictogramTile (const juce::String& name) { return name.contains ("caf_"); }

LabelKeys labelKeys (const juce::String& name)
{
    LabelKeys keys;
    keys.display = name.contains ("_lcd");
    keys.screenIndent = name.contains ("_ecran");
    keys.titleShadow = name.contains ("Title");
    keys.rotated = name.contains ("_rot");
    // Only one fill can win, which is why blue is also kept as a flag: "x_deg_blue" is filled
    // light grey but still reports blue for its outline.
    keys.fill = firstMatch (name, textFills, TextFill::labelColour);
    keys.blue = name.contains ("_blue");
    keys.framed = name.contains ("Framed");
    keys.brown = name.contains ("_brown");
    keys.takesPanelColour = name.contains ("_ped");
    return keys;
}

KnobLook knobLook (const juce::String& name)
{
    return firstMatch (name, knobLooks, KnobLook::glass);
}

GroupFrame groupFrame (const juce::String& name)
{
    return firstMatch (name, groupFrames, GroupFrame::standard);
}

const std::vector<KeyRow>& keyTable()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Order has no effect on matching here, and some keys, such as "Framed + _blue", are
    // descriptions rather than search texts.
    static const std::vector<KeyRow> rows {
        { WidgetKind::button, "caf_", "caf_Button", "dark tile, no pictogram" },
        { WidgetKind::button, "_contact", "caf_contactButton", "tile with the envelope" },
        { WidgetKind::button, "_facebook", "caf_facebookButton", "tile with the social page" },
        { WidgetKind::button, "_manual", "caf_manualButton", "tile with the manual" },
        { WidgetKind::button, "_tuto", "caf_tutoButton", "tile with the tutorials" },
        { WidgetKind::button, "sensorButton", "sensorButton", "glass lozenge" },
        { WidgetKind::button, "ignoreButton", "ignoreButton", "glass lozenge" },
        { WidgetKind::button, "fingeringButton", "fingeringButton", "glass lozenge" },
        { WidgetKind::button, "_tab", "displayVoice1Button_tab", "tab" },
        { WidgetKind::button, "ButtonMenu", "homeButtonMenu", "menu button" },
        { WidgetKind::button, "midiPanicButton_red", "midiPanicButton_red", "red push button (exact name)" },
        { WidgetKind::button, "", "saveButton", "push button" },
        { WidgetKind::buttonFont, "+ / -", "detuneSlider", "+ and - captions" },
        { WidgetKind::buttonFont, "_PCB", "learn_PCB", "programme-change button font" },
        { WidgetKind::label, "_lcd", "laValueLabel_lcd", "small display" },
        { WidgetKind::label, "_ecran", "presetLabel_ecran", "indented screen text" },
        { WidgetKind::label, "Title", "volumeTitle", "title with shadow" },
        { WidgetKind::label, "_rot", "volumeLabel_rot", "turned text" },
        { WidgetKind::label, "_deg4", "volumeLabel2_deg4", "red-brown gradient" },
        { WidgetKind::label, "_deg3", "zelvLabel_deg3", "grey-olive gradient" },
        { WidgetKind::label, "_deg2", "zelvLabel_deg2", "radial teal gradient" },
        { WidgetKind::label, "_deg", "volumeLabel_rot_deg", "light grey gradient, turned" },
        { WidgetKind::label, "_blue", "zelvLabel4_blue", "blue text" },
        { WidgetKind::label, "Framed", "presetFramed", "rounded outline" },
        { WidgetKind::label, "Framed + _blue", "zelvLabel17_Framed_blue", "blue text, blue outline" },
        { WidgetKind::label, "_brown", "statusLabel_brown", "brown text" },
        { WidgetKind::label, "_ped", "pedalLabel_ped", "page colour honoured" },
        { WidgetKind::knob, "_B", "volumeSlider3_B", "blue knob" },
        { WidgetKind::knob, "_G", "volumeSlider_G", "green knob" },
        { WidgetKind::knob, "_R", "fineTuningSlider_R", "orange knob" },
        { WidgetKind::knob, "_N", "gainSlider_N", "pedal knob" },
        { WidgetKind::knob, "", "zelvSlider", "glass knob" },
        { WidgetKind::group, "_st1", "group1_st11", "dark panel" },
        { WidgetKind::group, "_st12", "group2_st12", "dark panel with strip" },
        { WidgetKind::group, "_st2", "group_st2", "rounded outline" },
        { WidgetKind::group, "", "new group", "standard frame" },
    };

    return rows;
}
}
