/*
 * Checks the editor's built-in pictures against a table of names and design sizes, then how they
 * are held and drawn. The table is compared with ZelvArt's own list in both directions, so adding,
 * removing or renaming a picture means changing the table too. The later tests check that the look
 * and feel shares the same images and that stretching a button picture leaves its ends untouched
 * at both scales.
 */
#include "ui/ZelvArt.h"

#include "ui/ZelvLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// A picture's name and its width and height in design pixels, before any scaling of the editor.
struct Size { const char* name; int width, height; };

// Every picture the editor's pages draw, at the size its page gives it.
const Size sizes[] {
    { "menu_button", 96, 31 }, { "menu_button_selected", 96, 31 },
    { "push_button", 116, 38 }, { "push_button_pressed", 116, 38 }, { "push_button_on", 116, 38 },
    { "push_button_red", 90, 38 }, { "display_small", 102, 28 },
    { "knob_blue", 261, 260 }, { "knob_green", 261, 260 }, { "knob_orange", 261, 260 },
    { "knob_pedal", 414, 414 }, { "knob_pointer", 95, 35 }, { "tab", 138, 23 }, { "tab_selected", 127, 24 },
    { "picto_contact", 35, 29 }, { "picto_contact_pressed", 35, 29 }, { "picto_facebook", 33, 33 },
    { "picto_facebook_pressed", 33, 33 }, { "picto_manual", 36, 36 }, { "picto_manual_pressed", 36, 36 },
    { "picto_tuto", 33, 33 }, { "picto_tuto_pressed", 33, 33 },
    { "symbol_disk", 47, 41 }, { "symbol_disk_framed", 54, 48 }, { "symbol_reload", 47, 41 },
    { "symbol_reload_framed", 54, 48 }, { "symbol_folder", 47, 41 }, { "symbol_folder_framed", 54, 48 },
    { "symbol_play", 47, 41 }, { "symbol_play_framed", 54, 48 }, { "symbol_pause_framed", 54, 48 },
    { "symbol_record", 47, 41 }, { "symbol_record_framed", 54, 48 },
    { "lamp", 42, 41 }, { "lamp_lit", 42, 41 }, { "lamp_large", 142, 142 }, { "lamp_large_lit", 142, 142 },
    { "switch", 170, 170 }, { "switch_up", 170, 170 }, { "drone_switch", 42, 41 }, { "drone_switch_on", 42, 41 },
    { "power", 95, 98 }, { "power_on", 95, 98 }, { "speaker", 75, 70 }, { "speaker_lit", 75, 70 },
    { "arrow_left", 17, 54 }, { "arrow_right", 17, 54 }, { "preset_screen", 367, 40 },
    { "player_display", 633, 125 }, { "main_upper_frame", 633, 125 }, { "main_lower_frame", 633, 310 },
    { "background_wood", 2048, 1224 }, { "background_page", 2048, 1224 }, { "main_background", 2048, 1224 },
    { "box_valve", 243, 339 }, { "box_humanize", 243, 339 }, { "box_delay", 243, 339 }, { "box_reverb", 243, 339 },
    { "box_eq", 243, 339 }, { "box_vibrato", 243, 339 }, { "box_gain", 243, 339 }, { "box_spread", 243, 339 },
    { "box_flanger", 243, 339 }, { "knot", 145, 282 }, { "drone_top", 68, 180 },
    { "drawing_chanter", 814, 94 }, { "drawing_bass_drone", 2407, 166 }, { "drawing_tenor_drone", 470, 54 },
    { "harmony_chanter", 972, 388 }, { "harmony_drone_a", 691, 343 }, { "harmony_drone_b", 251, 987 },
    { "harmony_drone_c", 620, 838 }, { "logo", 1024, 1024 },
};

TEST (ZelvArt, EveryPictureHasTheSizeOfItsRoleAndATrueDoubleSize)
{
    juce::StringArray expected;

    for (auto& size : sizes)
    {
        // The names are gathered during the size checks and compared with the full list after the
        // loop.
        expected.add (size.name);
        const auto picture = ZelvArt::get (size.name);
        // An invalid picture has no useful size, so the test stops here with its name.
        ASSERT_TRUE (picture.isValid()) << size.name;
        EXPECT_EQ (picture.getWidth(), size.width) << size.name;
        EXPECT_EQ (picture.getHeight(), size.height) << size.name;

        // The larger rendering is optional, but where it exists it must be exactly twice the size:
        // a 95 by 35 picture needs 190 by 70, with no rounding.
        if (picture.hasDoubleSize())
        {
            EXPECT_EQ (picture.getDoubleSizeImage().getWidth(), 2 * size.width) << size.name;
            EXPECT_EQ (picture.getDoubleSizeImage().getHeight(), 2 * size.height) << size.name;
        }
    }

    // Nothing listed that no page draws, nothing drawn that is not listed.
    auto listed = ZelvArt::names();
    // Both lists are sorted in the same case-sensitive way, so order does not matter, while a
    // missing, extra or repeated name still makes them differ.
    listed.sort (false);
    expected.sort (false);
    EXPECT_EQ (listed, expected);
    EXPECT_FALSE (ZelvArt::get ("no_such_picture").isValid());

    // Buttons, displays and the header's symbols stay crisp on a scaled editor.
    for (auto* name : { "push_button", "menu_button", "tab", "display_small", "symbol_disk", "lamp", "preset_screen" })
        EXPECT_TRUE (ZelvArt::get (name).hasDoubleSize()) << name;
}

TEST (ZelvArt, TheLookAndFeelHoldsItsFourteenPicturesInOrder)
{
    ZelvLookAndFeel look (nullptr);

    for (int i = 0; i < ZelvLookAndFeel::numImages; ++i)
    {
        const auto& held = look.getPicture ((ZelvLookAndFeel::Image) i);
        // Comparing two juce::Image objects asks whether they share the same pixel data, not
        // whether they look alike. The look and feel must therefore hold the very image ZelvArt
        // returns, at the position its name has in imageNames.
        EXPECT_TRUE (held.getImage() == ZelvArt::get (ZelvLookAndFeel::imageNames()[(size_t) i]).getImage()) << i;
    }

    EXPECT_EQ (look.getPicture (ZelvLookAndFeel::Image::blueKnob).getWidth(), 261);
    // The height of 24 tells the selected tab from the plain one, which is 23 high, so a shift in
    // the enumeration would show.
    EXPECT_EQ (look.getPicture (ZelvLookAndFeel::Image::tabSelected).getHeight(), 24);
}

// A three-sliced picture keeps its caps pixel for pixel, at design size and, from its
// double-size rendering, on an editor scaled by two.
TEST (ZelvArt, ThreeSlicesKeepTheirCapsAtEitherScale)
{
    // This picture is 116 by 38 and is drawn 300 wide below, so its middle has to stretch while
    // the ends must not.
    const auto picture = ZelvArt::get ("push_button_on");
    ASSERT_TRUE (picture.hasDoubleSize());

    for (auto scale : { 1, 2 })
    {
        // At scale 1 the target is compared with the design-size image, at scale 2 with the 232 by
        // 76 one.
        const auto& source = scale == 1 ? picture.getImage() : picture.getDoubleSizeImage();
        juce::Image image (juce::Image::ARGB, 300 * scale, 38 * scale, true);
        {
            // The inner block ends the Graphics object before any pixel is read, so that all
            // drawing has reached the image.
            juce::Graphics g (image);
            // The draw call keeps its design coordinates at both scales. The transform alone tells
            // the picture how large it will appear, as on a scaled editor.
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            picture.drawThreeSlice (g, { 0, 0, 300, 38 }, 7);
        }

        // The caps are 7 wide, but 6 columns are compared (12 of 14 at scale 2), leaving out the
        // one that touches the stretched middle.
        for (int y = 0; y < 38 * scale; ++y)
            for (int x = 0; x < 6 * scale; ++x)
            {
                ASSERT_EQ (image.getPixelAt (x, y), source.getPixelAt (x, y)) << scale << ": " << x << "," << y;
                // The right cap is counted inwards from the edge: at scale 1, x = 0 compares
                // column 299 of the target with column 115 of the picture.
                ASSERT_EQ (image.getPixelAt (image.getWidth() - 1 - x, y), source.getPixelAt (source.getWidth() - 1 - x, y))
                    << scale << ": right " << x << "," << y;
            }
    }
}
}
