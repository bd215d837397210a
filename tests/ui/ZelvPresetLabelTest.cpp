/*
 * Checks the text, the colour and the background of the preset label. The label is bound to the
 * context's parameters, and later changes of the name or the modified flag reach it through the
 * message queue.
 */
#include "ui/ZelvPresetLabel.h"

#include "params/ZelvParameterIds.h"
#include "params/ZelvStringParameter.h"

#include "MessagePump.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

using zelvtest::WidgetWorld;

namespace
{
TEST (ZelvPresetLabelTest, ShowsTheTranslatedPresetNameInAmberWhileThePresetIsModified)
{
    WidgetWorld world;
    auto* name = world.presets().getStringParameter (ZelvIds::PRESET_NAME);
    auto* modified = world.presets().getBoolParameter (ZelvIds::PRESET_MODIFIED);
    modified->setBoolValue (false, true, true);
    ZelvPresetLabel label ("presetLabel_ecran", "_preset");
    label.setSize (360, 41);
    label.bindToParameters (world.context());
    zelvtest::paintToImage (label);
    // Reads the colour the label holds now, without painting, so a colour set only while painting
    // would be noticed.
    const auto colour = [&] { return label.findColour (juce::Label::textColourId).getARGB(); };

    EXPECT_EQ (label.getText(), name->getText());
    EXPECT_EQ (colour(), ZelvPresetLabel::savedColour);

    name->setValue ("_drones", false);  // a name with a translation
    modified->setBoolValue (true, false, false);
    zelvtest::pumpMessages (5);
    EXPECT_EQ (label.getText(), zelvtest::translated ("_drones", WidgetWorld::english));
    EXPECT_EQ (colour(), ZelvPresetLabel::modifiedColour) << "without waiting for a repaint";

    world.setLanguage (WidgetWorld::french);
    EXPECT_EQ (label.getText(), zelvtest::translated ("_drones", WidgetWorld::french));

    modified->setBoolValue (false, false, false);
    zelvtest::pumpMessages (5);
    EXPECT_EQ (colour(), ZelvPresetLabel::savedColour);
}
}

namespace
{
TEST (ZelvPresetLabelTest, ALabelNarrowerThan400PixelsStandsOnTheScreenPicture)
{
    WidgetWorld world;
    // With an empty name no letter can cover the pixel in the middle.
    world.presets().getStringParameter (ZelvIds::PRESET_NAME)->setValue ({}, true);

    for (const int width : { 360, 399, 400, 480 })
    {
        ZelvPresetLabel label ("presetLabel_ecran", "_preset");
        label.setSize (width, 40);
        label.bindToParameters (world.context());
        const auto middle = zelvtest::paintToImage (label).getPixelAt (width / 2, 20);

        // Compares two truth values, so it checks both directions: not black below 400, black from
        // 400 on. The widths 399 and 400 sit on either side of the limit.
        EXPECT_EQ (middle != juce::Colours::black, width < 400) << width;
    }
}
}
