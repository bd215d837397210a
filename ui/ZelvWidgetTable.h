#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <span>

class ZelvContext;

// A page's widgets as data. A page lists its widgets once, in creation order, as rows
// (name, kind, text key, parameter, bounds, look), and one builder creates, binds, places and
// owns them; the page then looks widgets up by the row's field name and adds what no row says
// (its own drawing, special listeners).
//
//     const ZelvWidgetRow tonePage[] {
//         { "tonePanel", "new group", ZelvWidgetRow::zelvGroup, "", "", { 10, 40, 300, 120 } },
//         { "laLabel", "laLabel_lcd", ZelvWidgetRow::valueLabel, "_la", "LA3_FREQUENCY",
//           { 12, 8, 60, 18 }, { .fontHeight = 20, .fontStyle = 3, .parent = "tonePanel" } } };
//     widgets.build (tonePage, this, this);
//     widgets.get<ZelvLabel> ("laLabel").setTextColour (...);
//
// Message thread only. The widgets live as long as the table (the page's member); a widget is
// deleted before the page it was added to.
struct ZelvWidgetRow
{
    enum Kind
    {
        label,          // ZelvLabel with a text key; bound to a parameter, the parameter's caption
        valueLabel,     // ZelvLabel showing its parameter's value
        zelvGroup,      // ZelvGroupComponent with a translated title
        plainGroup,     // juce::GroupComponent, not bound
        textButton,     // ZelvTextButton (a switch when bound to a bool parameter)
        imageButton,    // ZelvImageButton with pictures from the art set
        rotarySlider,   // ZelvSlider, rotary with horizontal drag, no text box
        stepperSlider,  // ZelvSlider with increment and decrement buttons, no text box
        linearSlider,   // ZelvSlider, horizontal bar, no text box
        comboBox,       // ZelvComboBox
        textEditor,     // ZelvTextEditor showing its parameter's value, or a translated text
        presetLabel,    // ZelvPresetLabel over PRESET_NAME and PRESET_MODIFIED
        levelMeter      // LevelMeter over LEVEL_LEFT and LEVEL_RIGHT
    };

    // Everything of a row that most rows leave at its default.
    struct Look
    {
        float fontHeight = 15.0f;
        int fontStyle = 0;                                     // labels: the look-and-feel's style
        juce::Justification justification = juce::Justification::centredLeft;
        juce::uint32 colour = 0;      // buttons: the "on" colour; labels: the text colour (0: none)
        bool listened = false;        // buttons and sliders: the page listens to it
        bool global = false;          // bound in the global settings, else in the preset registry
        const char* parent = nullptr; // the field of the row it lies in (nullptr: the page)
        // Image buttons: the pictures for normal, mouse-over and down, and the overlays of the
        // down and mouse-over pictures (an opaque overlay paints the picture's shape in it).
        const char* normalPicture = nullptr;
        const char* overPicture = nullptr;
        const char* downPicture = nullptr;
        juce::uint32 downOverlay = 0;
        juce::uint32 overOverlay = 0;
        bool stretchPicture = false;  // image buttons: stretched to the button instead of kept in proportion
    };

    const char* field;        // the page's name for the widget, unique in the table
    const char* name;         // the component name, which carries the look keys
    Kind kind;
    const char* textKey;      // translation key of the text or caption ("" none)
    const char* parameterId;  // the bound parameter ("": translation only)
    juce::Rectangle<int> bounds;
    Look look {};
};

class ZelvWidgetTable
{
public:
    explicit ZelvWidgetTable (ZelvContext& context);
    ~ZelvWidgetTable();

    // Creates the rows' widgets in order, adds each to its parent (the page, or the widget of the
    // row named as its parent), binds and places it; it shows unless its parameter is hidden
    // (then it shows when the parameter does). Listened buttons and sliders get the
    // given listeners. A parent named but not found, or a field given twice, is a programming
    // error (asserted) and the widget goes to the page.
    template <size_t numRows>
    void build (const ZelvWidgetRow (&rows)[numRows], juce::Component& page,
                juce::Button::Listener* buttonListener = nullptr, juce::Slider::Listener* sliderListener = nullptr)
    {
        for (const auto& row : rows)
            add (row, page, buttonListener, sliderListener);
    }

    juce::Component& add (const ZelvWidgetRow& row, juce::Component& page,
                          juce::Button::Listener* buttonListener = nullptr,
                          juce::Slider::Listener* sliderListener = nullptr);

    // The widget of a field; null when there is none (or it is of another class for get).
    juce::Component* find (const juce::String& field) const;
    template <typename Widget>
    Widget& get (const juce::String& field) const
    {
        auto* widget = dynamic_cast<Widget*> (find (field));
        jassert (widget != nullptr);
        return *widget;
    }

    // The field of a widget the table made ("" for any other component): for listeners that
    // dispatch on which widget spoke.
    juce::String fieldOf (const juce::Component* widget) const;

    // Puts the widgets of those fields back where their rows place them (a page's resized).
    void placeAsBuilt (std::span<const char* const> fieldsToPlace);

    int size() const { return widgets.size(); }
    const juce::StringArray& fields() const { return fieldNames; }

private:
    std::unique_ptr<juce::Component> create (const ZelvWidgetRow& row,
                                             juce::Button::Listener* buttonListener,
                                             juce::Slider::Listener* sliderListener);

    ZelvContext& context;
    juce::StringArray fieldNames;
    juce::Array<juce::Rectangle<int>> rowBounds;  // parallel to fieldNames
    juce::OwnedArray<juce::Component> widgets;   // in creation order; deleted last first

    JUCE_DECLARE_NON_COPYABLE (ZelvWidgetTable)
};
