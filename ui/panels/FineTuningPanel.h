#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

class ZVMainFrame;

// The tuning page (tab 5): the chanter's notes and the drones, tuned one by one.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class FineTuningPanel : public ZelvPagePlaceholder
{
public:
    FineTuningPanel (ZelvContext& instance, ZVMainFrame&)
        : ZelvPagePlaceholder (instance, "_fine_tuning", width, height, Kind::page)
    {
    }

    static constexpr int width = 1024, height = 504;
};
