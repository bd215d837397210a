/*
 * Draws the editor's buttons, tick boxes, combo boxes, labels, knobs, tabs and group frames for
 * JUCE. For most of them the component's name picks the look: ZelvNameKeys turns the name into an
 * enum or a set of keys, and the drawing method switches on it to choose pictures, fonts and
 * colours. Pictures, typefaces and default colours are loaded once in the constructor and then
 * looked up by index while painting. One shared object serves all users through a reference count,
 * so each retainInstance needs a matching releaseInstance, both on the message thread.
 */
#include "ui/ZelvLookAndFeel.h"

#include "ZelvEditorData.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvColours.h"
#include "ui/ZelvNameKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The shared object and its reference count: message thread only.
ZelvLookAndFeel* sharedInstance = nullptr;
int sharedReferences = 0;

// Slots of the typeface table (font style n is slot n - 1).
enum TypefaceSlot { voltaire, cuprum, vt323, robotoSlabBold, cleanFace, emptySlot };

// Gives a null pointer when the resource is missing or empty. The slot in the typeface table then
// stays null, and fontOf and getTypefaceForFont fall back to JUCE's own font.
juce::Typeface::Ptr loadTypeface (const char* resource)
{
    int size = 0;
    auto* data = ZelvEditorData::getNamedResource (resource, size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// A font of the typeface, or JUCE's default font when the typeface is missing (a font built
// from a null typeface would be dereferenced by JUCE).
juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height, int styleFlagsWhenMissing = juce::Font::plain)
{
    // Derived heights can reach zero: a button of height 0 asks for a font of height 0 and gets
    // 0.1 here.
    const auto limited = juce::jlimit (0.1f, 10000.0f, height);

    if (typeface == nullptr)
        return juce::Font (limited, styleFlagsWhenMissing);

    return juce::Font (typeface).withHeight (limited);
}
}

// The order must follow the Image enum. loadImages stores the picture of name i at index i, and
// getPicture reads that index from the enum value, so a name inserted at the wrong place shifts
// the pictures of all later values without any error.
const std::array<const char*, ZelvLookAndFeel::numImages>& ZelvLookAndFeel::imageNames()
{
    static const std::array<const char*, numImages> names {
        "menu_button", "menu_button_selected",
        "push_button", "push_button_pressed", "push_button_on", "push_button_red",
        "display_small",
        "knob_blue", "knob_green", "knob_orange", "knob_pedal", "knob_pointer",
        "tab", "tab_selected"
    };
    return names;
}

//==============================================================================
ZelvLookAndFeel* ZelvLookAndFeel::retainInstance (ZelvCommonParameterManager* settings)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (sharedReferences++ == 0)
    {
        // The settings reach the object only on the call that creates it; while references are
        // held, later callers get the same object and their argument is ignored. As JUCE's default
        // look-and-feel it also serves components that were given none of their own.
        sharedInstance = new ZelvLookAndFeel (settings);
        juce::LookAndFeel::setDefaultLookAndFeel (sharedInstance);
    }

    return sharedInstance;
}

// Drops one reference and deletes the shared object with the last one. A call with no reference
// held does nothing, so the count cannot go below zero. Pointers from getInstance or
// retainInstance are dangling after the last release.
void ZelvLookAndFeel::releaseInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (sharedReferences == 0 || --sharedReferences > 0)
        return;

    // JUCE's own default first: a look-and-feel still installed asserts when it is deleted.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // The exchange clears the pointer before the destructor runs, so getInstance returns null from
    // then on and a later retainInstance builds a new object.
    delete std::exchange (sharedInstance, nullptr);
}

// Takes no reference: the result is null before the first retain and after the last release, and a
// caller that keeps it must hold a reference of its own.
ZelvLookAndFeel* ZelvLookAndFeel::getInstance() { return sharedInstance; }
int ZelvLookAndFeel::getReferenceCount() { return sharedReferences; }

ZelvLookAndFeel::ZelvLookAndFeel (ZelvCommonParameterManager* settings)
    : globalSettings (settings)
{
    loadImages();
    loadTypefaces();
    setDefaultColours();
}

ZelvLookAndFeel::~ZelvLookAndFeel() = default;

void ZelvLookAndFeel::loadImages()
{
    // Runs once for each object, so painting only indexes the array and never looks a picture up
    // by name, except for the pictograms, which pictogramFor fetches at each call.
    for (size_t i = 0; i < pictures.size(); ++i)
        pictures[i] = ZelvArt::get (imageNames()[i]);
}

void ZelvLookAndFeel::loadTypefaces()
{
    // The slot, not the order of these lines, decides the style number: getFontForStyle reads slot
    // n - 1 for style n. Moving an enumerator of TypefaceSlot therefore changes the font behind
    // every style number after it.
    typefaces[voltaire] = loadTypeface ("typeface_voltaire_ttf");
    typefaces[vt323] = loadTypeface ("typeface_vt323_ttf");
    typefaces[cuprum] = loadTypeface ("typeface_cuprum_ttf");
    typefaces[robotoSlabBold] = loadTypeface ("typeface_roboto_slab_bold_ttf");
    typefaces[cleanFace] = loadTypeface ("typeface_clean_ttf");
    // The sixth slot stays empty.
}

// These are the fallbacks that findColour reaches when a component has no colour of its own set.
// The values are ARGB: 0x40000000 is black at a quarter of full opacity.
void ZelvLookAndFeel::setDefaultColours()
{
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, ZelvColours::text);
    setColour (juce::TextButton::textColourOffId, ZelvColours::text);
    setColour (juce::Label::textColourId, ZelvColours::text);
    setColour (juce::FileChooserDialogBox::titleTextColourId, ZelvColours::text);
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xffff0000));
    setColour (juce::AlertWindow::textColourId, ZelvColours::text);
    setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff696969));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0xffbebebe));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffbebebe));
    setColour (juce::TextEditor::highlightColourId, ZelvColours::text);
    setColour (juce::TextEditor::textColourId, juce::Colour (0xff696969));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff4c4847));

    // JUCE's light greys would show in the menus, scroll bars, sliders, tool tips and window
    // backgrounds that the editor uses: the wood-and-metal colours instead.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff211a15));
    setColour (juce::PopupMenu::textColourId, ZelvColours::text);
    setColour (juce::PopupMenu::headerTextColourId, ZelvColours::mutedText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ZelvColours::teal);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    // Transparent, so that whatever lies behind the scroll bar shows through and only the track
    // and thumb are painted.
    setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0x40000000));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff6d6964));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff3aa5aa));
    setColour (juce::Slider::trackColourId, juce::Colour (0x80000000));
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x80000000));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff211a15));
    setColour (juce::TooltipWindow::textColourId, ZelvColours::text);
    setColour (juce::TooltipWindow::outlineColourId, ZelvColours::frameOutline);
    setColour (juce::ResizableWindow::backgroundColourId, ZelvColours::editorSurround);
}

//==============================================================================
juce::Font ZelvLookAndFeel::getFontForStyle (int style, float height, int styleFlags) const
{
    // Only the upper bound is applied here; fontOf applies the lower one to the styles it handles.
    const auto limited = juce::jmin (height, 10000.0f);

    // Styles count from 1, so style 3 reads slot 2, the vt323 typeface. styleFlags matter only for
    // a style outside 1 to numFontStyles: a style inside the range ignores them, even when its
    // typeface is missing and fontOf returns a plain default font.
    if (style >= 1 && style <= numFontStyles)
        return fontOf (typefaces[(size_t) style - 1], limited);

    return juce::Font (limited, styleFlags);
}

// The result is null both for a style out of range and for one whose typeface did not load, so
// callers must check it.
juce::Typeface::Ptr ZelvLookAndFeel::getTypefaceOfStyle (int style) const
{
    if (style >= 1 && style <= numFontStyles)
        return typefaces[(size_t) style - 1];

    return {};
}

// JUCE asks this for fonts that carry no typeface yet, such as the popup menu and combo box fonts
// below. They come out in the cuprum typeface whatever name they ask for, unless that name is
// exemptFontName. Fonts made by fontOf from a loaded typeface already carry it and do not pass
// through here.
juce::Typeface::Ptr ZelvLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() != exemptFontName && typefaces[cuprum] != nullptr)
        return typefaces[cuprum];

    return juce::LookAndFeel::getTypefaceForFont (font);
}

// The reference points into this object's own array, so it must not outlive the look-and-feel.
const ZelvArt::Picture& ZelvLookAndFeel::getPicture (Image which) const
{
    return pictures[(size_t) which];
}

//==============================================================================
int ZelvLookAndFeel::getDefaultScrollbarWidth()
{
    // Read afresh at each call, so a changed setting counts the next time JUCE asks for the width.
    // Without settings, or without that parameter, the narrow width applies.
    auto* touchScreen = globalSettings != nullptr ? globalSettings->getBoolParameter (ZelvIds::TOUCH_SCREEN) : nullptr;
    return touchScreen != nullptr && touchScreen->getBoolValue() ? 48 : 18;
}

//==============================================================================
ZelvArt::Picture ZelvLookAndFeel::pictogramFor (const juce::String& buttonName, bool down) const
{
    using ZelvNameKeys::Pictogram;

    const char* name = nullptr;

    switch (ZelvNameKeys::pictogram (buttonName))
    {
        case Pictogram::contact:  name = "picto_contact"; break;
        case Pictogram::facebook: name = "picto_facebook"; break;
        case Pictogram::manual:   name = "picto_manual"; break;
        case Pictogram::tuto:     name = "picto_tuto"; break;
        // Must return before the name is used below, because it is still null in this case. A new
        // Pictogram value likewise needs a case that sets the name.
        case Pictogram::none:     return {};
    }

    // A pressed manual button, for example, asks for "picto_manual_pressed", so each pictogram
    // needs a second picture under the suffixed name.
    return ZelvArt::get (juce::String (name) + (down ? "_pressed" : ""));
}

void ZelvLookAndFeel::drawPictogramTile (juce::Graphics& g, juce::Button& button, bool down)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff262626), 0, 0, juce::Colour (0xff131313), w, h, false));
    g.fillRoundedRectangle (0, 0, w, h, 10);
    g.setColour (juce::Colour (0xff848174));
    g.drawRoundedRectangle (0, 0, w, h, 10, 0.5f);

    const auto pictogram = pictogramFor (button.getName(), down);
    g.setOpacity (1.0f);
    // The pictogram gets a square at the left with a margin of 5 pixels: a tile 60 high gives it
    // 50 by 50 at (5, 5). drawButtonText starts the caption to the right of that square, so the
    // two layouts must change together.
    pictogram.drawWithin (g, { 5, 5, h - 10, h - 10 });
}

// Paints only the background; the caption comes from drawButtonText. The button's name picks the
// look, and only the glass lozenge uses the colours JUCE passes in.
void ZelvLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                            bool highlighted, bool down)
{
    using ZelvNameKeys::ButtonLook;

    const auto toggled = button.getToggleState();
    const auto area = button.getLocalBounds();
    g.setOpacity (1.0f);

    switch (ZelvNameKeys::buttonLook (button.getName()))
    {
        case ButtonLook::pictogramTile:
            drawPictogramTile (g, button, down);
            break;

        case ButtonLook::glassLozenge:
            juce::LookAndFeel_V2::drawButtonBackground (g, button, backgroundColour, highlighted, down);
            break;

        case ButtonLook::tab:
            getPicture (toggled ? Image::tabSelected : Image::tab).drawThreeSlice (g, area, 7);
            break;

        case ButtonLook::menu:
            // Menu pictures are drawn at their own size and the outline is fixed at 96 by 31, so
            // the button's bounds do not stretch them.
            if (toggled)
            {
                getPicture (Image::menuButtonSelected).drawAt (g, 0, 0);
            }
            else
            {
                g.setColour (juce::Colours::black);
                g.drawRoundedRectangle (0, 1, 96, 31, 5, 1);
                // Pictures take the opacity of the current fill, so it is set again after the
                // outline colour.
                g.setOpacity (1.0f);
                getPicture (Image::menuButton).drawAt (g, 1, 0);
            }
            break;

        case ButtonLook::redPush:
        case ButtonLook::push:
        {
            // The order of the tests is the priority: pressed wins over toggled, and toggled over
            // red. A red button therefore looks red only while it is neither pressed nor on.
            auto image = Image::pushButton;

            if (down)
                image = Image::pushButtonPressed;
            else if (toggled)
                image = Image::pushButtonOn;
            else if (ZelvNameKeys::buttonLook (button.getName()) == ButtonLook::redPush)
                image = Image::redPushButton;

            getPicture (image).drawThreeSlice (g, area, 7);
            break;
        }
    }
}

// Also called by drawButtonText, which derives its indents from this font's height, so a change
// here moves the captions as well.
juce::Font ZelvLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    using ZelvNameKeys::ButtonFont;

    const auto h = (float) buttonHeight;
    const auto& text = typefaces[cuprum];

    switch (ZelvNameKeys::buttonFont (button.getName(), button.getButtonText()))
    {
        case ButtonFont::menu:          return fontOf (typefaces[voltaire], 18);
        // Grows with the button up to a cap: a height of 20 gives 19, and from about 30 pixels on
        // the font stays at 28.
        case ButtonFont::plusMinus:     return fontOf (text, juce::jmin (0.95f * h, 28.0f));
        case ButtonFont::tab:           return fontOf (text, juce::jmin (0.8f * h, 15.0f));
        case ButtonFont::programChange: return fontOf (text, 16);
        case ButtonFont::pictogramTile: return fontOf (text, 25);
        case ButtonFont::standard:      break;
    }

    // A button 38 pixels high gets a font of 17; one of 60 would get 26.8 and is held at 24.
    return fontOf (text, juce::jmin (h * 17.0f / 38.0f, 24.0f));
}

void ZelvLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    const auto w = button.getWidth(), h = button.getHeight();
    // Indents shrink on a side joined to a neighbouring button. For a button of 100 by 38 with a
    // font of 17, fontHeight is 10, yIndent 8 and corner 19. A free side gets min (10, 2 + 9) = 10
    // and a joined one 2 + 4 = 6. With both sides free the text area is 80 wide and 22 high,
    // starting at (10, 8).
    const auto fontHeight = juce::roundToInt (0.6f * font.getHeight());
    const auto yIndent = (4 * h) / 19;
    const auto corner = juce::jmin (w, h) / 2;
    const auto leftIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = w - leftIndent - rightIndent;
    auto area = juce::Rectangle<int> (leftIndent, yIndent, textWidth, h - 2 * yIndent);

    const auto& name = button.getName();
    const auto tile = ZelvNameKeys::isPictogramTile (name);
    juce::Colour colour;

    if (tile)
    {
        // Moves the caption past the pictogram by the tile's height. A tile of 200 by 60 has
        // leftIndent 15 and textWidth 170, so the caption starts at x = 75, beyond the picture's
        // right edge at 55, and is 110 wide. The added 20 pixels of height make room for the
        // larger tile font, and jmax keeps small tiles from getting a negative size.
        const auto shift = juce::jmin (textWidth, h);
        area = { leftIndent + shift, yIndent - 10, juce::jmax (0, textWidth - shift), juce::jmax (0, h - 2 * yIndent + 20) };
        colour = down ? ZelvColours::pressedCaption : ZelvColours::mutedText;
    }
    else
    {
        colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    }

    const auto caption = button.getButtonText();

    // The shadow must be drawn before the caption, which then covers it except for the two-pixel
    // offset. Menu buttons go without one.
    if (! ZelvNameKeys::isMenuButton (name))
    {
        g.setColour (juce::Colour (0x80000000));
        g.drawFittedText (caption, area.translated (2, 2), juce::Justification::centred, 2, 0.0f);
    }

    if (textWidth > 0)
    {
        g.setColour (colour);
        // At most two lines; a scale of 0 lets JUCE use its default limit for squeezing the text
        // horizontally.
        g.drawFittedText (caption, area, juce::Justification::centred, 2, 0.0f);
    }
}

void ZelvLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // Draws only the box, not the button's text. The box is 0.825 of the height and centred
    // vertically: a height of 40 gives a size of 33 at y = 3.5.
    const auto h = (float) button.getHeight();
    const auto size = 0.75f * 1.1f * h;
    drawTickBox (g, button, 4, (h - size) / 2, size, size, button.getToggleState(), button.isEnabled(), highlighted, down);
}

void ZelvLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                   bool ticked, bool enabled, bool highlighted, bool down)
{
    // The sphere fills 0.7 of the given width and is centred in the given height. With the size of
    // 33 from drawToggleButton it is 23.1 across at y = 8.45, so its middle lies at 20, half the
    // button's height.
    const auto boxSize = 0.7f * w;
    auto colour = (ticked ? ZelvColours::tickOn : ZelvColours::tickOff).withMultipliedAlpha (enabled ? 1.0f : 0.5f);
    colour = adjustColour (colour, highlighted, down);

    // The outline also shows the state: thin when disabled, thick while hovered or pressed, and
    // disabled takes precedence.
    const auto outline = ! enabled ? 0.3f : (down || highlighted) ? 1.1f : 0.5f;
    drawGlassSphere (g, x, y + (h - boxSize) / 2, boxSize, colour, outline);
}

// Raises the saturation by 30 per cent, capped at 1 (0.9 would become 1.17 and ends at 1), then
// shifts the colour towards its contrast. Pressed is tested first, so a button both hovered and
// pressed gets the stronger shift.
juce::Colour ZelvLookAndFeel::adjustColour (juce::Colour colour, bool highlighted, bool down)
{
    auto adjusted = colour.withSaturation (juce::jmin (1.0f, colour.getSaturation() * 1.3f));

    if (down)
        return adjusted.contrasting (0.2f);

    if (highlighted)
        return adjusted.contrasting (0.1f);

    return adjusted;
}

//==============================================================================
juce::Font ZelvLookAndFeel::getPopupMenuFont()
{
    // Names no typeface, so the choice is left to getTypefaceForFont.
    return juce::Font (24.0f);
}

// Finds the plug-in editor that contains the menu's target, so that the menu opens as a child
// inside the editor instead of as a window on the desktop. Null, for a menu without a target or
// outside any editor, leaves JUCE to open a desktop window.
juce::Component* ZelvLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    auto* target = options.getTargetComponent();

    for (auto* c = target != nullptr ? target->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (c) != nullptr)
            return c;

    return nullptr;
}

void ZelvLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int bx, int by, int bw, int bh,
                                    juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (ZelvColours::metalLight);
    g.fillRoundedRectangle (0, 0, w, h, 3);

    // Two bands of 6 pixels, inset by 2, give the plate its bevel: the upper one runs from dark to
    // light over y = 2 to 8, the lower one back to dark over the last pixels. Both end in the
    // plate's own light colour, so no seam shows towards the middle.
    g.setGradientFill (juce::ColourGradient (ZelvColours::metalDark, 0, 2, ZelvColours::metalLight, 0, 8, false));
    g.fillRoundedRectangle (2, 2, w - 4, 6, 3);
    g.setGradientFill (juce::ColourGradient (ZelvColours::metalLight, 0, h - 8, ZelvColours::metalDark, 0, h - 2, false));
    g.fillRoundedRectangle (2, h - 8, w - 4, 6, 3);

    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRoundedRectangle (0, 0, w, h, 3, 2);
    }

    const auto x = (float) bx, y = (float) by, bwf = (float) bw, bhf = (float) bh;
    juce::Path arrows;
    // The up and down arrows are placed by fractions of the button area, so they scale with it. In
    // an area of 30 by 20 the upper tip is at (15, 5) and its base runs from x = 12 to 18 at y =
    // 9; the lower arrow mirrors it.
    arrows.addTriangle (x + 0.5f * bwf, y + 0.25f * bhf, x + 0.6f * bwf, y + 0.45f * bhf, x + 0.4f * bwf, y + 0.45f * bhf);
    arrows.addTriangle (x + 0.5f * bwf, y + 0.75f * bhf, x + 0.6f * bwf, y + 0.55f * bhf, x + 0.4f * bwf, y + 0.55f * bhf);
    g.setColour (juce::Colours::black);
    g.fillPath (arrows);
}

juce::Font ZelvLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // A box 20 pixels high gets a font of 16; from about 21 pixels on it stays at 17.
    return juce::Font (juce::jmin (0.8f * (float) box.getHeight(), 17.0f));
}

//==============================================================================
void ZelvLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    using ZelvNameKeys::TextFill;

    // The name decides the look: display picture, indent, shadow, rotation, fill and frame all
    // come from these keys. The steps below run from back to front: background, shadow, text,
    // outline.
    const auto keys = ZelvNameKeys::labelKeys (label.getName());
    const auto text = label.getText();
    // An empty display label gets the plain background instead of the display picture, yet it
    // still has no outline, because the test at the end looks at keys.display alone.
    const auto display = keys.display && text.isNotEmpty();
    const auto w = (float) label.getWidth(), h = (float) label.getHeight();

    // Background.
    if (display)
    {
        g.setColour (label.findColour (juce::Label::textColourId));
        getPicture (Image::smallDisplay).drawThreeSlice (g, label.getLocalBounds(), 8);
    }
    else
    {
        g.fillAll (label.findColour (juce::TextEditor::backgroundColourId));
    }

    // While the label is edited its text editor shows the text, so drawing it here as well would
    // put it there twice.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        g.setFont (font);
        const auto fontHeight = font.getHeight();

        auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());

        if (keys.screenIndent)
        {
            const auto indent = juce::jmin (16, area.getWidth());
            area.removeFromLeft (indent);
        }

        const auto justification = label.getJustificationType();
        // Rotated lines stack across the width, upright ones down the height. An area of 40 by 100
        // with a font of 16 holds 2 rotated or 6 upright lines. At least one is kept, so text in
        // an area smaller than the font is still drawn.
        const auto rotatedLines = juce::jmax (1, (int) ((float) area.getWidth() / fontHeight));
        const auto lines = juce::jmax (1, (int) ((float) area.getHeight() / fontHeight));
        const auto minimumScale = label.getMinimumHorizontalScale();

        if (keys.titleShadow)
        {
            g.setColour (juce::Colour (0x80000000));

            // The shadow is laid out as the text is, so that the two fall into the same lines.
            if (keys.rotated)
                drawRotatedText (g, text, area.translated (2, 0), justification, rotatedLines, minimumScale);
            else
                g.drawFittedText (text, area.translated (2, 2), justification, lines, minimumScale);
        }

        const auto ah = (float) area.getHeight(), aw = (float) area.getWidth();

        switch (keys.fill)
        {
            case TextFill::redBrown:
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff963210), 0, 0, juce::Colour (0xff770d00), 0, ah, false));
                break;
            case TextFill::greyOlive:
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e312d), 0, 0, juce::Colour (0xff4f5049), 0, ah, false));
                break;
            case TextFill::radialTeal:
                // Radial: the centre is the middle of the top edge and the outer colour is reached
                // at the area's width and height. For 60 by 40 the radius is the distance from
                // (30, 0) to (60, 40), which is 50.
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff094b4b), aw / 2, 0, juce::Colour (0xff1c1c1e), aw, ah, true));
                break;
            case TextFill::lightGrey:
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc4c4c4), 0, 0, juce::Colour (0xff6c6c6c), 0, ah, false));
                break;
            case TextFill::blue:
                g.setColour (ZelvColours::lightTeal);
                break;
            case TextFill::labelColour:
                // Only this fill follows the label's own text colour and fades when the label is
                // disabled; the others use fixed colours.
                g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
                break;
        }

        if (keys.rotated)
            drawRotatedText (g, text, area, justification, rotatedLines, minimumScale);
        else
            g.drawFittedText (text, area, justification, lines, minimumScale);

        // Set now for the plain rectangle at the end. A framed label with text replaces it, and a
        // display label returns before using it.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // Outline.
    if (keys.display)
        return;

    if (keys.framed && text.isNotEmpty())
    {
        g.setColour (keys.blue ? ZelvColours::lightTeal : label.findColour (juce::Label::textColourId));
        g.drawRoundedRectangle (0, 0, w, h, 5, 2);
    }
    else
    {
        g.drawRect (label.getLocalBounds(), 1);
    }
}

void ZelvLookAndFeel::drawRotatedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                       juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // The area turned a quarter turn clockwise about the origin: the glyphs are laid out there
    // and turned back onto the area itself.
    const auto frame = juce::Rectangle<int> (area.getY(), -(area.getX() + area.getWidth()), area.getHeight(), area.getWidth());

    // The border and the screen indent can use up the whole area of a small label, which leaves
    // nothing to lay out.
    if (text.isEmpty() || frame.getWidth() <= 0 || frame.getHeight() <= 0)
        return;

    juce::GlyphArrangement glyphs;
    // Uses the font set on the graphics context, so the caller must call setFont first, as
    // drawLabel does.
    glyphs.addFittedText (g.getCurrentFont(), text, (float) frame.getX(), (float) frame.getY(), (float) frame.getWidth(),
                          (float) frame.getHeight(), justification, maximumLines, minimumHorizontalScale);

    // (u, v) -> (v + 2x + w, 2y + h - u): the frame lands exactly on the area.
    const auto toArea = juce::AffineTransform (0.0f, 1.0f, (float) (2 * area.getX() + area.getWidth()),
                                               -1.0f, 0.0f, (float) (2 * area.getY() + area.getHeight()));
    // For an area at (10, 20) of 30 by 80 the frame is (20, -40) of 80 by 30, and the transform is
    // (u, v) -> (v + 50, 120 - u). The text's start at u = 20 lands on y = 100, the bottom edge,
    // and its end at u = 100 on y = 20, so it reads upwards.
    glyphs.draw (g, toArea);
}

//==============================================================================
void ZelvLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    using ZelvNameKeys::KnobLook;

    // Maps the position from 0 to 1 linearly onto the arc: between -2.5 and 2.5 a position of 0.75
    // gives 1.25. The ring and the pointer both use this angle, which keeps them in step.
    const auto angle = startAngle + position * (endAngle - startAngle);
    const auto cx = (float) x + (float) width / 2, cy = (float) y + (float) height / 2;
    const auto r = juce::jmin ((float) width / 2, (float) height / 2);
    const auto hover = slider.isEnabled() && (slider.isMouseOverOrDragging());

    g.setColour (slider.isEnabled() ? juce::Colour (0xffffffff) : juce::Colour (0x80808080));

    struct KnobStyle { Image image; juce::Point<int> sourceOrigin; juce::uint32 on, off; };
    // Shared by the looks that have a picture. The target square is cut to whole pixels: a knob 51
    // wide has r = 25.5 and draws its picture 50 wide, while the ring keeps the exact radius.
    // sourceOrigin shifts the part of the picture that is read, and differs from one picture to
    // another.
    auto drawKnobImage = [&] (const KnobStyle& style)
    {
        const auto& picture = getPicture (style.image);
        const auto ir = (int) r;
        const auto square = juce::Rectangle<int> ((int) cx - ir, (int) cy - ir, 2 * ir, 2 * ir).toFloat();
        picture.draw (g, square, picture.getBounds().withPosition (style.sourceOrigin).toFloat());
        drawKnobRing (g, slider, { cx, cy }, r, angle, startAngle, endAngle, juce::Colour (style.on), juce::Colour (style.off));
    };

    switch (ZelvNameKeys::knobLook (slider.getName()))
    {
        case KnobLook::blue:   drawKnobImage ({ Image::blueKnob, { 0, 0 }, 0xff7ec0c1, 0x337ec0c1 }); break;
        case KnobLook::green:  drawKnobImage ({ Image::greenKnob, { -2, 2 }, 0xff9ba300, 0x339ba300 }); break;
        case KnobLook::orange: drawKnobImage ({ Image::orangeKnob, { 0, 1 }, 0xffff8d10, 0x33ff8d10 }); break;
        case KnobLook::pedal:  drawKnobImage ({ Image::pedalKnob, { 0, 1 }, 0xffcdc8c3, 0x80000000 }); break;
        case KnobLook::glass:
        {
            // The only look without a picture, and the only one that reacts to the mouse: its
            // opacity rises from 178 to 255 under it. The sphere's diameter is r, half the knob's
            // width, which leaves room for the ring around it.
            const auto glass = juce::Colour (0xff555555).withAlpha ((juce::uint8) (hover ? 255 : 178));
            drawGlassSphere (g, cx - r / 2, cy - r / 2, r, glass, 1.0f);
            drawKnobRing (g, slider, { cx, cy }, r, angle, startAngle, endAngle, juce::Colour (0xff555555),
                          juce::Colour (0xff555555).withAlpha ((juce::uint8) 0x33));
            break;
        }
    }

    // Drawn last, so that the pointer lies over the knob and the ring.
    drawKnobPointer (g, { cx, cy }, r, angle);
}

void ZelvLookAndFeel::drawKnobRing (juce::Graphics& g, juce::Slider& slider, juce::Point<float> centre, float r, float angle,
                                    float startAngle, float endAngle, juce::Colour on, juce::Colour off)
{
    // Tick i starts at startAngle + i * step and is counted as covering u, 0.6 of a step, with the
    // rest as a gap. An arc of 5 radians gives a step of 0.1 and a u of 0.06.
    constexpr int ticks = 50;
    const auto step = (endAngle - startAngle) / (float) ticks;
    const auto u = 0.6f * step;
    const auto thickness = juce::jmax (r / 30.0f, 1.0f);

    const auto minimum = slider.getMinimum(), maximum = slider.getMaximum();
    // A range that reaches below zero and is roughly symmetric lights up from the middle instead
    // of from the start. -50 to 50 has the sum 0 and qualifies; -60 to 0 has the sum -60 and does
    // not.
    const auto bipolar = minimum < 0 && maximum >= 0 && std::abs (minimum + maximum) < 20;
    const auto value = slider.getValue();
    const auto centreAngle = (startAngle + endAngle) / 2;
    // The lit span lies between the middle of the arc and the current angle. On a symmetric range
    // a positive value lights the part after the middle, a negative one the part before it.
    const auto low = value >= 0 ? centreAngle : angle;
    const auto high = value >= 0 ? angle : centreAngle;

    auto drawTick = [&] (float a, juce::Colour colour)
    {
        // Angles count clockwise from straight up, hence sine for x and minus cosine for y. A tick
        // covers the outer 16 per cent of the radius.
        const auto s = std::sin (a), c = std::cos (a);
        g.setColour (colour);
        g.drawLine ({ centre.x + 0.84f * r * s, centre.y - 0.84f * r * c, centre.x + r * s, centre.y - r * c }, thickness);
    };

    for (int i = 0; i < ticks; ++i)
    {
        const auto a = startAngle + (float) i * step;

        if (! bipolar)
        {
            // With a step of 0.1, a u of 0.06 and the angle 1.23 past the start, tick 11 is on,
            // tick 13 is off, and tick 12, covering 1.20 to 1.26, is cut by the angle. It gets
            // both colours, so a translucent off colour only tints it.
            if (a > angle)
                drawTick (a, off);
            else if (a + u <= angle)
                drawTick (a, on);
            else
            {
                drawTick (a, on);
                drawTick (a, off);
            }
            continue;
        }

        // For -50 to 50 at 25 on an arc from -2.5 to 2.5 the lit span is 0 to 1.25. Tick 20 at
        // -0.5 and tick 38 at 1.3 are off, tick 30 at 0.5 is on, and tick 37, covering 1.2 to
        // 1.26, crosses the end and goes to the branches below.
        if (a > high || a + u <= low)
            drawTick (a, off);
        else if (high > a + u && a > low)
            drawTick (a, on);
        else if (value > 0)
        {
            drawTick (a, on);

            // A positive span ends at the current angle, so only a tick that reaches past that end
            // is toned down with the off colour.
            if (high < a + u)
                drawTick (a, off);
        }
        else
        {
            // Here the order is reversed: the on colour goes last and lies on top of the off
            // colour.
            drawTick (a, off);
            drawTick (a, on);
        }
    }
}

void ZelvLookAndFeel::drawKnobPointer (juce::Graphics& g, juce::Point<float> centre, float r, float angle)
{
    const auto& pointer = getPicture (Image::knobPointer);

    // Leaving here also keeps the division by the picture's width below away from a missing
    // picture.
    if (! pointer.isValid())
        return;

    const auto iw = (float) pointer.getWidth(), ih = (float) pointer.getHeight();
    // Scales the pointer to 0.8 of the radius: a picture 80 wide on a knob with r = 50 is drawn 40
    // wide. It turns about a point one eighth along its length, here 5 pixels in, so a short tail
    // sticks out behind the knob's centre.
    const auto s = 0.8f * r / iw;
    const auto pivot = juce::Point<float> (iw * s / 8, (ih * s - 1) / 2);
    // An angle of 0 means straight up, while the unrotated picture extends along the x axis to the
    // right, so a quarter turn is taken off.
    const auto theta = angle - 1.570795f;

    g.setColour (juce::Colours::white);
    // The order matters: the pivot must sit at the origin when the rotation is applied, and only
    // then may the pointer move to the knob's centre. The pivot is measured in scaled pixels, so
    // the scaling comes first.
    g.drawImageTransformed (pointer.getImage(), juce::AffineTransform::scale (s)
                                                    .translated (-pivot.x, -pivot.y)
                                                    .rotated (theta)
                                                    .translated (centre.x, centre.y));
}

//==============================================================================
void ZelvLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    // JUCE's classic tab shape and fill, with the caption drawn here.
    juce::LookAndFeel_V2::drawTabButton (button, g, isMouseOver, isMouseDown);
}

void ZelvLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    // The caption is laid out as if the tab were horizontal, with length along the text and depth
    // across it; the transform then turns it into place. Tabs at the sides therefore swap the two.
    auto length = area.getWidth(), depth = area.getHeight();
    const auto orientation = button.getTabbedButtonBar().getOrientation();

    if (orientation == juce::TabbedButtonBar::TabsAtLeft || orientation == juce::TabbedButtonBar::TabsAtRight)
        std::swap (length, depth);

    juce::Font font (0.5f * depth);
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::GlyphArrangement glyphs;
    // Leaves a tenth of the length free at each end and allows one line for each 12 pixels of
    // depth, so a depth of 30 gives two.
    glyphs.addFittedText (font, button.getButtonText().trim(), 0.1f * length, 0, 0.8f * length, depth,
                          juce::Justification::centred, juce::jmax (1, (int) (depth / 12)), 0.0f);

    juce::AffineTransform transform;

    switch (orientation)
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            // A quarter turn anticlockwise from the bottom left corner makes the text read
            // upwards. Tabs at the right turn the other way from the top right corner and read
            // downwards.
            transform = transform.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform = transform.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            transform = transform.translated (area.getX(), area.getY());
            break;
    }

    juce::Colour colour;

    if (button.isFrontTab() && (button.isColourSpecified (juce::TabbedButtonBar::frontTextColourId)
                                 || isColourSpecified (juce::TabbedButtonBar::frontTextColourId)))
        colour = findColour (juce::TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (juce::TabbedButtonBar::tabTextColourId)
             || isColourSpecified (juce::TabbedButtonBar::tabTextColourId))
        colour = findColour (juce::TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting (1.0f);

    if (button.isFrontTab())
        colour = ZelvColours::teal;

    const auto alpha = ! button.isEnabled() ? 0.3f : (isMouseOver || isMouseDown) ? 1.0f : 0.8f;

    g.setColour (juce::Colours::black);
    // The offset is applied after the rotation, so the shadow falls to the lower left on the
    // screen whatever side the tabs are on. It must be drawn before the caption.
    glyphs.draw (g, transform.translated (-2, 1));

    g.setColour (colour.withMultipliedAlpha (alpha));
    glyphs.draw (g, transform);
}

void ZelvLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String&,
                                                 const juce::Justification&, juce::GroupComponent& group)
{
    using ZelvNameKeys::GroupFrame;

    // Only the group's name and size matter here: the title text and its position are ignored, so
    // no title is drawn.
    const auto w = (float) width, h = (float) height;
    const auto frame = ZelvNameKeys::groupFrame (group.getName());

    auto doubleOutline = [&]
    {
        // The second rectangle is moved by one pixel, which makes the left and top edges look two
        // pixels thick. The lambda leaves black as the current colour, so callers must set their
        // own colour after it.
        g.setColour (juce::Colours::black);
        g.drawRect (juce::Rectangle<float> (0, 0, w, h), 1);
        g.drawRect (juce::Rectangle<float> (1, 1, w, h), 1);
    };

    switch (frame)
    {
        case GroupFrame::panel:
        case GroupFrame::panelWithStrip:
            // Darkens what lies behind the group, more at the top (0x60) than at the bottom
            // (0x20), so the background still shows through.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x60000000), 0, 0, juce::Colour (0x20000000), 0, h, false));
            g.fillRect (juce::Rectangle<float> (0, 0, w, h));

            if (frame == GroupFrame::panelWithStrip)
            {
                g.setColour (juce::Colour (0x60000000));
                // Laid over the gradient, so the 24 pixels at the left come out darker than the
                // rest of the panel. The outline follows, so that neither fill covers it.
                g.fillRect (juce::Rectangle<float> (0, 0, 24, h));
            }

            doubleOutline();
            break;

        case GroupFrame::outline:
            g.setColour (ZelvColours::mutedText);
            g.drawRoundedRectangle (6, 6, w - 12, h - 12, 4, 1);
            break;

        case GroupFrame::standard:
            g.setColour (juce::Colour (0x20000000));
            g.fillRect (juce::Rectangle<float> (0, 0, w, h));
            doubleOutline();
            g.setColour (ZelvColours::frameOutline);
            g.drawRoundedRectangle (6, 6, w - 12, h - 12, 4, 1);
            break;
    }
}
