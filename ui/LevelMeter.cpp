/*
 * Turns two level values into rows of coloured segments. A change message only asks for a repaint;
 * paint() then reads both values afresh through levelOf(), and drawChannel() converts each to a
 * segment count and draws it. No level is stored here, so several messages before one repaint cost
 * one drawing.
 */
#include "ui/LevelMeter.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"

#include <cmath>

namespace
{
constexpr juce::uint32 redSegment = 0xffff0000;
constexpr juce::uint32 yellowSegment = 0xffffff00;
constexpr juce::uint32 cyanSegment = 0xff3edef2;
constexpr juce::uint32 unlitSegment = 0xcc000000;

// Segments count from 0 at the quiet end. With 11 lit, 0 to 10 are coloured, 10 being yellow, and
// 11 stays dark; only 12 lights the red one.
juce::Colour segmentColour (int segment, int lit)
{
    if (segment >= lit)
        return juce::Colour (unlitSegment);

    if (segment == LevelMeter::segments - 1)
        return juce::Colour (redSegment);

    if (segment == LevelMeter::segments - 2)
        return juce::Colour (yellowSegment);

    return juce::Colour (cyanSegment);
}
}

LevelMeter::LevelMeter() = default;

LevelMeter::~LevelMeter() = default;

void LevelMeter::bindToParameters (ZelvContext& context)
{
    bindToParameters (ZelvWidgetServices::of (context, false));
}

void LevelMeter::bindToParameters (const ZelvWidgetServices& services)
{
    auto* registry = services.registry;
    // Without a registry the links hold nothing, and levelOf() then reads as 0.
    levelLeft.attach (registry != nullptr ? registry->getDoubleParameter (ZelvIds::LEVEL_LEFT) : nullptr);
    levelRight.attach (registry != nullptr ? registry->getDoubleParameter (ZelvIds::LEVEL_RIGHT) : nullptr);
    repaint();
}

void LevelMeter::setHorizontal (bool shouldBeHorizontal)
{
    horizontal = shouldBeHorizontal;
    repaint();
}

void LevelMeter::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

double LevelMeter::levelOf (const ZelvBroadcasterLink<ZelvDoubleParameter, ZelvParameter>& level) const
{
    return level ? level->getDisplayValue() : 0.0;
}

int LevelMeter::litSegments (double level)
{
    // Tested first because NaN passes through jlimit, and its conversion to int is undefined.
    if (! std::isfinite (level))
        return 0;

    // In the default rounding mode 2.5 gives 2, 3.5 gives 4, and 14 is held to 12.
    return (int) std::nearbyint (juce::jlimit (0.0, (double) segments, level));
}

void LevelMeter::paint (juce::Graphics& g)
{
    drawChannel (g, 0, getWidth(), getHeight(), levelOf (levelLeft));
    drawChannel (g, 1, getWidth(), getHeight(), levelOf (levelRight));
}

void LevelMeter::drawChannel (juce::Graphics& g, int channel, int width, int height, double value) const
{
    const int lit = litSegments (value);
    const int length = horizontal ? width : height;
    const int breadth = horizontal ? height : width;
    const int half = breadth / 2;
    // A length of 126 gives a pitch of 10: the first segment starts at 4 and is 8 long when
    // horizontal, 5 when vertical.
    const float pitch = (float) (length - 6) / (float) segments;
    const float across = (float) ((channel == 1 ? half : 0) + 3);

    for (int i = 0; i < segments; ++i)
    {
        // y grows downwards, so a vertical bar draws its highest segment first.
        const int segment = horizontal ? i : segments - 1 - i;
        const float along = (float) i * pitch + 3.0f + 0.1f * pitch;

        g.setColour (segmentColour (segment, lit));

        if (horizontal)
            g.fillRect (juce::Rectangle<float> (along, across, 0.8f * pitch, (float) (half - 6)));
        else
            g.fillRect (juce::Rectangle<float> (across, along, (float) (half - 6), 0.5f * pitch));
    }
}
