#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The factory presets as set-ups of the factory instruments, and the package that carries
// their lists ("zelvane_presets.ZVL", one "presets/<group>.PST" per group). Each set-up is
// played into a real engine instance and written by its own preset writer.
class ZelvFactoryPresets
{
public:
    struct Drone
    {
        const char* sample;
        bool on;
        double gain, pan;
    };

    // Reverb and equaliser of one voice (chanter or drones).
    struct Colour
    {
        bool reverbOn;
        double reverbAmount, reverbWidth, reverbSize;
        bool eqOn;
        double bass, mid, treble;
    };

    struct SetUp
    {
        const char* group;
        const char* name;
        const char* chanter;
        const char* drones;
        const char* image;
        Drone drone[3];
        double balance, gain;
        bool valveOn;
        double valveVolume;
        Colour chanterColour, droneColour;
    };

    static const std::vector<SetUp>& setUps();

    static constexpr const char* packageName = "zelvane_presets.ZVL";

    // Writes the package into the library folder; throws std::runtime_error on any failure.
    static void writePackage (const juce::File& libraryFolder);
};
