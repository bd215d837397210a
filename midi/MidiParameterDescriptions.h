#pragma once

#include <juce_core/juce_core.h>

class ZelvAbstractParameterManager;
class Translation;
class NotationManager;

// Creates the twenty parameters of one MIDI chanter configuration, each id followed by the
// suffix (none for an instance's current configuration, "_1" to "_10" for the stored ones),
// and appends them to the registry in their fixed order. Their items and selections are given
// by the configuration that binds them.
void addMidiParameterDescriptions (const juce::String& suffix, ZelvAbstractParameterManager& registry,
                                   Translation* translation, NotationManager* notation);
