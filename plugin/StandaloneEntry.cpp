#include "standalone/ZVStandaloneFilterApp.h"

// The standalone program's application, asked for by JUCE's entry point.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ZVStandaloneFilterApp();
}
