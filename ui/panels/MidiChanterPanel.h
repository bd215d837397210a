#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

// The MIDI page (tab 6): MIDI chanter configurations, console and mapping.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class MidiChanterPanel : public ZelvPagePlaceholder
{
public:
    explicit MidiChanterPanel (ZelvContext& instance)
        : ZelvPagePlaceholder (instance, "_midi_config", width, height, Kind::page)
    {
    }

    static constexpr int width = 1024, height = 488;
};
