/*
 * Lays out one key for each note of a list, in two staggered rows, and places a detune slider
 * beside the selected key. Binding attaches the parameters, and nearly every change then goes
 * through rebuild, which deletes the keys and sliders and makes them anew from the current lists,
 * size and mode. The change callback compares stored item versions, so a mere change of selection
 * moves the sliders without rebuilding. Until a registry is bound, rebuild does nothing.
 */
#include "ui/ZelvChanterKeyboard.h"

#include "engine/ZelvChanterSource.h"
#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/NotationManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"

namespace
{
int noteOf (const juce::WeakReference<ZelvParameter>& parameter)
{
    // A parameter that was deleted, never set or of another type gives note 0.
    auto* note = dynamic_cast<ZelvNoteParameter*> (parameter.get());
    return note != nullptr ? note->getNote() : 0;
}

bool switchIsOn (const juce::WeakReference<ZelvParameter>& parameter)
{
    auto* on = dynamic_cast<ZelvBoolParameter*> (parameter.get());
    return on != nullptr && on->getBoolValue();
}

juce::String name (int note) { return NotationManager::getNoteName (note); }
}

ZelvChanterKeyboard::ZelvChanterKeyboard() = default;

ZelvChanterKeyboard::~ZelvChanterKeyboard()
{
    // The parameters are let go first, so that none of them can call back while the keys and
    // sliders are being destroyed.
    inNoteParameter.reset();
    outNoteParameter.reset();
    secondNoteParameter.reset();
    chanterNoteParameter.reset();
    midiChanterOn.reset();
    keys.clear();
    scaleNoteSlider.reset();
    secondVoiceNoteSlider.reset();
}

void ZelvChanterKeyboard::bindToParameters (ZelvContext& instance, const juce::String& inNoteId,
                                            const juce::String& outNoteId, const juce::String& secondNoteId)
{
    context = &instance;
    registry = instance.getParameterRegistry();

    if (registry == nullptr)
        return;

    // These five are listened to and can trigger a rebuild. The three fetched below them are just
    // read when needed, so a change in one of those shows at the next rebuild or slider placement.
    midiChanterOn.attach (registry->getBoolParameter (ZelvIds::MIDI_CHANTER_ON));
    inNoteParameter.attach (registry->getNoteEnumParameter (inNoteId));
    outNoteParameter.attach (registry->getNoteEnumParameter (outNoteId));
    secondNoteParameter.attach (registry->getNoteEnumParameter (secondNoteId));
    chanterNoteParameter.attach (registry->getNoteEnumParameter (ZelvIds::CHANTER_NOTE));
    bb3Equivalent = registry->getNoteParameter (ZelvIds::MIDI_CURRENT_BB3_EQUIV);
    fundamental = registry->getNoteParameter (ZelvIds::FONDAMENTAL);
    modeManagementOn = registry->getBoolParameter (ZelvIds::MIDI_CHANTER_MODE_MGT_ON);
    rebuild();
}

bool ZelvChanterKeyboard::isOn (const ZelvBroadcasterLink<ZelvBoolParameter, ZelvParameter>& p) const
{
    return p.get() != nullptr && p->getBoolValue();
}

void ZelvChanterKeyboard::setSecondVoicePage (bool shouldShowSecondVoice)
{
    secondVoiceMode = shouldShowSecondVoice;
    rebuild();
}

void ZelvChanterKeyboard::setChanterTonality (bool shouldUseChanterTonality)
{
    // The flag changes the key texts alone, not which keys there are or where they stand.
    midiChanterTonality = shouldUseChanterTonality;
    rebuild();
}

int ZelvChanterKeyboard::tonalityOffset() const
{
    if (! isOn (midiChanterOn) || context == nullptr || context->getSource() == nullptr)
        return 0;

    auto* chanter = context->getSource()->getChanter();
    // The semitones from a key's note to the chanter's pitch: a fundamental of 57 against a
    // reference of 58 gives -1, and a key of note 60 is then named as 59. With the MIDI chanter
    // off, or without a source or chanter, notes are not shifted.
    return chanter != nullptr ? chanter->getFundamentalNote() - noteOf (bb3Equivalent) : 0;
}

bool ZelvChanterKeyboard::computeLayout (int numKeys)
{
    Layout l;
    // The pitch is the distance between neighbours in the same row, thus two keys on. With width
    // 820, height 300 and 9 keys: pitch 160, key width 90, key height 38, base 119 and a row step
    // of -13. The key count must be at least 1, as it is a divisor below.
    l.columnPitch = ((getWidth() - 20) / (numKeys + 1)) * 2;
    l.keyWidth = juce::jmin (l.columnPitch, 90);
    l.keyHeight = juce::jmin ((getHeight() - 130) / 2, 38);
    l.baseY = getHeight() - 2 * l.keyHeight - 105;
    l.rowStep = -(l.baseY / numKeys);

    // Too small a keyboard (or one not laid out yet) has no room for keys.
    if (l.keyWidth <= 0 || l.keyHeight <= 0 || l.baseY < 0)
        return false;

    // The layout is replaced only on success, so a failed attempt leaves the previous one in
    // place.
    layout = l;
    return true;
}

juce::Point<int> ZelvChanterKeyboard::keyOrigin (int l) const
{
    // Odd keys form the upper row, a quarter key width to the right of the even key before them
    // and on the same step. With the numbers above, key 1 is at (22, 119) and key 3 at (182, 93):
    // the rows rise to the right.
    if (l % 2 == 1)
        return { layout.columnPitch * (l - 1) / 2 + layout.keyWidth / 4, layout.baseY + layout.rowStep * (l - 1) };

    return { l * layout.columnPitch / 2, layout.baseY + l * layout.rowStep + layout.rowGap + layout.keyHeight };
}

juce::String ZelvChanterKeyboard::keyText (int u, int v, int d) const
{
    const auto chanterNames = midiChanterTonality;

    if (secondVoiceMode)
    {
        auto* chanter = context != nullptr && context->getSource() != nullptr ? context->getSource()->getChanter() : nullptr;
        // The harmony is asked for with the shifted note, so its answer is shifted too; the branch
        // that shows chanter names takes d off again.
        const auto s = chanter != nullptr ? chanter->harmonyNoteFor (d + v) : -1;

        if (chanterNames)
            return name (v) + "\n(" + name (s - d) + ")";

        return name (v + d) + "\n(" + name (s) + ")";
    }

    // A key whose incoming and outgoing notes agree shows one name, otherwise the incoming note
    // stands above the outgoing one.
    if (u == v)
        return chanterNames ? name (u) : name (u + d);

    return chanterNames ? name (u) + "\n>" + name (v) : name (u + d) + "\n>" + name (v + d);
}

void ZelvChanterKeyboard::rebuild()
{
    if (registry == nullptr)
        return;

    // With the MIDI chanter on, a key pairs the incoming and outgoing notes at the same index, so
    // the two lists must run in parallel. With it off, both lists are the chanter's notes.
    const auto midiOn = isOn (midiChanterOn);
    auto* keyList = midiOn ? inNoteParameter.get() : chanterNoteParameter.get();
    auto* labelList = midiOn ? outNoteParameter.get() : chanterNoteParameter.get();
    // The old keys are gone from here on; a pointer to a key must not be kept across a rebuild.
    keys.clear();

    const int n = keyList != nullptr && labelList != nullptr ? keyList->getNumItems() : 0;
    laidOut = n >= 1 && computeLayout (n);

    if (laidOut)
    {
        const auto d = tonalityOffset();
        const auto fundamentalNote = noteOf (fundamental);

        for (int l = 0; l < n; ++l)
        {
            const auto u = keyList->getItemNote (l);
            const auto v = labelList->getItemNote (l);
            auto* key = keys.add (new NoteChanterComponent (*this, l, *registry, *labelList, keyList->getItemValue (l),
                                                            midiOn, u + d == fundamentalNote, d));
            key->setButtonText (keyText (u, v, d));
            const auto origin = keyOrigin (l);
            // Nine tenths of the key width leaves a gap between keys: a width of 90 gives a key of
            // 81.
            key->setBounds (origin.x + 10, origin.y + 17, (int) (layout.keyWidth * 0.9), layout.keyHeight + 16);
            addAndMakeVisible (key);
        }
    }

    // The versions are noted even when no keys could be laid out, with -1 for a missing parameter,
    // so that the callback reacts only to later changes of the lists.
    inItemsVersion = inNoteParameter.get() != nullptr ? inNoteParameter->getItemsVersion() : -1;
    outItemsVersion = outNoteParameter.get() != nullptr ? outNoteParameter->getItemsVersion() : -1;
    secondItemsVersion = secondNoteParameter.get() != nullptr ? secondNoteParameter->getItemsVersion() : -1;
    chanterItemsVersion = chanterNoteParameter.get() != nullptr ? chanterNoteParameter->getItemsVersion() : -1;

    // The sliders are made again because their width follows the key width, and then return to the
    // remembered key if they were shown.
    makeSliders();
    placeNoteSliders (sliderKeyIndex, slidersShown);
}

void ZelvChanterKeyboard::makeSliders()
{
    const auto make = [this] (const char* sliderName, const char* parameterId)
    {
        auto slider = std::make_unique<ZelvSlider> (sliderName);
        slider->setRange (-12.0, 12.0, 1.0);
        slider->setSliderStyle (juce::Slider::IncDecButtons);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff0000));
        slider->setSize ((int) (layout.keyWidth * 0.9), 40);
        slider->attachParameter (registry, parameterId);
        addChildComponent (*slider);
        slider->toFront (false);
        return slider;
    };

    scaleNoteSlider = make ("scaleNoteSlider", ZelvIds::MIDI_CHANTER_DETUNE);
    secondVoiceNoteSlider = make ("secondVoiceNoteSlider", ZelvIds::CHANTER_SECOND_DETUNE);
}

void ZelvChanterKeyboard::placeNoteSliders (int keyIndex, bool show)
{
    // Both values are kept so that rebuild can repeat the placement.
    sliderKeyIndex = keyIndex;
    // The second voice page needs no switch; the scale slider needs both the MIDI chanter and its
    // mode management on.
    slidersShown = show && ((switchIsOn (modeManagementOn) && isOn (midiChanterOn)) || secondVoiceMode);

    if (! juce::isPositiveAndBelow (keyIndex, keys.size()))
        slidersShown = false;  // no such key: nothing to stand beside

    if (scaleNoteSlider == nullptr || secondVoiceNoteSlider == nullptr)
        return;

    if (slidersShown)
    {
        const auto origin = keyOrigin (keyIndex);
        const auto centreX = (int) (layout.keyWidth * 0.9 * 0.5 + origin.x + 10);
        // The centre lies 10 pixels outside the key, above it for the upper row and below it for
        // the lower. For a key height of 38 the key spans origin.y + 17 to + 71, and the centres
        // are at + 7 and + 81.
        const auto centreY = keyIndex % 2 == 1 ? origin.y + 7 : origin.y + layout.keyHeight + 43;

        for (auto* slider : { scaleNoteSlider.get(), secondVoiceNoteSlider.get() })
            slider->setCentrePosition (centreX, centreY);
    }

    // Both sliders share one position, so at most one of them may be visible.
    secondVoiceNoteSlider->setVisible (slidersShown && secondVoiceMode);
    scaleNoteSlider->setVisible (slidersShown && ! secondVoiceMode);

    for (auto* slider : { scaleNoteSlider.get(), secondVoiceNoteSlider.get() })
        slider->toFront (false);
}

void ZelvChanterKeyboard::resized()
{
    rebuild();
}

void ZelvChanterKeyboard::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (inNoteParameter.isSource (source))
    {
        if (inNoteParameter->getItemsVersion() != inItemsVersion)
            rebuild();
    }
    else if (secondNoteParameter.isSource (source))
    {
        if (secondNoteParameter->getItemsVersion() != secondItemsVersion)
            rebuild();
    }
    else if (outNoteParameter.isSource (source))
    {
        // The rebuild must come before the selection is handled, since the search below goes
        // through the new keys.
        if (outNoteParameter->getItemsVersion() != outItemsVersion)
            rebuild();

        const auto selected = outNoteParameter->getSelectedValue();

        if (selected == -1)
        {
            placeNoteSliders (0, false);
        }
        else
        {
            NoteChanterComponent* key = nullptr;

            for (auto* k : keys)
                if (k->getValue() == selected)
                    key = k;

            // The fundamental's key gets no slider placement: the sliders keep their place and
            // visibility.
            if (key == nullptr || ! key->isFundamentalKey())
                placeNoteSliders (outNoteParameter->indexOfValue (selected), true);
        }
    }
    else if (midiChanterOn.isSource (source))
    {
        // The switch changes the note lists, the tonality offset and the slider condition
        // together, so everything is made anew.
        rebuild();
    }
    else if (chanterNoteParameter.isSource (source))
    {
        // Its selection is the keys' own business; new notes (another chanter) need new keys
        // while the keys are the chanter's notes.
        if (chanterNoteParameter->getItemsVersion() != chanterItemsVersion && ! isOn (midiChanterOn))
            rebuild();
    }
}
