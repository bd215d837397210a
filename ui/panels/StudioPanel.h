#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

// The effects page (tab 2): the effects chain of the current preset.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class StudioPanel : public ZelvPagePlaceholder
{
public:
    explicit StudioPanel (ZelvContext& instance)
        : ZelvPagePlaceholder (instance, "_effects", width, height, Kind::page)
    {
    }

    static constexpr int width = 1024, height = 502;
};
