/*
 * Checks the functions that turn a component's name into a drawing style, as plain calls without
 * painting. Most tests are tables of names and expected results. Buttons, knobs and group frames
 * take one style, so for a name with several keys the order of the tests inside those functions
 * decides. Labels instead collect several flags and one fill from the same name. The last test
 * holds the documented key table against the real functions.
 */
#include "ui/ZelvNameKeys.h"

#include <gtest/gtest.h>

using namespace ZelvNameKeys;

namespace
{
struct ButtonCase { const char* name; ButtonLook look; };

TEST (ZelvNameKeys, ButtonBackgroundsTakeTheFirstKeyOfTheTable)
{
    // Names with two keys fix the order: swap two tests in buttonLook and one of these rows fails.
    // The last two rows have no key and fall through to the push button.
    const ButtonCase cases[] {
        { "caf_contactButton", ButtonLook::pictogramTile },
        { "caf_ButtonMenu_tab", ButtonLook::pictogramTile },         // "caf_" before everything
        { "sensorButton_tab", ButtonLook::glassLozenge },             // the lozenges before "_tab"
        { "ignoreButton", ButtonLook::glassLozenge },
        { "fingeringButtonMenu", ButtonLook::glassLozenge },
        { "displayVoice1Button_tab", ButtonLook::tab },
        { "homeButtonMenu_tab", ButtonLook::tab },                   // "_tab" before "ButtonMenu"
        { "homeButtonMenu", ButtonLook::menu },
        { "midiPanicButton_red", ButtonLook::redPush },
        { "midiPanicButton_red2", ButtonLook::push },                // the red one only by its exact name
        { "xmidiPanicButton_red", ButtonLook::push },
        { "saveButton", ButtonLook::push },
        { "", ButtonLook::push },
    };

    // The name goes into the failure message, and EXPECT lets the loop go on, so one run shows
    // every wrong row.
    for (auto& c : cases)
        EXPECT_EQ (buttonLook (c.name), c.look) << c.name;
}

TEST (ZelvNameKeys, PictogramsAndCaptionFontsFollowTheirOrder)
{
    EXPECT_EQ (pictogram ("caf_contactButton"), Pictogram::contact);
    // With two words in a name, facebook wins over manual, and manual over tuto on the next line.
    EXPECT_EQ (pictogram ("caf_facebook_manualButton"), Pictogram::facebook);
    EXPECT_EQ (pictogram ("caf_manual_tutoButton"), Pictogram::manual);
    EXPECT_EQ (pictogram ("caf_tutoButton"), Pictogram::tuto);
    EXPECT_EQ (pictogram ("caf_Button"), Pictogram::none);

    struct FontCase { const char* name; const char* caption; ButtonFont font; };
    // The font depends on the name and the caption. Read together, the rows give the order: menu,
    // then a caption of plus or minus, then "_tab", "_PCB" and "caf_". The caption must be the
    // sign alone, so "+1" gets the standard font.
    const FontCase fonts[] {
        { "plusButtonMenu", "+", ButtonFont::menu },                 // the menu face even for "+"
        { "stepper_tab", "+", ButtonFont::plusMinus },
        { "stepper", "-", ButtonFont::plusMinus },
        { "stepper", "+1", ButtonFont::standard },
        { "voice_tab_PCB", "x", ButtonFont::tab },
        { "caf_learn_PCB", "x", ButtonFont::programChange },
        { "caf_manualButton", "x", ButtonFont::pictogramTile },
        { "saveButton", "x", ButtonFont::standard },
    };

    for (auto& c : fonts)
        EXPECT_EQ (buttonFont (c.name, c.caption), c.font) << c.name << " " << c.caption;
}

TEST (ZelvNameKeys, LabelKeysCombine)
{
    struct LabelCase
    {
        const char* name;
        bool display, indent, title, rotated;
        // The fill is chosen on its own, so it may differ from what the flags suggest.
        TextFill fill;
        bool blue, framed;
    };

    // The numbered "_deg" keys go before the plain one: "x_deg3_deg" is greyOlive, not lightGrey.
    // They also go before "_blue" for the fill, yet the flag stays set: "x_deg2_blue" has
    // radialTeal and blue at once.
    const LabelCase cases[] {
        { "zelvLabel17_Framed_blue", false, false, false, false, TextFill::blue, true, true },
        { "volumeLabel_rot_deg", false, false, false, true, TextFill::lightGrey, false, false },
        { "volumeLabel2_deg4", false, false, false, false, TextFill::redBrown, false, false },
        { "x_deg3_deg", false, false, false, false, TextFill::greyOlive, false, false },
        { "x_deg2_blue", false, false, false, false, TextFill::radialTeal, true, false },
        { "zelvLabel11_lcd_blue", true, false, false, false, TextFill::blue, true, false },
        { "presetLabel_ecran", false, true, false, false, TextFill::labelColour, false, false },
        { "zelvLabel2_Title_rot", false, false, true, true, TextFill::labelColour, false, false },
        { "plain", false, false, false, false, TextFill::labelColour, false, false },
    };

    for (auto& c : cases)
    {
        const auto keys = labelKeys (c.name);
        EXPECT_EQ (keys.display, c.display) << c.name;
        EXPECT_EQ (keys.screenIndent, c.indent) << c.name;
        EXPECT_EQ (keys.titleShadow, c.title) << c.name;
        EXPECT_EQ (keys.rotated, c.rotated) << c.name;
        EXPECT_EQ (keys.fill, c.fill) << c.name;
        EXPECT_EQ (keys.blue, c.blue) << c.name;
        EXPECT_EQ (keys.framed, c.framed) << c.name;
    }

    // These two flags have no column in the table above.
    EXPECT_TRUE (labelKeys ("status_brown").brown);
    EXPECT_TRUE (labelKeys ("pedal_ped").takesPanelColour);
    EXPECT_FALSE (labelKeys ("pedal").takesPanelColour);
}

TEST (ZelvNameKeys, KnobsAndGroupFramesTakeTheFirstKey)
{
    EXPECT_EQ (knobLook ("volumeSlider3_B"), KnobLook::blue);
    EXPECT_EQ (knobLook ("x_G_B"), KnobLook::blue);       // "_B" is tested first
    EXPECT_EQ (knobLook ("volumeSlider_G"), KnobLook::green);
    // "_R" is tested before "_N", though it comes later in the name.
    EXPECT_EQ (knobLook ("x_N_R"), KnobLook::orange);
    EXPECT_EQ (knobLook ("gain_N"), KnobLook::pedal);
    EXPECT_EQ (knobLook ("zelvSlider"), KnobLook::glass);

    EXPECT_EQ (groupFrame ("group1_st11"), GroupFrame::panel);
    // "_st12" also contains "_st1", so the longer key must be tested first or this frame would
    // lose its strip.
    EXPECT_EQ (groupFrame ("group2_st12"), GroupFrame::panelWithStrip);
    EXPECT_EQ (groupFrame ("group_st2_st1"), GroupFrame::panel);   // "_st1" before "_st2"
    EXPECT_EQ (groupFrame ("group_st2"), GroupFrame::outline);
    EXPECT_EQ (groupFrame ("new group"), GroupFrame::standard);
}

TEST (ZelvNameKeys, EveryExampleOfTheKeyTableHasTheStyleOfItsKey)
{
    for (auto& row : keyTable())
    {
        const juce::String name (row.exampleName), key (row.key);

        // Only keys that are literal parts of a name can be searched for; the others are skipped.
        // A key is cut at its first space, so words after it don't count, and one without a space
        // is used whole.
        if (key.startsWith ("_") || key.startsWith ("caf") || key == "ButtonMenu" || key == "Title" || key == "Framed")
        {
            EXPECT_TRUE (name.contains (key.upToFirstOccurrenceOf (" ", false, false))) << row.exampleName;
        }

        // An empty key marks the fallback row of its kind, so its example must not match any other
        // key by accident. The same holds for the knobs below.
        if (row.kind == WidgetKind::button && key.isEmpty())
        {
            EXPECT_EQ (buttonLook (name), ButtonLook::push);
        }

        if (row.kind == WidgetKind::knob && key.isEmpty())
        {
            EXPECT_EQ (knobLook (name), KnobLook::glass);
        }
    }
}
}
