#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's pictures, compiled into the program: rendered at build time from the SVG files
// of resources/images/art (their list and scales: resources/images/art/art.txt) and looked up
// by name ("lamp_lit", "push_button_on").
//
// A picture has its design size (the pixels the editor's 1024 x 612 design gives it) and, for
// pictures drawn at about their own size, a second rendering at twice the pixels, which is
// drawn instead when the editor is scaled up, so that edges stay crisp.
//
// Pictures are decoded once through JUCE's image cache. Message thread only.
class ZelvArt
{
public:
    class Picture
    {
    public:
        Picture() = default;
        Picture (juce::Image designSize, juce::Image doubleSize);

        bool isValid() const { return normal.isValid(); }
        int getWidth() const { return normal.getWidth(); }
        int getHeight() const { return normal.getHeight(); }
        juce::Rectangle<int> getBounds() const { return normal.getBounds(); }
        bool hasDoubleSize() const { return doubled.isValid(); }

        // The rendering at design size (what pages hand to JUCE's image buttons).
        const juce::Image& getImage() const { return normal; }
        const juce::Image& getDoubleSizeImage() const { return doubled; }

        // Draws the part `source` (in design pixels) into `destination`, with the rendering
        // that suits the graphics context's scale, in the current colour's opacity.
        void draw (juce::Graphics& g, juce::Rectangle<float> destination, juce::Rectangle<float> source) const;
        void draw (juce::Graphics& g, juce::Rectangle<float> destination) const;
        // Draws it whole, at design size, at (x, y).
        void drawAt (juce::Graphics& g, float x, float y) const;
        // Scaled to fit inside `area`, keeping its proportions.
        void drawWithin (juce::Graphics& g, juce::Rectangle<float> area,
                         juce::RectanglePlacement placement = juce::RectanglePlacement::centred) const;
        // Over the whole of `area` in three slices: the left and right `caps` pixels keep their
        // width, the middle is stretched between them.
        void drawThreeSlice (juce::Graphics& g, juce::Rectangle<int> area, int caps) const;

    private:
        const juce::Image& renderingFor (const juce::Graphics& g) const;

        juce::Image normal, doubled;
    };

    // The picture of that name; an invalid picture when there is none.
    static Picture get (const juce::String& name);
    static bool exists (const juce::String& name);

    // The names of every picture of the set, in the order of the list.
    static juce::StringArray names();

    // The embedded bytes of a picture's rendering at design size (null, 0 when there is none):
    // for code that needs JUCE's own loaders (a drawable, an image cache key).
    static const void* getData (const juce::String& name, int& sizeInBytes);

    ZelvArt() = delete;
};
