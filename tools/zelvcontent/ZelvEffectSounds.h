#pragma once

#include "ZelvTextTable.h"

// The two short sounds that are compiled into the program: the metronome's click and the
// bag valve's "plop". Their shapes are set in resources/sound/effects.txt.
class ZelvEffectSounds
{
public:
    struct Sound
    {
        std::vector<float> samples;
        double sampleRate = 44100;
    };

    // A struck, woody click: decaying partials over a very short noise burst.
    static Sound click (const ZelvTextTable::Section& section);
    // The valve: a soft low thump as the flap closes, a short leathery flap and a rush of air.
    static Sound plop (const ZelvTextTable::Section& section);
};
