/*
 * Keeps one keyboard key in step with a note choice and passes its note on to the NEXT_NOTE
 * parameter. The choice's change messages set the lit state, while selectItem writes the other way
 * and returns the note that requestNote can then send. Both parameters are looked up anew at each
 * use, because either may have gone.
 */
#include "ui/ZelvNoteKey.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"

ZelvNoteKey::ZelvNoteKey (ZelvNoteEnumParameter& parameter, ZelvAbstractParameterManager& registry, int itemValue)
    : value (itemValue)
{
    setColour (juce::TextButton::buttonColourId, juce::Colour (keyColour));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (keyOnColour));
    noteParameter.attach (&parameter);
    nextNote = registry.getNoteParameter (ZelvIds::NEXT_NOTE);
    // Lights the key at once if its item is already selected, without waiting for a change
    // message.
    showSelection();
}

ZelvNoteKey::~ZelvNoteKey() = default;

void ZelvNoteKey::setItemFlag (bool flagged)
{
    itemFlag = flagged;
    fontStyle = flagged ? juce::Font::italic : juce::Font::plain;
}

void ZelvNoteKey::showSelection()
{
    // Sent without notification, so that showing the selection does not count as a click.
    if (auto* p = noteParameter.get())
        setToggleState (p->getSelectedValue() == value, juce::dontSendNotification);
}

std::optional<int> ZelvNoteKey::selectItem()
{
    auto* p = noteParameter.get();

    if (p == nullptr)
        return {};

    p->setSelectedValue (value, false);
    return p->getNoteOfValue (value);
}

void ZelvNoteKey::requestNote (int note)
{
    // A parameter that is gone or of another type gives null here, and the request is dropped.
    if (auto* next = dynamic_cast<ZelvNoteParameter*> (nextNote.get()))
        next->setNote (note, false);
}

void ZelvNoteKey::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (noteParameter.isSource (source))
        showSelection();
    else
        otherChange (source);
}

juce::Colour ZelvNoteKey::getTextColour() const
{
    // The fundamental outranks the flag when a key has both.
    if (isFundamental)
        return juce::Colour (fundamentalTextColour);

    return juce::Colour (itemFlag ? flaggedTextColour : plainTextColour);
}

void ZelvNoteKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto background = findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                         : juce::TextButton::buttonColourId);
    getLookAndFeel().drawButtonBackground (g, *this, background, highlighted, down);

    // A key 20 pixels high gets 12-pixel text, and from 30 pixels up it stays at 18; the lower
    // limit of 1 keeps the font valid on a key without height.
    const auto height = (float) juce::jmin (0.6 * getHeight(), 18.0);
    g.setFont (juce::Font (juce::Font::getDefaultSerifFontName(), juce::jmax (1.0f, height), fontStyle));
    g.setColour (getTextColour());
    g.drawFittedText (getButtonText(), 0, 4, getWidth() - 2, getHeight() - 8, juce::Justification::centred, 10, 0.0f);
}
