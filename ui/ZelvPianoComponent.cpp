/*
 * Draws a piano whose keys span the notes of a bound note parameter and whose width is always a
 * whole number of white keys. bindToParameters attaches the parameters and calls updateRange,
 * which reads the notes, moves black ends out to white keys, counts the white keys and, once a
 * layout exists, fits the piano again. Change messages lead back into updateRange or a plain
 * repaint. The first resized with a width records the room; later fits measure against that record
 * and not against the current bounds.
 */
#include "ui/ZelvPianoComponent.h"

#include "engine/ZelvContext.h"
#include "params/NotationManager.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvColours.h"

namespace
{
const juce::Colour ivory { 0xfff3eee4 };
const juce::Colour ivoryShade { 0xffd9d0c1 };
const juce::Colour ebony { 0xff1c1816 };
const juce::Colour ebonyShine { 0xff4a423d };
}

ZelvPianoComponent::ZelvPianoComponent (juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
    setMidiChannel (midiChannel);
    setScrollButtonsVisible (false);

    setColour (whiteNoteColourId, ivory);
    setColour (blackNoteColourId, ebony);
    setColour (keyDownOverlayColourId, ZelvColours::teal.withAlpha (0.8f));
    setColour (mouseOverKeyOverlayColourId, ZelvColours::lightTeal.withAlpha (0.3f));
    setColour (keySeparatorLineColourId, ZelvColours::woodDark.withAlpha (0.55f));
    setColour (shadowColourId, ZelvColours::woodDark.withAlpha (0.5f));
    setColour (textLabelColourId, ZelvColours::frameOutline);
}

ZelvPianoComponent::~ZelvPianoComponent()
{
    noteParameter.reset();
    notationParameter.reset();
}

void ZelvPianoComponent::bindToParameters (ZelvContext& context, const juce::String& id)
{
    notation = context.notation;

    // Without global settings the notation link stays as it was; the note link below is dropped in
    // every case, so an empty id leaves the piano unlinked with the range it last had.
    if (context.globalSettings != nullptr)
        notationParameter.attach (context.globalSettings->getStringEnumParameter (ZelvIds::NOTATION));

    noteParameter.reset();
    noteParameterId.clear();

    if (id.isEmpty())
        return;

    noteParameterId = id;

    if (auto* registry = context.getParameterRegistry())
        noteParameter.attach (registry->getNoteEnumParameter (id));

    // The remembered version belongs to the parameter bound before, and two parameters may carry
    // the same number, so it is forgotten to make updateRange read the new items.
    itemsVersion = -1;
    updateRange();
}

bool ZelvPianoComponent::isBlackKey (int note)
{
    // The remainder of a negative number is negative in C++, hence the second step: -2 gives -2,
    // then 10, a black key.
    switch (((note % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

juce::Range<int> ZelvPianoComponent::keyRangeFor (int lowestNote, int highestNote)
{
    if (isBlackKey (lowestNote))
        --lowestNote;

    if (isBlackKey (highestNote))
        ++highestNote;

    // The limits come after the widening and keep the ends white, since both 0 (C) and 127 (G) are
    // white keys. For example 61 to 70 becomes 60 to 71.
    return { juce::jlimit (0, 127, lowestNote), juce::jlimit (0, 127, highestNote) };
}

void ZelvPianoComponent::updateRange()
{
    auto* p = noteParameter.get();

    // Each message of the note choice arrives here, so the version check skips those that left the
    // items alone.
    if (p == nullptr || p->getItemsVersion() == itemsVersion)
        return;

    itemsVersion = p->getItemsVersion();

    // These starting values survive together only when there are no items: any note either lowers
    // the first or raises the second.
    int lowest = 255, highest = 0;

    for (int i = 0; i < p->getNumItems(); ++i)
    {
        const auto note = juce::jmax (0, p->getItemNote (i));
        lowest = juce::jmin (lowest, note);
        highest = juce::jmax (highest, note);
    }

    // The default 60 to 78 ends on a black key, so it becomes 60 to 79, which holds 12 white keys.
    if (lowest == 255 && highest == 0)
    {
        lowest = defaultLowest;
        highest = defaultHighest;
    }

    const auto keys = keyRangeFor (lowest, highest);

    // A new range makes the base class lay itself out at once, while whiteKeyCount is still the
    // old count; the fit further down must therefore come after the counting.
    if (keys.getStart() != getRangeStart() || keys.getEnd() != getRangeEnd())
        setAvailableRange (keys.getStart(), keys.getEnd());

    whiteKeyCount = 0;

    // The end of the range is itself a key here, unlike the usual exclusive end of a juce::Range,
    // hence the <=.
    for (int note = keys.getStart(); note <= keys.getEnd(); ++note)
        if (! isBlackKey (note))
            ++whiteKeyCount;

    if (laidOut)
    {
        fitToRoom();
        // Called directly because setSize sends no resized when the size is unchanged, as when the
        // range moves but keeps its number of white keys.
        resized();
    }

    repaint();
}

int ZelvPianoComponent::keyWidthFor (int roomWidth) const
{
    if (whiteKeyCount <= 0 || roomWidth <= 0)
        return 0;

    // Whole pixels only: with 12 white keys a room of 500 gives 41, so 492 pixels are used, and a
    // room of 1000 gives 83, cut to 80.
    return juce::jmin (roomWidth / whiteKeyCount, widestKey);
}

void ZelvPianoComponent::fitToRoom()
{
    const auto fitted = keyWidthFor (availableBounds.getWidth());

    if (fitted <= 0)
        return;  // no room, or no range yet: the layout waits

    // Both setters can re-enter resized and so this method; by then the value being set already
    // matches, which ends the recursion.
    if ((float) fitted != getKeyWidth())
        setKeyWidth ((float) fitted);

    setSize (fitted * whiteKeyCount, availableBounds.getHeight());
}

void ZelvPianoComponent::resized()
{
    if (! laidOut)
    {
        availableBounds = getBounds();

        if (availableBounds.getWidth() > 0)
        {
            // Set before the fit, because the fit shrinks the piano and re-enters resized, which
            // would otherwise record the shrunken bounds as the room.
            laidOut = true;
            fitToRoom();
        }
    }
    else
    {
        fitToRoom();
    }

    juce::MidiKeyboardComponent::resized();
}

juce::String ZelvPianoComponent::getWhiteNoteText (int midiNoteNumber)
{
    if (notation == nullptr || midiNoteNumber % 12 != 0)
        return {};

    return NotationManager::getNoteName (midiNoteNumber);
}

void ZelvPianoComponent::paintKeyState (juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver) const
{
    if (isDown)
    {
        g.setColour (findColour (keyDownOverlayColourId));
        g.fillRect (area);
    }

    if (isOver)
    {
        g.setColour (findColour (mouseOverKeyOverlayColourId));
        g.fillRect (area);
    }
}

void ZelvPianoComponent::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    g.setGradientFill ({ ivory, area.getX(), area.getY(), ivoryShade, area.getX(), area.getBottom(), false });
    g.fillRect (area);

    // The front edge of the key.
    g.setColour (ivoryShade.darker (0.15f));
    // The edge is 3% of the key's height, at most 8 pixels: 6 for a key 200 high, 8 for one 400
    // high.
    g.fillRect (area.withTop (area.getBottom() - juce::jmin (8.0f, area.getHeight() * 0.03f)));

    paintKeyState (g, area, isDown, isOver);

    if (const auto text = getWhiteNoteText (midiNoteNumber); text.isNotEmpty())
    {
        const auto height = juce::jlimit (10.0f, 22.0f, getKeyWidth() * 0.32f);
        g.setColour (isDown ? juce::Colours::white : textColour);
        g.setFont (juce::Font (height));
        g.drawFittedText (text, area.reduced (2.0f, 0.0f).withTrimmedBottom (12.0f).toNearestInt(),
                          juce::Justification::centredBottom, 1, 0.7f);
    }

    g.setColour (lineColour);
    // Each white key draws only its left line; the last one adds the right line. That relies on
    // keyRangeFor ending the range on a white key.
    g.fillRect (area.withWidth (1.0f));

    if (midiNoteNumber == getRangeEnd())
        g.fillRect (area.withLeft (area.getRight() - 1.0f));
}

void ZelvPianoComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                        juce::Colour noteFillColour)
{
    g.setColour (noteFillColour);
    g.fillRect (area);

    // A sheen along the key's top, narrower towards the front.
    const auto top = area.reduced (area.getWidth() * 0.14f, 0.0f).withTrimmedBottom (area.getHeight() * 0.12f);
    g.setGradientFill ({ ebonyShine, top.getX(), top.getY(), noteFillColour, top.getX(), top.getBottom(), false });
    g.fillRoundedRectangle (top, 2.0f);

    // Painted last so that the tint covers the sheen as well.
    paintKeyState (g, area, isDown, isOver);
}

void ZelvPianoComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (noteParameter.isSource (source))
        updateRange();
    else if (notationParameter.isSource (source))
        repaint();  // the C keys' names, also when the range stays the same
}
