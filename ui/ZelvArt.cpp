/*
 * Looks pictures up in the embedded resources by name and draws them through transforms that work
 * in design pixels. A picture holds a normal and, where there is one, a double-size rendering;
 * every drawing method ends in the draw that takes a source rectangle, which picks the rendering
 * and converts the coordinates. A missing resource gives an invalid image, and drawing that does
 * nothing.
 */
#include "ui/ZelvArt.h"

#include "ZelvEditorData.h"

namespace
{
// The resource name the binary data gives a rendered file: "lamp_lit.png" -> "lamp_lit_png",
// "lamp_lit.2x.png" -> "lamp_lit_2x_png".
juce::String resourceName (const juce::String& name, bool doubleSize)
{
    return name + (doubleSize ? "_2x_png" : "_png");
}

juce::Image decode (const juce::String& resource)
{
    int size = 0;

    // The image cache recognises a picture by the address of its data, so asking again for an
    // embedded picture can reuse the decoded image.
    if (auto* data = ZelvEditorData::getNamedResource (resource.toRawUTF8(), size))
        return juce::ImageCache::getFromMemory (data, size);

    return {};
}
}

// A double-size rendering without a valid normal one is dropped too, since its size cannot be
// twice zero.
ZelvArt::Picture::Picture (juce::Image designSize, juce::Image doubleSize)
    : normal (std::move (designSize)), doubled (std::move (doubleSize))
{
    // A double-size rendering that is not twice the design size would be drawn misplaced.
    if (doubled.isValid() && (doubled.getWidth() != 2 * normal.getWidth() || doubled.getHeight() != 2 * normal.getHeight()))
        doubled = {};
}

const juce::Image& ZelvArt::Picture::renderingFor (const juce::Graphics& g) const
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The small margin over 1 keeps rounding noise in the scale from switching renderings: 1.0
    // draws the normal one, 1.5 the doubled one.
    return doubled.isValid() && scale > 1.01f ? doubled : normal;
}

void ZelvArt::Picture::draw (juce::Graphics& g, juce::Rectangle<float> destination, juce::Rectangle<float> source) const
{
    if (! isValid() || destination.isEmpty() || source.isEmpty())
        return;

    const auto& image = renderingFor (g);
    // For a picture 40 wide whose doubled rendering is 80 wide the factor is 2, and a source of x
    // 10, width 20 becomes x 20, width 40.
    const auto factor = (float) image.getWidth() / (float) normal.getWidth();
    const auto from = source * factor;  // in the rendering's pixels; may reach past its edges
    const auto part = from.getSmallestIntegerContainer().getIntersection (image.getBounds());

    if (part.isEmpty())
        return;

    // With that x range drawn to x 100, width 60, the scale is 1.5: pixel 20 lands on 100 and
    // pixel 60 on 160.
    const auto toDestination = juce::AffineTransform::translation (-from.getX(), -from.getY())
                                   .scaled (destination.getWidth() / from.getWidth(), destination.getHeight() / from.getHeight())
                                   .translated (destination.getX(), destination.getY());

    // The clipped image starts at its own origin, so the part's offset is put back before the
    // mapping applies.
    g.drawImageTransformed (image.getClippedImage (part),
                            juce::AffineTransform::translation ((float) part.getX(), (float) part.getY()).followedBy (toDestination));
}

void ZelvArt::Picture::draw (juce::Graphics& g, juce::Rectangle<float> destination) const
{
    draw (g, destination, getBounds().toFloat());
}

void ZelvArt::Picture::drawAt (juce::Graphics& g, float x, float y) const
{
    draw (g, getBounds().toFloat().withPosition (x, y));
}

void ZelvArt::Picture::drawWithin (juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement) const
{
    if (isValid())
        draw (g, placement.appliedTo (getBounds().toFloat(), area));
}

void ZelvArt::Picture::drawThreeSlice (juce::Graphics& g, juce::Rectangle<int> area, int caps) const
{
    // With a picture 60 wide, caps of 10 and an area 200 wide, source pixels 9 to 51 fill 9 to
    // 191, and the caps are then drawn over both ends.
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();
    const auto iw = (float) getWidth(), ih = (float) getHeight();
    const auto c = (float) caps;
    const auto x = (float) area.getX(), y = (float) area.getY();

    // The middle reaches one pixel under each cap, so that no seam shows at fractional scales.
    draw (g, { x + c - 1, y, w - 2 * c + 2, h }, { c - 1, 0, iw - 2 * c + 2, ih });
    draw (g, { x, y, c, h }, { 0, 0, c, ih });
    draw (g, { x + w - c, y, c, h }, { iw - c, 0, c, ih });
}

ZelvArt::Picture ZelvArt::get (const juce::String& name)
{
    return { decode (resourceName (name, false)), decode (resourceName (name, true)) };
}

bool ZelvArt::exists (const juce::String& name)
{
    int size = 0;
    return ZelvEditorData::getNamedResource (resourceName (name, false).toRawUTF8(), size) != nullptr;
}

juce::StringArray ZelvArt::names()
{
    // The list the build renders from: "name scales" lines, '#' comments.
    int size = 0;
    auto* data = ZelvEditorData::getNamedResource ("art_txt", size);
    juce::StringArray result;

    if (data == nullptr)
        return result;

    for (auto line : juce::StringArray::fromLines (juce::String::fromUTF8 (static_cast<const char*> (data), size)))
    {
        // A line "lamp 2 # note" is cut to "lamp 2", and its first word is taken as the name.
        line = line.upToFirstOccurrenceOf ("#", false, false).trim();

        if (line.isNotEmpty())
            result.add (line.upToFirstOccurrenceOf (" ", false, false));
    }

    return result;
}

const void* ZelvArt::getData (const juce::String& name, int& sizeInBytes)
{
    sizeInBytes = 0;
    return ZelvEditorData::getNamedResource (resourceName (name, false).toRawUTF8(), sizeInBytes);
}
