#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class MidiMapperCore;
class ZelvAbstractParameterManager;

// The preset parameters that MIDI controllers can move and plug-in hosts can automate, each with
// a short code of at most seven characters that hosts show as its short name.
//
// The VST3 plug-in uses a 54-row table; otherwise (the standalone program) three placeholder rows
// are added, which go to the hidden assignment list, and the second-voice rows come later. The
// table's order is that of the host parameters, of the mapping editor's list and of the
// configuration file.
class MidiHostParameterTable
{
public:
    struct Row
    {
        const char* id;
        const char* code;
        bool meta;        // reported to hosts as a meta parameter
        bool hiddenList;  // a placeholder: its assignment is not offered in the mapping editor
    };

    static const std::vector<Row>& rows (bool forVst3);

    // Registers every row of the processor's table, then lists the mapping list in the editor.
    // Each parameter gets the shared assignment of its id and its code as short name; in the
    // plug-in it becomes host-visible and is handed to the processor, which owns it from then on.
    // Rows whose parameter the registry lacks are skipped.
    static void registerMidiParameters (MidiMapperCore& core, ZelvAbstractParameterManager& presetRegistry,
                                        juce::AudioProcessor& processor);

    static void registerMidiParameter (MidiMapperCore& core, ZelvAbstractParameterManager& presetRegistry,
                                       juce::AudioProcessor& processor, const Row& row);
};
