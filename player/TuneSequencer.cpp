/*
 * Steps a cursor through a tune by the time of each audio block. For BWW, advance uses up entry
 * lengths that enterEntry works out as it goes, carrying gracenote time over to later notes; for
 * MIDI, fillBlock sends the events up to a tick clock and remembers the key sent for each note-on.
 * start must come first, since it sets the tune and clears both cursors.
 */
#include "player/TuneSequencer.h"

#include <cmath>

void TuneSequencer::start (const Tune* newTune, double graceUnit) noexcept
{
    tune = newTune;
    rewind (graceUnit);
}

void TuneSequencer::rewind (double graceUnit) noexcept
{
    entryIndex = 0;
    entryElapsed = entryLength = graceCarry = 0.0;
    eventIndex = 0;
    tickTime = 0.0;
    position = seconds = 0.0;
    forgetHeldKeys();

    // The first entry's length must be known before advance compares against it.
    if (! isPastEnd())
        enterEntry (graceUnit);
}

//==============================================================================
bool TuneSequencer::isPastEnd() const noexcept
{
    // A MIDI tune counts as past the end, so the BWW methods leave it alone.
    return tune == nullptr || ! tune->isBww() || entryIndex >= (int) tune->entries.size();
}

void TuneSequencer::enterEntry (double graceUnit) noexcept
{
    const auto& entry = tune->entries[(size_t) entryIndex];

    if (entry.grace)
    {
        // The time factor also scales beatsPerSecond, so it cancels out: a gracenote lasts equally
        // long in seconds whatever the time signature.
        entryLength = graceUnit * tune->timeFactor * entry.graceUnits();
        graceCarry += entryLength;
        return;
    }

    // The gracenotes before a melody note take their time from it.
    entryLength = entry.duration - graceCarry;
    graceCarry = 0.0;

    // A note of 0.2 beats after 0.3 beats of gracenotes gets length 0, and the remaining 0.1 is
    // taken from the next melody note or rest.
    if (entryLength < 0.0)
    {
        graceCarry = -entryLength;
        entryLength = 0.0;
    }
}

bool TuneSequencer::advance (double beats, double graceUnit, TuneNoteChanges* starts, int transposition) noexcept
{
    if (isPastEnd())
        return false;

    // A NaN, infinite or negative move counts as 0; the loop below still runs and passes entries
    // that have nothing left.
    auto a = std::isfinite (beats) && beats > 0.0 ? beats : 0.0;
    const auto count = (int) tune->entries.size();
    double passed = 0.0; // beats of the move before the current entry

    // An entry that ends within the advance (or right at its end) is passed, so an entry that
    // lasts nothing is never the one left sounding.
    while (entryElapsed + a >= entryLength)
    {
        // With 0.75 of a 1-beat entry elapsed, a move of 0.5 uses 0.25 to finish it, so the next
        // entry starts at passed = 0.25 with 0.25 still to go.
        const auto rest = entryLength - entryElapsed;
        a = std::fmax (0.0, a - rest);
        passed += std::fmax (0.0, rest);
        ++entryIndex;
        entryElapsed = 0.0;

        if (entryIndex >= count)
        {
            if (starts != nullptr)
                starts->addAtBeat (passed, -1);

            return false;
        }

        enterEntry (graceUnit);

        if (starts != nullptr)
            starts->addAtBeat (passed, currentNote (transposition));
    }

    entryElapsed += a;
    return true;
}

bool TuneSequencer::seek (double beats, double graceUnit) noexcept
{
    rewind (graceUnit);
    const auto stillPlaying = advance (beats, graceUnit);
    // advance does not touch position, so it is set here, to the requested beat even when that
    // lies past the end.
    position = std::isfinite (beats) && beats > 0.0 ? beats : 0.0;
    return stillPlaying;
}

int TuneSequencer::currentNote (int transposition) const noexcept
{
    if (isPastEnd())
        return -1;

    const auto note = tune->entries[(size_t) entryIndex].note;

    // Tested before transposing, or a rest moved up by 12 would become note 11.
    if (note < 0)
        return -1;

    const auto moved = note + transposition;
    return moved >= 0 && moved <= 127 ? moved : -1;
}

double TuneSequencer::beatsPerSecond (double tempo) const noexcept
{
    const auto factor = tune != nullptr && tune->isBww() ? tune->timeFactor : 1.0;
    return tempo / 60.0 * factor;
}

double TuneSequencer::secondsOf (double p, double tempo) const noexcept
{
    const auto speed = beatsPerSecond (tempo);
    return speed > 0.0 ? p / speed : 0.0;
}

//==============================================================================
bool TuneSequencer::allEventsSent() const noexcept
{
    return tune == nullptr || eventIndex >= (int) tune->events.size();
}

void TuneSequencer::seekMidi (double p) noexcept
{
    if (tune == nullptr)
        return;

    tickTime = p / tune->quartersPerTick;
    // Going back to the first event makes the next fillBlock send everything before the new
    // position at sample 0.
    eventIndex = 0;
    position = p;
    forgetHeldKeys();
}

void TuneSequencer::fillBlock (int numSamples, double sampleRate, double tempo, int transposition) noexcept
{
    if (tune == nullptr || numSamples <= 0 || sampleRate <= 0.0 || tempo <= 0.0)
        return;

    auto& out = tune->blockEvents;
    out.clear();

    const auto& events = tune->events;
    // At 48000 Hz, tempo 60 and 0.01 quarters per tick, 480 samples span 1 tick, and an event half
    // a tick in lands on sample 240.
    const auto ticks = numSamples / sampleRate * tempo / 60.0 / tune->quartersPerTick;
    const auto samplesPerTick = tune->quartersPerTick * 60.0 / tempo * sampleRate;

    // An event exactly at the block's end waits for the next block.
    while (eventIndex < (int) events.size() && events[(size_t) eventIndex].tick < tickTime + ticks)
    {
        const auto& event = events[(size_t) eventIndex++];
        const auto offset = (int) juce::jlimit (0.0, (double) (numSamples - 1), (event.tick - tickTime) * samplesPerTick);
        const auto status = event.bytes[0];
        const auto kind = status & 0xf0;

        if ((kind == 0x90 || kind == 0x80) && event.size >= 3)
        {
            // In MIDI a note-on with velocity 0 is a release, so it must follow the sent key as
            // well.
            const bool noteOn = kind == 0x90 && event.bytes[2] > 0;
            const auto key = keyOnCourse (status & 0x0f, event.bytes[1] & 0x7f, noteOn, transposition);

            if (key < 0)
                continue;

            const juce::uint8 moved[3] = { status, (juce::uint8) key, event.bytes[2] };
            out.addEvent (moved, 3, offset);
        }
        else
        {
            out.addEvent (event.bytes, event.size, offset);
        }
    }

    tickTime += ticks;
    position = tickTime * tune->quartersPerTick;
    seconds += numSamples / sampleRate;
}

int TuneSequencer::keyOnCourse (int channel, int key, bool noteOn, int transposition) noexcept
{
    auto& sent = sentKeys[(size_t) channel][(size_t) key];

    if (noteOn)
    {
        const auto moved = key + transposition;
        // The value fits in juce::int8 because sent keys stay within 0..127, leaving the negatives
        // free as marks.
        sent = (juce::int8) (moved >= 0 && moved <= 127 ? moved : -2);
        return sent >= 0 ? moved : -1;
    }

    // A release goes out with the key its note-on went out with, whatever the transposition now.
    const auto moved = sent == -2 ? -1 : sent == -1 ? key + transposition : (int) sent;
    // Key 60 sent as 62 is released as 62 even if the transposition is now 5; after that the slot
    // is empty again.
    sent = -1;
    return moved >= 0 && moved <= 127 ? moved : -1;
}

// Needed before the first event: sentKeys is created filled with 0, which would read as key 0
// having been sent.
void TuneSequencer::forgetHeldKeys() noexcept
{
    for (auto& channel : sentKeys)
        channel.fill (-1);
}
