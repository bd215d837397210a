#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

// The player page (tab 3, standalone program only): tunes, metronome and recorder.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class SimplePlayerPanel : public ZelvPagePlaceholder
{
public:
    explicit SimplePlayerPanel (ZelvContext& instance)
        : ZelvPagePlaceholder (instance, "_player_record", width, height, Kind::page)
    {
    }

    static constexpr int width = 1024, height = 490;
};
