#pragma once

#include "ui/ZelvArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ZelvCommonParameterManager;

// The editor's look: one object per process, installed as JUCE's default look-and-feel, so that
// every component of the editor (the parameter-bound widgets, the pages, JUCE's own lists and
// menus) draws through it. It holds the pictures of buttons, knobs, tabs and displays, the
// typefaces of the five font styles and the default colours, and chooses a style from each
// component's name (the keys of ZelvNameKeys) at every paint.
//
// Shared with a reference count: each processor instance's context takes it with
// retainInstance and gives it back with releaseInstance; the last release uninstalls and
// deletes it. Message thread only (created, used and destroyed there).
class ZelvLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // The pictures the look-and-feel holds, in this order.
    enum class Image
    {
        menuButton, menuButtonSelected,
        pushButton, pushButtonPressed, pushButtonOn, redPushButton,
        smallDisplay,
        blueKnob, greenKnob, orangeKnob, pedalKnob, knobPointer,
        tab, tabSelected
    };
    static constexpr int numImages = 14;

    // The art names of those pictures (ZelvArt), in the order of Image.
    static const std::array<const char*, numImages>& imageNames();

    // Font styles of labels: 1 Voltaire (logo and titles), 2 Cuprum (the text face), 3 VT323
    // (displays), 4 Roboto Slab Bold, 5 the clean face; 6 is an empty slot (the default font);
    // any other number is JUCE's default font.
    static constexpr int numFontStyles = 6;

    // Takes a reference; the first creates the shared object with the global settings (read for
    // TOUCH_SCREEN) and installs it as the default look-and-feel. Later arguments are not used.
    static ZelvLookAndFeel* retainInstance (ZelvCommonParameterManager* globalSettings);
    // Gives a reference back; the last one reinstates JUCE's own default and deletes the object.
    static void releaseInstance();
    // The shared object without taking a reference (null when there is none).
    static ZelvLookAndFeel* getInstance();
    static int getReferenceCount();

    explicit ZelvLookAndFeel (ZelvCommonParameterManager* globalSettings);
    ~ZelvLookAndFeel() override;

    // The font of a label's font style (heights limited to 0.1 ... 10000); style flags apply only
    // to JUCE's default font (styles outside 1 to 5).
    juce::Font getFontForStyle (int style, float height, int styleFlags = juce::Font::plain) const;
    // The typeface of a font style 1 to 6 (null for the empty slot and for any other number).
    juce::Typeface::Ptr getTypefaceOfStyle (int style) const;

    // Fonts built from a name take the text face (Cuprum), except the one font name that keeps
    // JUCE's own rule.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    static constexpr const char* exemptFontName = "hiragino maru gothic pro";

    const ZelvArt::Picture& getPicture (Image which) const;

    // Scroll bars.
    int getDefaultScrollbarWidth() override;

    // Buttons.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool enabled, bool highlighted, bool down) override;

    // Popup menus and combo boxes.
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool buttonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    // Labels and knobs.
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;

    // Tabs and group frames.
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;

    // Text turned a quarter turn anticlockwise (reading upwards), fitted into `area` as it
    // stands on screen, with the graphics context's current font.
    void drawRotatedText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area,
                          juce::Justification, int maximumLines, float minimumHorizontalScale);

    // The tick-box colour: more saturated, lightened or darkened a little while highlighted or down.
    static juce::Colour adjustColour (juce::Colour colour, bool highlighted, bool down);

private:
    void loadImages();
    void loadTypefaces();
    void setDefaultColours();

    ZelvArt::Picture pictogramFor (const juce::String& buttonName, bool down) const;
    void drawPictogramTile (juce::Graphics&, juce::Button&, bool down);
    void drawKnobRing (juce::Graphics&, juce::Slider&, juce::Point<float> centre, float radius, float angle,
                       float startAngle, float endAngle, juce::Colour on, juce::Colour off);
    void drawKnobPointer (juce::Graphics&, juce::Point<float> centre, float radius, float angle);

    ZelvCommonParameterManager* const globalSettings;
    std::array<juce::Typeface::Ptr, numFontStyles> typefaces;
    std::array<ZelvArt::Picture, numImages> pictures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvLookAndFeel)
};
