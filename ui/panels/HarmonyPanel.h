#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

// The harmony page (tab 1): the chanter's scale, the second voice and the drones' tuning.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class HarmonyPanel : public ZelvPagePlaceholder
{
public:
    explicit HarmonyPanel (ZelvContext& instance)
        : ZelvPagePlaceholder (instance, "_harmony", width, height, Kind::page)
    {
    }

    static constexpr int width = 1024, height = 494;
};
