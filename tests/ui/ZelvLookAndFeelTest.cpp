/*
 * Paints JUCE components into off-screen images under a ZelvLookAndFeel and reads their pixels,
 * and asks the same object directly for typefaces, fonts, scroll bar widths and menu parents. The
 * fixture installs its own object as JUCE's default, so components built in a test are drawn by it
 * without being told. What is drawn often hangs on the component's name, hence the odd names used
 * here. The test of the shared instance stands outside the fixture, because it has to start with
 * JUCE's own default in place.
 */
#include "ui/ZelvLookAndFeel.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvColours.h"

#include "ParameterTestSupport.h"
#include "TempFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace
{
// Draws the component and its children on a fully transparent image, so alpha 0 afterwards means
// nothing was painted there. The component needs a size above zero first, as the image takes its
// width and height.
juce::Image paintOf (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// How many pixels of the area are within `tolerance` of the colour in each channel.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            // Mostly transparent pixels, such as soft edges, don't count. The channels are bytes
            // but are subtracted as int, so a difference can be negative before abs: with the
            // default of 24, a wanted red of 255 accepts 231 to 255.
            if (p.getAlpha() > 200 && std::abs (p.getRed() - colour.getRed()) <= tolerance
                && std::abs (p.getGreen() - colour.getGreen()) <= tolerance && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }

    return count;
}

// A look-and-feel of its own for each test, installed as the default while the test runs.
class ZelvLookAndFeelTest : public ::testing::Test
{
protected:
    // The member is fully built before this body runs, and the destructor's body runs before the
    // member goes, so JUCE's default never points at a dead object.
    ZelvLookAndFeelTest() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ZelvLookAndFeelTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    ZelvLookAndFeel look { nullptr };
};

TEST (ZelvLookAndFeelShared, InstancesShareOneObjectUntilTheLastReleaseReinstatesJucesOwn)
{
    // Kept only for its type. The last comparison is by dynamic type, not by address.
    auto& builtIn = juce::LookAndFeel::getDefaultLookAndFeel();
    // The counts below start from zero, so no other holder may have kept an instance alive.
    ASSERT_EQ (ZelvLookAndFeel::getInstance(), nullptr);

    auto* first = ZelvLookAndFeel::retainInstance (nullptr);
    auto* second = ZelvLookAndFeel::retainInstance (nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (ZelvLookAndFeel::getReferenceCount(), 2);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first);

    // The count falls from 2 to 1, which must leave both the object and JUCE's default as they
    // were.
    ZelvLookAndFeel::releaseInstance();
    EXPECT_EQ (ZelvLookAndFeel::getInstance(), first);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first);

    ZelvLookAndFeel::releaseInstance();
    EXPECT_EQ (ZelvLookAndFeel::getInstance(), nullptr);
    EXPECT_EQ (ZelvLookAndFeel::getReferenceCount(), 0);
    // After the last release the old pointer serves only as an address to compare with and is not
    // followed.
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    EXPECT_EQ (typeid (juce::LookAndFeel::getDefaultLookAndFeel()), typeid (builtIn));

    ZelvLookAndFeel::releaseInstance();  // one too many changes nothing
    EXPECT_EQ (ZelvLookAndFeel::getReferenceCount(), 0);
}

TEST_F (ZelvLookAndFeelTest, FontStylesHaveTheirFacesAndLimitedHeights)
{
    // In style order, one place off: style 1 is entry 0, style 5 is entry 4.
    const char* const families[] { "Voltaire", "Cuprum", "VT323", "Roboto Slab", "Open Sans" };

    for (int style = 1; style <= 5; ++style)
    {
        auto typeface = look.getTypefaceOfStyle (style);
        ASSERT_NE (typeface, nullptr) << style;
        EXPECT_EQ (typeface->getName(), families[style - 1]);
        // Compares pointers, so the font must carry the very typeface object of the style and not
        // another one of the same name.
        EXPECT_EQ (look.getFontForStyle (style, 20).getTypefacePtr(), typeface);
    }

    EXPECT_EQ (look.getTypefaceOfStyle (4)->getStyle(), "Bold");

    // Heights are held between 0.1 and 10000: 0.05 comes out as 0.1, and 20000 below as 10000. The
    // limits apply to style 0 as well, which has the default sans serif face and still takes the
    // bold flag.
    const auto tiny = look.getFontForStyle (2, 0.05f);
    EXPECT_EQ (tiny.getTypefacePtr(), look.getTypefaceOfStyle (2));
    EXPECT_FLOAT_EQ (tiny.getHeight(), 0.1f);

    const auto huge = look.getFontForStyle (0, 20000.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (huge.getHeight(), 10000.0f);
    EXPECT_TRUE (huge.isBold());
    EXPECT_EQ (huge.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    // The empty slot gives a usable default font rather than a font of no typeface.
    EXPECT_EQ (look.getTypefaceOfStyle (6), nullptr);
    const auto empty = look.getFontForStyle (6, 14.0f);
    EXPECT_EQ (empty.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (empty.getHeight(), 14.0f);
    EXPECT_GT (empty.getStringWidth ("Zelvane"), 0);
}

TEST_F (ZelvLookAndFeelTest, NamedFontsAreDrawnInTheTextFaceExceptTheExemptName)
{
    const auto cuprum = look.getTypefaceOfStyle (2);

    // Asked for by name, these all end in the face of style 2, whatever the spelling: the list has
    // an empty name and one in lower case with a space at its end.
    for (auto* name : { "Arial", "", "Hiragino Maru Gothic Pro", "hiragino maru gothic pro " })
        EXPECT_EQ (look.getTypefaceForFont (juce::Font (name, 12.0f, juce::Font::plain)), cuprum) << name;

    EXPECT_EQ (look.getTypefaceForFont (juce::Font (14.0f)), cuprum);

    // Only the difference from the text face is checked, since which typeface the exempt name
    // finds depends on the fonts of the machine.
    const auto exempt = look.getTypefaceForFont (juce::Font (ZelvLookAndFeel::exemptFontName, 12.0f, juce::Font::plain));
    ASSERT_NE (exempt, nullptr);
    EXPECT_NE (exempt, cuprum);
}

TEST_F (ZelvLookAndFeelTest, ScrollBarsAreWideOnATouchScreen)
{
    zelvtest::TempFolders folders;
    auto context = ZelvContext::createForTest ({});
    // Unlike the fixture's object, which was given no settings, this one reads the touch screen
    // flag. The same object gives 18 and then 48, so the width has to be looked up at each call
    // and not kept from construction.
    ZelvLookAndFeel withSettings (context->globalSettings);
    auto* touchScreen = context->globalSettings->getBoolParameter (ZelvIds::TOUCH_SCREEN);

    EXPECT_EQ (look.getDefaultScrollbarWidth(), 18);  // no settings at all
    touchScreen->setBoolValue (false, true, true);
    EXPECT_EQ (withSettings.getDefaultScrollbarWidth(), 18);
    touchScreen->setBoolValue (true, true, true);
    EXPECT_EQ (withSettings.getDefaultScrollbarWidth(), 48);
    touchScreen->setBoolValue (false, true, true);
}

TEST_F (ZelvLookAndFeelTest, ToggleButtonsShowOnlyARedOrGreenSphere)
{
    // The caption is there to be ignored: if it were drawn, the check right of the sphere would
    // meet its pixels.
    juce::ToggleButton toggle ("caption that is never drawn");
    toggle.setBounds (0, 0, 120, 40);

    const auto off = paintOf (toggle);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = paintOf (toggle);
    // A 24 pixel square, centred in the height of 40: (40 - 24) / 2 = 8.
    const auto sphere = juce::Rectangle<int> (4, 8, 24, 24);

    // A tolerance of 90 lets the tones vary: red from 165 up, green and blue up to 90. More than
    // 20 of the 576 pixels must match, so the exact outline stays free.
    EXPECT_GT (pixelsNear (off, sphere, juce::Colour (0xffff0000), 90), 20);
    EXPECT_EQ (pixelsNear (off, sphere, ZelvColours::tickOn, 60), 0);
    EXPECT_GT (pixelsNear (on, sphere, ZelvColours::tickOn, 90), 20);

    // Nothing right of the sphere: no caption.
    const auto rest = juce::Rectangle<int> (40, 0, 80, 40);
    for (int y = rest.getY(); y < rest.getBottom(); ++y)
        for (int x = rest.getX(); x < rest.getRight(); ++x)
            ASSERT_EQ (on.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F (ZelvLookAndFeelTest, APictogramTileShowsItsCaptionRightOfThePictogramInThePressedColourWhileDown)
{
    // The "caf_" in the name makes this a pictogram tile, and "manual" chooses the picture.
    juce::TextButton button ("caf_manualButton");
    button.setButtonText ("Manual");
    button.setBounds (0, 0, 200, 56);

    const auto up = paintOf (button);
    // Sets the state directly, so no mouse and no window are needed to get the pressed look.
    button.setState (juce::Button::buttonDown);
    const auto down = paintOf (button);

    const auto captionArea = juce::Rectangle<int> (60, 0, 140, 56);
    // The pressed colour must be present when down and wholly absent when up. Either check alone
    // would also pass if the colour never changed.
    EXPECT_GT (pixelsNear (down, captionArea, ZelvColours::pressedCaption, 12), 10);
    EXPECT_EQ (pixelsNear (up, captionArea, ZelvColours::pressedCaption, 12), 0);
    EXPECT_GT (pixelsNear (up, captionArea, ZelvColours::mutedText, 12), 10);
}

TEST_F (ZelvLookAndFeelTest, RotatedTextIsPlacedTheSameOnAPartialRepaint)
{
    // "_rot" in the name turns the text, which suits a label of 24 by 80.
    juce::Label label ("volumeLabel_rot_deg", "Volume");
    label.setFont (look.getFontForStyle (2, 16));
    label.setBounds (0, 0, 24, 80);

    const auto whole = paintOf (label);

    juce::Image part (juce::Image::ARGB, 24, 80, true);
    {
        juce::Graphics g (part);
        // Text placed by the clip region instead of the label's own bounds would land elsewhere
        // here, and the comparison with the whole picture would fail. The inner scope ends the
        // Graphics before the pixels are read.
        g.reduceClipRegion (12, 0, 12, 80);  // the right half only, as a partial repaint would
        label.paintEntireComponent (g, false);
    }

    int drawn = 0;

    for (int y = 0; y < 80; ++y)
        for (int x = 12; x < 24; ++x)
        {
            ASSERT_EQ (part.getPixelAt (x, y), whole.getPixelAt (x, y)) << x << "," << y;
            drawn += whole.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }

    // Two blank halves would be equal too, so some of the text must lie in the compared part.
    EXPECT_GT (drawn, 20);
}

TEST_F (ZelvLookAndFeelTest, ADisplayLabelWithoutTextDrawsNothing)
{
    juce::Label label ("laValueLabel_lcd", "");
    // A visible outline colour, so an empty label has something it could wrongly draw.
    label.setColour (juce::Label::outlineColourId, juce::Colours::white);
    label.setBounds (0, 0, 102, 28);

    const auto empty = paintOf (label);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 102; ++x)
            ASSERT_EQ (empty.getPixelAt (x, y).getAlpha(), 0);

    label.setText ("442.00", juce::dontSendNotification);
    EXPECT_GT (paintOf (label).getPixelAt (51, 14).getAlpha(), 200);  // the display behind the text
}

TEST_F (ZelvLookAndFeelTest, GroupFramesFollowTheirKeys)
{
    // Gives the alpha at one point of a freshly painted frame. The image starts transparent, so a
    // higher value means more paint there.
    auto darknessAt = [] (const char* name, int x, int y)
    {
        juce::GroupComponent group (name);
        group.setBounds (0, 0, 120, 60);
        return paintOf (group).getPixelAt (x, y).getAlpha();
    };

    // The same point in both frames, so the strip alone makes the difference.
    EXPECT_GT (darknessAt ("group2_st12", 12, 40), darknessAt ("group1_st11", 12, 40));  // the strip
    EXPECT_EQ (darknessAt ("group_st2", 30, 30), 0);                                      // an outline only
    EXPECT_GT (darknessAt ("new group", 30, 30), 0);                                      // a faint fill
}

TEST_F (ZelvLookAndFeelTest, TheFrontTabsCaptionIsTealWhateverColourIsAsked)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    // Yellow is the colour that must not show: the look-and-feel puts its own teal over what the
    // bar asks for.
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colours::yellow);
    bar.addTab ("Chanter", juce::Colours::transparentBlack, -1);
    bar.addTab ("Keyboard", juce::Colours::transparentBlack, -1);
    bar.setCurrentTabIndex (0, false);
    bar.setBounds (0, 0, 300, 32);
    bar.resized();

    const auto image = paintOf (bar);
    const auto front = bar.getTabButton (0)->getBounds();
    const auto other = bar.getTabButton (1)->getBounds();

    EXPECT_GT (pixelsNear (image, front, ZelvColours::teal, 20), 10);
    EXPECT_EQ (pixelsNear (image, front, juce::Colours::yellow, 40), 0);
    // Teal on the back tab would mean the front colour is given to every tab.
    EXPECT_EQ (pixelsNear (image, other, ZelvColours::teal, 20), 0);
}

TEST_F (ZelvLookAndFeelTest, MenusOpenInsideTheEditorThatHoldsTheirComboBox)
{
    zelvtest::BareProcessor processor;
    juce::GenericAudioProcessorEditor editor (processor);
    juce::Component page;
    juce::ComboBox box;
    // The box lies two levels below the editor, so the search must climb through all parents and
    // not stop at the first.
    editor.addAndMakeVisible (page);
    page.addAndMakeVisible (box);

    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&box)), &editor);

    juce::Component outside;
    juce::ComboBox loose;
    outside.addAndMakeVisible (loose);
    // Without an editor above the target, or without a target at all, the answer is null, which
    // leaves the menu to open in a window of its own.
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&loose)), nullptr);
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options()), nullptr);
}
}
