#include "engine/ZelvaneAudioProcessor.h"

// JUCE's plug-in wrappers ask for the processor through this function; the caller owns it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZelvaneAudioProcessor();
}
