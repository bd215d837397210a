/*
 * Turns the bytes of a MIDI file into one playable tune. The time format first fixes how many
 * position units a tick lasts, then the earliest tempo and time signature events adjust speed and
 * unit. Only after that is the fullest track copied, because the tune's length is its last tick
 * times the finished unit. A refusal returns at once with its reason, and the partly filled tune
 * is freed with its owner.
 */
#include "player/MidiTuneParser.h"

#include <cmath>

namespace
{
constexpr int tempoMeta = 0x51, timeSignatureMeta = 0x58;

bool isMetaOfType (const juce::MidiMessage& m, int type) noexcept
{
    const auto* raw = m.getRawData();
    return m.getRawDataSize() >= 2 && raw[0] == 0xff && raw[1] == type;
}

// The earliest meta event of the type over all tracks (at equal times the one of the lower
// track), or null. Each track is in time order.
const juce::MidiMessage* earliestMeta (const juce::MidiFile& file, int type)
{
    const juce::MidiMessage* earliest = nullptr;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto& track = *file.getTrack (t);

        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& m = track.getEventPointer (i)->message;

            if (! isMetaOfType (m, type))
                continue;

            if (earliest == nullptr || m.getTimeStamp() < earliest->getTimeStamp())
                earliest = &m;
            // A later match in this track cannot be earlier, so the search goes on with the next
            // track.
            break;
        }
    }

    return earliest;
}

// The meta event's data when it holds at least the given number of bytes, else null.
const juce::uint8* metaData (const juce::MidiMessage& m, int length)
{
    return m.getMetaEventLength() >= length ? m.getMetaEventData() : nullptr;
}

MidiTuneParser::Result refuse (const juce::String& reason)
{
    return { nullptr, reason };
}
}

MidiTuneParser::Result MidiTuneParser::parse (const void* data, size_t size, const juce::String& title)
{
    juce::MidiFile file;

    {
        // The stream reads the caller's bytes in place (false: no copy).
        juce::MemoryInputStream in (data, data == nullptr ? 0 : size, false);

        // Matching note-offs are not needed, and pairing them costs time in the square of a track's length.
        if (data == nullptr || ! file.readFrom (in, false))
            return refuse ("it is not a standard MIDI file, or it is cut short");
    }

    auto tune = std::make_unique<Tune>();
    tune->kind = Tune::Kind::midi;
    tune->title = title;
    tune->hasTempo = true;

    const int format = file.getTimeFormat();
    double tempo = 60.0;

    // Zero ticks per quarter would make the division below one by zero.
    if (format == 0)
        return refuse ("its time format is zero");

    if (format > 0)
    {
        // Ticks per quarter note.
        tune->quartersPerTick = 1.0 / (format & 0x7fff);

        if (const auto* m = earliestMeta (file, tempoMeta))
        {
            const auto* d = metaData (*m, 3);

            if (d == nullptr)
                return refuse ("its first tempo event is too short to read");

            // Three bytes, highest first: 07 A1 20 gives 500000 microseconds per quarter, and so
            // 60 / 0.5 = 120 quarters a minute.
            const auto microseconds = ((int) d[0] << 16) | ((int) d[1] << 8) | (int) d[2];

            if (microseconds == 0)
                return refuse ("its first tempo is zero");

            tempo = 60.0 / (microseconds / 1.0e6);
        }

        if (const auto* m = earliestMeta (file, timeSignatureMeta))
        {
            const auto* d = metaData (*m, 2);

            if (d == nullptr)
                return refuse ("its first time signature is too short to read");

            // Checked before the shift: the byte can reach 255, and shifting an int that far is
            // undefined.
            if (d[1] > maxDenominatorExponent)
                return refuse ("its first time signature has an impossible beat unit");

            // Tick length and tempo take the same factor, so the seconds do not change. Exponent 3
            // gives 4 / 8 = 0.5: at 480 ticks a quarter, 480 ticks become 0.5 units and 120 a
            // minute becomes 60, still half a second.
            const auto unit = 4.0 / (1 << d[1]);
            tune->quartersPerTick *= unit;
            tempo *= unit;
        }
    }
    else
    {
        // SMPTE time: frames per second (as a negative number) and ticks per frame.
        const int framesCode = -(int) (juce::int8) (format >> 8);
        const int ticksPerFrame = format & 0xff;
        const double framesPerSecond = framesCode == 29 ? 30.0 * 1000.0 / 1001.0 : (double) framesCode;

        if (ticksPerFrame == 0 || (framesCode != 24 && framesCode != 25 && framesCode != 29 && framesCode != 30))
            return refuse ("its time format is neither ticks per quarter note nor a known frame rate");

        // With 25 frames of 40 ticks a tick is 1 / 1000 of a unit, and at the tempo of 60 a unit
        // lasts one second.
        tune->quartersPerTick = 1.0 / (framesPerSecond * ticksPerFrame);
    }

    tune->tempo = tempo;

    // The track with the most events; the first of equals.
    const juce::MidiMessageSequence* chosen = nullptr;

    // Counting from zero with a strict comparison keeps empty tracks out, so chosen stays null
    // when no track holds an event.
    for (int t = 0; t < file.getNumTracks(); ++t)
        if (const auto* track = file.getTrack (t); track->getNumEvents() > (chosen != nullptr ? chosen->getNumEvents() : 0))
            chosen = track;

    if (chosen == nullptr)
        return refuse ("it holds no events");

    tune->events.reserve ((size_t) chosen->getNumEvents());
    double lastTick = 0.0;

    for (int i = 0; i < chosen->getNumEvents(); ++i)
    {
        const auto& m = chosen->getEventPointer (i)->message;
        // Taken before the size check: an event too long for a TuneEvent is left out but still
        // counts towards the length.
        lastTick = juce::jmax (lastTick, m.getTimeStamp());

        if (m.getRawDataSize() <= 0 || m.getRawDataSize() > TuneEvent::maxBytes)
            continue;

        TuneEvent event;
        event.tick = m.getTimeStamp();
        event.size = (juce::uint8) m.getRawDataSize();
        std::copy (m.getRawData(), m.getRawData() + event.size, event.bytes);
        tune->events.push_back (event);
    }

    // The chosen track had events, but all of them may have been too long to keep.
    if (tune->events.empty())
        return refuse ("it holds no events");

    tune->length = lastTick * tune->quartersPerTick;
    tune->reserveBlockEvents();
    return { std::move (tune), {} };
}
