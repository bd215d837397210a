#pragma once

// The MIDI state's own files, written when the first-run set-up ends: the MIDI configuration
// file and the program-change list. The MIDI mapping core installs itself on the settings manager.
class ZelvMidiConfigurationWriter
{
public:
    virtual ~ZelvMidiConfigurationWriter() = default;

    virtual void writeConfig() = 0;
    virtual void writeProgramChangeList() = 0;
};
