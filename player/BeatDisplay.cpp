/*
 * Draws the metronome's beat as a row of glass spheres. The linked measure sets the lamp count,
 * and each paint works out the last lit lamp afresh from the current beat and switch, so no beat
 * is stored here. A change message updates the count if it comes from the measure, then asks for a
 * repaint.
 */
#include "player/BeatDisplay.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"

#include <cmath>

BeatDisplay::BeatDisplay() = default;

BeatDisplay::~BeatDisplay() = default;

void BeatDisplay::bindParameters (ZelvContext& context)
{
    if (context.globalSettings != nullptr)
        bindParameters (*context.globalSettings);
}

void BeatDisplay::bindParameters (ZelvAbstractParameterManager& globalSettings)
{
    beat.attach (globalSettings.getDoubleParameter (ZelvIds::METRONOME_BEAT));
    measure.attach (globalSettings.getStringEnumParameter (ZelvIds::METRONOME_MEASURE));
    on.attach (globalSettings.getBoolParameter (ZelvIds::METRONOME_ON));
    updateBeatsPerMeasure();
    repaint();
}

void BeatDisplay::updateBeatsPerMeasure()
{
    if (! measure)
        return;

    switch (measure->getSelectedValue())
    {
        case 1: lampCount = 1; break;
        case 2: lampCount = 2; break;
        case 3: lampCount = 3; break;
        case 4: lampCount = 4; break;
        case 5: lampCount = 6; break;
        default: break;
    }
}

int BeatDisplay::lastLitLamp (double beatValue, bool metronomeOn, int count)
{
    // The pause value is caught before the modulo: with four lamps, 16 would give (16 + 3) % 4 = 3
    // and light the whole row.
    if (! metronomeOn || count <= 0 || ! std::isfinite (beatValue) || (int) beatValue == noBeat)
        return -1;

    const auto lit = ((int) beatValue + count - 1) % count;
    // C++ keeps the sign of a remainder: beat -5 of 4 lamps gives -2, moved up to lamp 2.
    return lit < 0 ? lit + count : lit;
}

float BeatDisplay::lampDiameter (int width, int height)
{
    // The 25 pixels are the five gaps of a six-lamp row, so the size is the same for every
    // measure. At 296 by 40, 271 / 6 is 45 and the height of 40 wins.
    const auto fitting = (width - 25) / 6;
    const auto diameter = height < fitting ? (float) height : (float) (width - 25) / 6.0f;
    return juce::jmax (0.0f, diameter);
}

float BeatDisplay::lampX (int index, int count, float diameter, int width)
{
    // Four lamps of 40 in a width of 296 start at (296 - 160 - 15) / 2 = 60.5.
    return (float) index * (diameter + (float) gap)
           + ((float) width - (float) count * diameter - (float) (count * gap - gap)) * 0.5f;
}

void BeatDisplay::paint (juce::Graphics& g)
{
    if (! beat || ! measure || ! on)
        return;

    const auto diameter = lampDiameter (getWidth(), getHeight());

    if (diameter <= 0.0f)
        return;

    const auto lastLit = lastLitLamp (beat->getDoubleValue(), on->getBoolValue(), lampCount);

    for (int i = 0; i < lampCount; ++i)
        juce::LookAndFeel_V2::drawGlassSphere (g, lampX (i, lampCount, diameter, getWidth()), 0.0f, diameter,
                                               juce::Colour (i <= lastLit ? litColour : unlitColour), 0.5f);
}

void BeatDisplay::resized()
{
    updateBeatsPerMeasure();
}

void BeatDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (measure.isSource (source))
        updateBeatsPerMeasure();

    repaint();
}
