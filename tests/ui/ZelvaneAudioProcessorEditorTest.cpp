/*
 * Opens the plugin editor in a test world and checks how its size limits, its scaling and its
 * surround behave. The main frame has a design size of 1024 by 612 and takes one scale for both
 * directions, the smaller of the two ratios, with the spare room split evenly around it. The tests
 * resize the editor, then compare widget places or painted pixels with values worked out from that
 * rule.
 */
#include "EditorFixtures.h"
#include "WidgetFixtures.h"

#include "ui/ZelvColours.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::boundsIn;
using zelvtest::EditorWorld;
using zelvtest::findNamed;
using Editor = ZelvaneAudioProcessorEditor;

TEST (ZelvaneAudioProcessorEditorTest, OpensAtTheDesignSizeAndResizesWithinItsLimits)
{
    EditorWorld world;
    auto& editor = world.openEditor();

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1024, 612));
    EXPECT_TRUE (editor.isResizable());
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are the design size times 0.75 and times 4, so both corners keep its proportions.
    EXPECT_EQ (constrainer->getMinimumWidth(), 768);
    EXPECT_EQ (constrainer->getMinimumHeight(), 459);
    EXPECT_EQ (constrainer->getMaximumWidth(), 4096);
    EXPECT_EQ (constrainer->getMaximumHeight(), 2448);

    // What a host or a window drag asks for is kept within the limits.
    for (const auto& asked : { juce::Rectangle<int> (0, 0, 100, 60), juce::Rectangle<int> (0, 0, 20000, 20000) })
    {
        auto bounds = asked;
        // The last four flags say which edges are being dragged: not the top or left, but the
        // bottom and right, as when pulling the lower right corner.
        constrainer->checkBounds (bounds, editor.getBounds(), {}, false, false, true, true);
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 4096, 2448).contains (bounds)) << bounds.toString();
        EXPECT_GE (bounds.getWidth(), 768);
        EXPECT_GE (bounds.getHeight(), 459);
    }
}

TEST (ZelvaneAudioProcessorEditorTest, TheFrameScalesAsOneKeepingItsProportionsCentredInTheEditor)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Point<float> origin;  // where the frame's top left lands
    };

    EditorWorld world;
    auto& editor = world.openEditor();
    auto& frame = editor.getMainFrame();
    frame.showTab (ZVMainFrame::effects);

    // For 2048 by 612 the ratios are 2 and 1, so the scale is 1 and the spare 1024 pixels put 512
    // on the left. For 1024 by 1000 the spare 388 pixels put 194 above.
    for (const auto& c : { Case { 1024, 612, 1.0f, { 0, 0 } }, Case { 2048, 612, 1.0f, { 512, 0 } },
                           Case { 768, 459, 0.75f, { 0, 0 } }, Case { 2048, 1224, 2.0f, { 0, 0 } },
                           Case { 1024, 1000, 1.0f, { 0, 194 } } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        editor.setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (Editor::scaleFor (c.width, c.height), c.scale);

        // A few named widgets, where the table places them in the design.
        for (const auto& [name, design] : { std::pair { "homeButtonMenu", juce::Rectangle<float> (121, 10, 97, 32) },
                                            std::pair { "levelMeter", juce::Rectangle<float> (900, 56, 42, 46) },
                                            std::pair { "presetLabel_ecran", juce::Rectangle<float> (138, 56, 360, 41) } })
        {
            const auto expected = (design * c.scale + c.origin).toNearestInt();
            // Scaled edges can fall between pixels: x 121 at scale 0.75 is 90.75. One pixel of
            // tolerance allows for rounding at different steps.
            const auto actual = boundsIn (editor, *findNamed (frame, name));
            EXPECT_NEAR (actual.getX(), expected.getX(), 1) << name;
            EXPECT_NEAR (actual.getY(), expected.getY(), 1) << name;
            EXPECT_NEAR (actual.getRight(), expected.getRight(), 1) << name;
            EXPECT_NEAR (actual.getBottom(), expected.getBottom(), 1) << name;
        }
    }
}

TEST (ZelvaneAudioProcessorEditorTest, TheRoomBesideTheFrameIsDark)
{
    EditorWorld world;
    auto& editor = world.openEditor();
    // At this size the frame covers x from 512 to 1536. The samples at 100 and 1948 lie in the
    // side bands, and 1024 lies inside the frame.
    editor.setSize (2048, 612);
    const auto image = zelvtest::paintToImage (editor);

    EXPECT_EQ (image.getPixelAt (100, 300), ZelvColours::editorSurround);
    EXPECT_EQ (image.getPixelAt (1948, 300), ZelvColours::editorSurround);
    EXPECT_NE (image.getPixelAt (1024, 300), ZelvColours::editorSurround);
}
}
