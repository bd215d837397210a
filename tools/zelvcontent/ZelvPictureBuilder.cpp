/*
 * Draws a bagpipe from the figures of one table section and encodes the image as PNG. draw paints
 * from back to front: drones and their cord, then the bag with its stripes and shading, then
 * blowpipe, chanter and finger holes, so changing the order changes what hides what. Positions
 * derive from the untilted bag rectangle and from fractions of the picture's size, which lets one
 * layout serve different sizes. The pipes share drawPipe and differ only in end points, width,
 * flare and number of mounts.
 */
#include "ZelvPictureBuilder.h"

#include <stdexcept>

namespace
{
juce::Colour colourOf (const ZelvTextTable::Section& s, const juce::String& key, juce::Colour fallback)
{
    const auto text = s.get (key).trim();
    // Colours are written as RRGGBB in hexadecimal and made fully opaque by the top byte, so
    // "3b2412" becomes 0xff3b2412. An empty value takes the fallback.
    return text.isEmpty() ? fallback : juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) text.getHexValue32()));
}

std::vector<juce::Colour> coloursOf (const ZelvTextTable::Section& s, const juce::String& key)
{
    std::vector<juce::Colour> colours;

    // Spaces and commas both separate, so "2b3a67, b22222" also yields an empty token, which is
    // skipped. An empty value gives an empty list.
    for (auto& token : juce::StringArray::fromTokens (s.get (key), " ,", ""))
        if (token.isNotEmpty())
            colours.push_back (juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) token.getHexValue32())));

    return colours;
}

// A turned wooden pipe from `from` to `to`, widening by `flare` at its far end, with mounts.
void drawPipe (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width, float flare,
               juce::Colour wood, juce::Colour mount, int mounts)
{
    const auto line = juce::Line<float> (from, to);
    const auto length = line.getLength();
    const auto angle = line.getAngle();
    // The shapes below are laid out on an upright pipe that starts at the origin and ends at y =
    // -length. The line's angle is measured clockwise from straight up, so this rotation and shift
    // bring that pipe onto the real line.
    const auto transform = juce::AffineTransform::rotation (angle).translated (from);

    juce::Path body;
    body.startNewSubPath (-width / 2, 0);
    body.lineTo (-width * flare / 2, -length);
    body.lineTo (width * flare / 2, -length);
    body.lineTo (width / 2, 0);
    body.closeSubPath();
    body.applyTransform (transform);

    // Light from the upper left, across the pipe.
    const auto across = juce::Point<float> (std::cos (angle), std::sin (angle)) * width * 0.6f;
    const auto middle = (from + to) * 0.5f;
    // The gradient runs at right angles to the pipe over 1.2 times its base width. For an upright
    // pipe that is from left to right, bright to dark.
    g.setGradientFill (juce::ColourGradient (wood.brighter (0.6f), middle - across, wood.darker (0.5f), middle + across, false));
    g.fillPath (body);

    g.setColour (mount);

    for (int i = 0; i < mounts; ++i)
    {
        // Mounts sit in the middle of equal parts of the pipe: three of them fall at 1/6, 1/2 and
        // 5/6. Their width follows the flare, so halfway up a pipe with flare 1.9 a ring is 1.45 *
        // 1.25, about 1.81 times the base width.
        const auto t = (i + 0.5f) / mounts;
        const auto w = width * (1.0f + (flare - 1.0f) * t) * 1.25f;
        juce::Path ring;
        ring.addRoundedRectangle (-w / 2, -length * t - width * 0.18f, w, width * 0.36f, width * 0.12f);
        ring.applyTransform (transform);
        g.fillPath (ring);
    }

    juce::Path cap;
    // The cap reaches 0.3 widths beyond the end and 0.15 back over it, which covers the edge of
    // the body.
    cap.addRoundedRectangle (-width * flare * 0.65f, -length - width * 0.3f, width * flare * 1.3f, width * 0.45f, width * 0.15f);
    cap.applyTransform (transform);
    g.fillPath (cap);
}
}

juce::Image ZelvPictureBuilder::draw (const ZelvTextTable::Section& s)
{
    const auto width = (int) s.getDouble ("width", 880);
    const auto height = (int) s.getDouble ("height", 540);
    const auto drones = s.getNumbers ("drone_lengths");
    const auto wood = colourOf (s, "wood", juce::Colour (0xff3b2412));
    const auto mount = colourOf (s, "mounts", juce::Colour (0xffd8d0c0));
    const auto bag = colourOf (s, "bag", juce::Colour (0xff2b3a67));
    const auto stripes = coloursOf (s, "tartan");
    const auto cord = colourOf (s, "cords", juce::Colour (0xffb22222));
    const auto chanterLength = (float) s.getDouble ("chanter_length", 0.45);
    const auto bagSize = (float) s.getDouble ("bag_size", 1.0);

    if (width < 64 || height < 64 || drones.size() > 4)
        throw std::runtime_error ((s.where() + ": the picture needs a size and at most four drones").toStdString());

    // The image starts out transparent, so whatever the shapes leave uncovered shows the
    // background behind the picture.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto w = (float) width, h = (float) height;

    // The bag: a tilted rounded shape in the middle, with its cover's stripes.
    const auto bagArea = juce::Rectangle<float> (w * 0.36f * bagSize, h * 0.3f * bagSize).withCentre ({ w * 0.42f, h * 0.56f });
    juce::Path bagPath;
    bagPath.addRoundedRectangle (bagArea, bagArea.getHeight() * 0.45f);
    // Tilts only the path, about 20 degrees anticlockwise around its centre. bagArea stays upright
    // and remains the reference for the stocks and stripes below.
    bagPath.applyTransform (juce::AffineTransform::rotation (-0.35f, bagArea.getCentreX(), bagArea.getCentreY()));

    // Drones first (behind the bag), fanned out from the bag's top over the shoulder.
    const auto stock = juce::Point<float> (bagArea.getCentreX() + bagArea.getWidth() * 0.12f, bagArea.getY() + bagArea.getHeight() * 0.15f);
    std::vector<juce::Point<float>> middles;

    for (size_t i = 0; i < drones.size(); ++i)
    {
        // Spreads the drones evenly from -0.2 to 0.4 radians: three get -0.2, 0.1 and 0.4. A
        // single drone takes the middle, 0.1, which also avoids dividing by zero.
        const auto spread = drones.size() > 1 ? (float) i / (float) (drones.size() - 1) : 0.5f;
        const auto angle = -0.2f + 0.6f * spread;
        // A drone length is a share of the room between the stock and a margin of 4 % at the top,
        // so values up to 1 keep the pipe's end below that margin whatever its slant.
        const auto length = (stock.y - h * 0.04f) * (float) drones[i];
        const auto from = stock + juce::Point<float> ((float) i * w * 0.025f, 0);
        const auto to = from + juce::Point<float> (std::sin (angle) * length, -std::cos (angle) * length);
        drawPipe (g, from, to, w * 0.022f, 1.9f, wood, mount, 3);
        middles.push_back (from + (to - from) * 0.55f);
    }

    // The cord tying the drones together.
    if (middles.size() > 1)
    {
        g.setColour (cord);
        juce::Path cords;
        cords.startNewSubPath (middles.front());

        // The control point lies 5 % of the height below the midpoint of two drones. A quadratic
        // curve goes half of the way to it, so the cord sags by 2.5 %.
        for (size_t i = 1; i < middles.size(); ++i)
            cords.quadraticTo ((middles[i - 1] + middles[i]) * 0.5f + juce::Point<float> (0, h * 0.05f), middles[i]);

        g.strokePath (cords, juce::PathStrokeType (w * 0.005f));
    }

    g.setColour (bag);
    g.fillPath (bagPath);

    {
        // Limits the clipping to this block; without the saved state the outline, blowpipe and
        // chanter would be cut off at the bag's edge too.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (bagPath);

        // Runs through the colours six times, so two colours give twelve upright and twelve level
        // bands. Without colours the loop does not run, and the modulo never sees a zero.
        for (size_t i = 0; i < stripes.size() * 6; ++i)
        {
            g.setColour (stripes[i % stripes.size()].withAlpha (0.55f));
            const auto x = bagArea.getX() - w * 0.1f + (float) i * w * 0.045f;
            g.fillRect (juce::Rectangle<float> (x, 0, w * 0.014f, h));
            g.fillRect (juce::Rectangle<float> (0, bagArea.getY() - h * 0.1f + (float) i * h * 0.05f, w, h * 0.012f));
        }

        // Comes after the stripes so that light and shadow fall on them as well as on the bag.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.25f), bagArea.getX(), bagArea.getY(),
                                                 juce::Colours::black.withAlpha (0.35f), bagArea.getRight(), bagArea.getBottom(), false));
        g.fillPath (bagPath);
    }

    g.setColour (bag.darker (0.7f));
    g.strokePath (bagPath, juce::PathStrokeType (w * 0.004f));

    // The blowpipe, up to the left, and the chanter, down from the bag's front.
    const auto blowStock = juce::Point<float> (bagArea.getX() + bagArea.getWidth() * 0.25f, bagArea.getY() + bagArea.getHeight() * 0.1f);
    drawPipe (g, blowStock, blowStock + juce::Point<float> (-w * 0.09f, -h * 0.25f), w * 0.016f, 0.8f, wood, mount, 1);

    const auto chanterStock = juce::Point<float> (bagArea.getX() + bagArea.getWidth() * 0.22f, bagArea.getBottom() - bagArea.getHeight() * 0.05f);
    // The chanter takes a share of the way down to 97 % of the height. A length of 0.45 gives 0.81
    // of it; from about 0.56 upwards it takes the whole way, and very small values still leave a
    // fifth.
    const auto chanterEnd = chanterStock + juce::Point<float> (-w * 0.04f, (h * 0.97f - chanterStock.y) * juce::jlimit (0.2f, 1.0f, chanterLength * 1.8f));
    drawPipe (g, chanterStock, chanterEnd, w * 0.026f, 1.45f, wood, mount, 1);

    // Finger holes along the chanter.
    g.setColour (juce::Colours::black);

    for (int i = 1; i <= 7; ++i)
    {
        // The seven holes run from 25 % to 85 % of the chanter in steps of 10 %, clear of both
        // ends.
        const auto p = chanterStock + (chanterEnd - chanterStock) * (0.15f + 0.1f * (float) i);
        g.fillEllipse (juce::Rectangle<float> (w * 0.008f, w * 0.008f).withCentre (p));
    }

    return image;
}

juce::MemoryBlock ZelvPictureBuilder::toPng (const juce::Image& image)
{
    // PNG keeps the alpha channel, so the transparent background survives the encoding.
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image, out))
        throw std::runtime_error ("could not encode a PNG picture");

    return out.getMemoryBlock();
}
