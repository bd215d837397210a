#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The page of a gallery sheet: a title, then rows of items, each with a caption under it, on
// the editor's wood. Items are added left to right and wrap at the sheet's width; the sheet
// takes the height its items need when finished.
class ZelvGalleryGrid : public juce::Component
{
public:
    explicit ZelvGalleryGrid (const juce::String& title, int width = 1024);

    // Adds the item at that size, captioned; returns it.
    template <typename ComponentType>
    ComponentType& add (std::unique_ptr<ComponentType> item, int width, int height, const juce::String& caption = {})
    {
        auto& added = *item;
        place (std::move (item), width, height, caption);
        return added;
    }

    // Starts a new row, with a heading when one is given.
    void newRow (const juce::String& heading = {});
    // Lays the last row out and sets the sheet's height.
    void finish();

    void paint (juce::Graphics&) override;

    static constexpr int margin = 16;
    static constexpr int gap = 14;
    static constexpr int captionHeight = 36;

private:
    struct Caption { juce::Rectangle<int> area; juce::String text; bool heading; };

    static juce::Font captionFont();
    void place (std::unique_ptr<juce::Component> item, int width, int height, const juce::String& caption);

    juce::String title;
    juce::OwnedArray<juce::Component> items;
    std::vector<Caption> captions;
    juce::Point<int> cursor;
    int rowHeight = 0;
};
