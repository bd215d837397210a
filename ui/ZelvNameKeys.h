#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The style keys that the pages write into their components' names ("homeButtonMenu",
// "volumeLabel_rot_deg", "volumeSlider3_B", "group2_st12"), read in one place. The look-and-feel
// asks at every paint, the widgets at construction; both get the same answer.
//
// Keys are found by a substring search in the component's name (one exact name is noted), in
// the order of each widget kind's table; the first key found decides, except for the label
// keys, which combine. Plain functions of the name: any thread.
namespace ZelvNameKeys
{
// What a button's background is drawn as.
enum class ButtonLook
{
    pictogramTile,  // "caf_": a dark rounded tile with a pictogram
    glassLozenge,   // "sensorButton", "ignoreButton", "fingeringButton"
    tab,            // "_tab"
    menu,           // "ButtonMenu"
    redPush,        // exactly "midiPanicButton_red"
    push            // anything else
};

// The pictogram of a "caf_" tile.
enum class Pictogram
{
    none,
    contact,   // "_contact"
    facebook,  // "_facebook"
    manual,    // "_manual"
    tuto       // "_tuto"
};

// The font of a text button's caption.
enum class ButtonFont
{
    menu,           // "ButtonMenu": the menu face at 18
    plusMinus,      // a caption of exactly "+" or "-"
    tab,            // "_tab"
    programChange,  // "_PCB"
    pictogramTile,  // "caf_"
    standard
};

// How a label's text is filled.
enum class TextFill
{
    redBrown,     // "_deg4"
    greyOlive,    // "_deg3"
    radialTeal,   // "_deg2"
    lightGrey,    // "_deg"
    blue,         // "_blue"
    labelColour   // none of them: the label's own text colour
};

// The label keys, which combine.
struct LabelKeys
{
    bool display = false;       // "_lcd": the small display behind text
    bool screenIndent = false;  // "_ecran": text indented 16 pixels on the left
    bool titleShadow = false;   // "Title": a dark shadow; muted text colour at construction
    bool rotated = false;       // "_rot": a quarter turn anticlockwise
    TextFill fill = TextFill::labelColour;
    bool blue = false;          // "_blue": also the colour of a "Framed" outline
    bool framed = false;        // "Framed": a rounded outline round text
    bool brown = false;         // "_brown": brown text colour at construction
    bool takesPanelColour = false;  // "_ped": the only label whose page may set its text colour
};

// The picture of a rotary knob.
enum class KnobLook
{
    blue,    // "_B"
    green,   // "_G"
    orange,  // "_R"
    pedal,   // "_N"
    glass    // none: the vector glass knob
};

// How a group's frame is drawn.
enum class GroupFrame
{
    panel,           // "_st1": a dark gradient panel with a double outline
    panelWithStrip,  // "_st12": the same with a dark strip on the left
    outline,         // "_st2": a rounded outline only
    standard         // a faint fill, a double outline and a rounded outline
};

ButtonLook buttonLook (const juce::String& name);
Pictogram pictogram (const juce::String& name);
ButtonFont buttonFont (const juce::String& name, const juce::String& caption);
// "ButtonMenu": a menu button's caption has no shadow and the button its own colours.
bool isMenuButton (const juce::String& name);
// "caf_": the caption stands right of the pictogram.
bool isPictogramTile (const juce::String& name);
LabelKeys labelKeys (const juce::String& name);
KnobLook knobLook (const juce::String& name);
GroupFrame groupFrame (const juce::String& name);

// The key table as data, one row per key, with a name a page would give (for the gallery and
// for anyone who wants to see every style once).
enum class WidgetKind { button, buttonFont, label, knob, group };

struct KeyRow
{
    WidgetKind kind;
    const char* key;
    const char* exampleName;
    const char* effect;
};

const std::vector<KeyRow>& keyTable();
}
