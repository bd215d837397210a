// Fuzz target of the tune readers: every input is read as BWW text and as a standard MIDI file,
// and what reads as a tune is played through the sequencer for a while, as the render would.
// Besides the sanitizers' findings, a tune whose lengths or notes leave their ranges stops the
// run.
#include "player/BWWTuneParser.h"
#include "player/MidiTuneParser.h"
#include "player/TuneSequencer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double graceUnit = 4.0 / 90.0;
constexpr int maxBlocks = 400;

void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "tune reader: %s\n", what);
        std::abort();
    }
}

bool finite (double x) { return std::isfinite (x); }

void playBww (const Tune& tune)
{
    require (finite (tune.length) && tune.length >= 0.0, "BWW length out of range");
    require (tune.timeFactor > 0.0 && finite (tune.timeFactor), "time factor out of range");

    for (const auto& e : tune.entries)
        require (finite (e.duration) && std::abs (e.duration) <= TuneNoteList::maxBeats, "entry length out of range");

    TuneSequencer sequencer;
    sequencer.start (&tune, graceUnit);

    for (int block = 0; block < maxBlocks && sequencer.advance (sequencer.beatsPerSecond (360.0) * 0.05, graceUnit); ++block)
    {
        const auto note = sequencer.currentNote (36);
        require (note >= -1 && note <= 127, "note out of range");
    }

    sequencer.seek (tune.length / 2.0, graceUnit);
    require (finite (sequencer.position), "position out of range");
}

void playMidi (const Tune& tune)
{
    require (tune.quartersPerTick > 0.0 && finite (tune.quartersPerTick), "time unit out of range");
    require (tune.tempo > 0.0 && finite (tune.tempo), "tempo out of range");
    require (finite (tune.length) && tune.length >= 0.0, "MIDI length out of range");

    // The reader plays at the tempo within the player's range.
    const auto tempo = std::fmin (360.0, std::fmax (1.0, std::floor (tune.tempo + 0.5)));
    TuneSequencer sequencer;
    sequencer.start (&tune, graceUnit);

    const auto play = [&] (int blocks)
    {
        for (int block = 0; block < blocks && ! sequencer.allEventsSent(); ++block)
        {
            sequencer.fillBlock (4096, 48000.0, tempo, -36);

            for (const auto metadata : tune.blockEvents)
                require (metadata.samplePosition >= 0 && metadata.samplePosition < 4096 && metadata.numBytes > 0,
                         "event outside its block");
        }
    };

    play (maxBlocks);
    sequencer.seekMidi (tune.length / 2.0);
    play (4);
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    playBww (*BWWTuneParser::parse (data, size));

    if (auto midi = MidiTuneParser::parse (data, size, "fuzz"); midi.tune != nullptr)
        playMidi (*midi.tune);
    else
        require (midi.error.isNotEmpty(), "a refusal without a reason");

    return 0;
}
