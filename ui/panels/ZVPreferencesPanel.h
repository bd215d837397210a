#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

// The hardware page (tab 4): audio and MIDI devices and the output type.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class ZVPreferencesPanel : public ZelvPagePlaceholder
{
public:
    explicit ZVPreferencesPanel (ZelvContext& instance)
        : ZelvPagePlaceholder (instance, "_materiel", width, height, Kind::page)
    {
    }

    static constexpr int width = 1024, height = 490;
};
