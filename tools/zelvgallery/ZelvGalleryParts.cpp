#include "ZelvGalleryParts.h"

#include "ui/ZelvArt.h"
#include "ui/ZelvNameKeys.h"

namespace ZelvGalleryParts
{
namespace
{
// A component that paints with a function.
class Painted : public juce::Component
{
public:
    // The function runs at each repaint, long after the call that made it, so the lambdas passed
    // in capture their values by copy.
    explicit Painted (std::function<void (juce::Graphics&, juce::Component&)> f) : painter (std::move (f)) {}
    void paint (juce::Graphics& g) override { painter (g, *this); }

private:
    std::function<void (juce::Graphics&, juce::Component&)> painter;
};

// A button painted under the mouse or pressed, as a mouse would make it (a button asks the
// desktop's mouse otherwise, and forgets a state set on it when it is shown).
class PressedButton : public juce::TextButton
{
public:
    PressedButton (const juce::String& name, Press p) : juce::TextButton (name), press (p) {}

    void paintButton (juce::Graphics& g, bool over, bool down) override
    {
        // The fixed state is added to the real one: down paints as both over and down, over paints
        // as over only, and up leaves JUCE's own flags as they are.
        juce::TextButton::paintButton (g, over || press != Press::up, down || press == Press::down);
    }

private:
    const Press press;
};

// Shared by openMenuSize() and openMenu(), which must agree on the row height or the rows would
// not fill the menu.
constexpr int menuItemHeight = 34;
}

std::unique_ptr<juce::TextButton> button (const juce::String& name, const juce::String& caption, bool toggled, Press press, bool enabled)
{
    auto b = std::make_unique<PressedButton> (name, press);
    b->setButtonText (caption);
    b->setClickingTogglesState (true);
    b->setToggleState (toggled, juce::dontSendNotification);
    b->setEnabled (enabled);

    // The colours a menu button takes when it is made.
    if (ZelvNameKeys::isMenuButton (name))
    {
        // Set on the button itself, so these win over the look-and-feel's colours; the On text
        // colour applies while the button is toggled, the Off one otherwise.
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xffb1b6b1));
        b->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
        b->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff544c42));
    }

    return b;
}

std::unique_ptr<juce::ToggleButton> toggle (bool on, bool enabled)
{
    auto t = std::make_unique<juce::ToggleButton>();
    t->setToggleState (on, juce::dontSendNotification);
    t->setEnabled (enabled);
    return t;
}

std::unique_ptr<juce::Label> label (const juce::String& name, const juce::String& text, juce::Font font,
                                    juce::Justification justification)
{
    auto l = std::make_unique<juce::Label> (name, text);
    l->setFont (font);
    l->setJustificationType (justification);
    return l;
}

std::unique_ptr<juce::Slider> knob (const juce::String& name, double minimum, double maximum, double value, bool enabled)
{
    auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalDrag, juce::Slider::NoTextBox);
    s->setName (name);
    // The range comes before the value, because a slider limits its value to the current range: 64
    // set while JUCE's default range of 0 to 10 still held would end as 10.
    s->setRange (minimum, maximum);
    s->setValue (value, juce::dontSendNotification);
    s->setEnabled (enabled);
    return s;
}

std::unique_ptr<juce::GroupComponent> group (const juce::String& name, const juce::String& text)
{
    return std::make_unique<juce::GroupComponent> (name, text);
}

std::unique_ptr<juce::ComboBox> comboBox (const juce::String& name, const juce::StringArray& items, int selectedIndex, bool enabled)
{
    auto box = std::make_unique<juce::ComboBox> (name);
    // Item ids start at 1 because JUCE keeps id 0 for "nothing selected". The selection below goes
    // by zero-based index, so index 0 picks id 1, and -1 picks nothing.
    box->addItemList (items, 1);
    box->setSelectedItemIndex (selectedIndex, juce::dontSendNotification);
    box->setEnabled (enabled);
    return box;
}

// Finds the size at which openMenu() should be shown. The widest item sets the width, never below
// 60, and 8 pixels are added each way for a 4-pixel border on every side. Three items give a
// height of 3 * 34 + 8 = 110; an empty list gives 68 x 8.
juce::Rectangle<int> openMenuSize (const juce::StringArray& items)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    int width = 60;

    for (auto& item : items)
    {
        int w = 0, h = 0;
        // Only the width is used; the ideal height in h is dropped, since each row is
        // menuItemHeight tall.
        look.getIdealPopupMenuItemSize (item, false, menuItemHeight, w, h);
        width = juce::jmax (width, w);
    }

    return { 0, 0, width + 8, items.size() * menuItemHeight + 8 };
}

std::unique_ptr<juce::Component> openMenu (const juce::StringArray& items, int highlighted, int ticked)
{
    return std::make_unique<Painted> ([items, highlighted, ticked] (juce::Graphics& g, juce::Component& c)
    {
        auto& look = c.getLookAndFeel();
        look.drawPopupMenuBackground (g, c.getWidth(), c.getHeight());

        for (int i = 0; i < items.size(); ++i)
        {
            // Rows start inside the 4-pixel border that openMenuSize() allows for: row 2 begins at
            // 4 + 2 * 34 = 72.
            const auto area = juce::Rectangle<int> (4, 4 + i * menuItemHeight, c.getWidth() - 8, menuItemHeight);
            // An index outside the list, such as -1, highlights or ticks no row.
            look.drawPopupMenuItem (g, area, false, true, i == highlighted, i == ticked, false, items[i], {}, nullptr, nullptr);
        }
    });
}

std::unique_ptr<juce::Component> onPicture (std::unique_ptr<juce::Component> item, const juce::String& name, int border)
{
    struct Holder : public juce::Component
    {
        Holder (std::unique_ptr<juce::Component> i, const juce::String& n, int b) : item (std::move (i)), art (ZelvArt::get (n)), inset (b)
        {
            addAndMakeVisible (*item);
        }

        // The item follows the holder's size, so it gets its bounds once the caller sizes the
        // holder.
        void resized() override { item->setBounds (getLocalBounds().reduced (inset)); }

        void paint (juce::Graphics& g) override
        {
            // The middle of the picture, where a page's labels stand.
            g.setOpacity (1.0f);
            // The source area leaves out 20 pixels at the left and right and 60 at the top and
            // bottom: a 200 x 300 picture gives its middle 160 x 180, stretched over the whole
            // holder.
            art.draw (g, getLocalBounds().toFloat(), art.getBounds().toFloat().reduced (20, 60));
        }

        std::unique_ptr<juce::Component> item;
        ZelvArt::Picture art;
        int inset;
    };

    return std::make_unique<Holder> (std::move (item), name, border);
}

std::unique_ptr<juce::Component> onPageBackground (std::unique_ptr<juce::Component> page, int top)
{
    struct Holder : public juce::Component
    {
        Holder (std::unique_ptr<juce::Component> p, int t) : page (std::move (p)), art (ZelvArt::get ("background_page")), top (t)
        {
            addAndMakeVisible (*page);
            setSize (page->getWidth(), page->getHeight());
        }

        void paint (juce::Graphics& g) override
        {
            // The background is drawn over the whole 1024 x 612 design at its picture's scale.
            const auto scale = (float) art.getWidth() / 1024.0f;
            g.setOpacity (1.0f);
            // Cuts the page's slice out of the art in the art's own pixels. With art 2048 wide the
            // scale is 2, so a 900 x 400 page at top 100 takes the source area at (0, 200), 1800 x
            // 800.
            art.draw (g, getLocalBounds().toFloat(),
                      juce::Rectangle<float> (0.0f, (float) top, (float) getWidth(), (float) getHeight()) * scale);
        }

        std::unique_ptr<juce::Component> page;
        ZelvArt::Picture art;
        int top;
    };

    return std::make_unique<Holder> (std::move (page), top);
}

std::unique_ptr<juce::Component> picture (const juce::String& name, int maximumWidth, int maximumHeight)
{
    return std::make_unique<Painted> ([name, maximumWidth, maximumHeight] (juce::Graphics& g, juce::Component& c)
    {
        const auto art = ZelvArt::get (name);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRect (c.getLocalBounds());
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawRect (c.getLocalBounds());

        // Without this the art would be drawn at the 0.12 alpha of the frame colour set above.
        g.setOpacity (1.0f);
        const auto area = c.getLocalBounds().toFloat();

        // Art that fits both limits is centred at its own size; if either side is too large, it is
        // fitted inside the frame with a 2-pixel margin. With limits of 200 x 100, art of 180 x 90
        // keeps its size and art of 180 x 120 is fitted.
        if (art.getWidth() <= maximumWidth && art.getHeight() <= maximumHeight)
            art.draw (g, art.getBounds().toFloat().withCentre (area.getCentre()));
        else
            art.drawWithin (g, area.reduced (2));
    });
}
}
