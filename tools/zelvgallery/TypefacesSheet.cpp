/*
 * Shows one sample sentence in each numbered font style and then in JUCE's default font, a row for
 * each. A Specimen draws the sentence at three heights, so the rows can be compared size by size.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGallerySheets.h"

#include "ui/ZelvColours.h"
#include "ui/ZelvLookAndFeel.h"

namespace
{
// The literal is split after some escapes because a hex escape swallows every hex digit that
// follows it: without the split, the b, e and c of the next word would join the escape. The bytes
// are UTF-8, hence the CharPointer_UTF8 in paint.
const char* const sample = "Zelvane 4.1.3: Highland pipes, \xc3\xa9t\xc3\xa9 \xc3\xa0 Qu\xc3\xa9""bec, \xc2\xbf""Espa\xc3\xb1""a? 0123456789";

class Specimen : public juce::Component
{
public:
    Specimen (juce::Font f, juce::String description) : font (std::move (f)), text (std::move (description)) {}

    void paint (juce::Graphics& g) override
    {
        g.setColour (ZelvColours::text);
        auto area = getLocalBounds();

        for (auto height : { 14.0f, 20.0f, 32.0f })
        {
            // Replaces whatever height the font was made with, so the 20 passed in below has no
            // effect on the drawing.
            g.setFont (font.withHeight (height));
            g.drawText (juce::CharPointer_UTF8 (sample), area.removeFromTop ((int) height + 8), juce::Justification::centredLeft, true);
        }
    }

private:
    juce::Font font;
    juce::String text;
};
}

std::unique_ptr<juce::Component> makeTypefacesSheet (ZelvGalleryContext& sheet)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Typefaces");
    const char* const styleNames[] { "1: Voltaire (logo and titles)", "2: Cuprum (the text face)", "3: VT323 (displays)",
                                     "4: Roboto Slab Bold", "5: the clean face (Open Sans)", "6: the empty slot (a plain font, hence the text face)" };

    // Styles count from 1 and the array from 0, so styleNames needs an entry for every style up to
    // numFontStyles.
    for (int style = 1; style <= ZelvLookAndFeel::numFontStyles; ++style)
    {
        grid->newRow ("Font style " + juce::String (styleNames[style - 1]));
        grid->add (std::make_unique<Specimen> (sheet.lookAndFeel.getFontForStyle (style, 20), ""), 990, 84);
    }

    grid->newRow ("A font built from a name and a height (labels without a font style, combo boxes, menus)");
    grid->add (std::make_unique<Specimen> (juce::Font (20.0f), ""), 990, 84);

    grid->finish();
    return grid;
}
