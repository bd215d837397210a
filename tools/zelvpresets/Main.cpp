// The factory presets: sets the engine up as each factory preset sounds, over the factory
// library the content tool wrote, and lets the engine's preset code write every PRESET and the
// lists, which go into their own package of that library.
//
//   zelvpresets <library folder>

#include "ZelvFactoryPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zelvpresets <library folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    try
    {
        ZelvFactoryPresets::writePackage (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    }
    catch (const std::exception& e)
    {
        std::cerr << "zelvpresets: " << e.what() << "\n";
        return 1;
    }

    std::cout << "zelvpresets: done in " << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1)
              << " s\n";
    return 0;
}
