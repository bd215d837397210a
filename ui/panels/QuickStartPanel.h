#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

class ZVMainFrame;

// The quick start page, shown over the editor on a first run.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class QuickStartPanel : public ZelvPagePlaceholder
{
public:
    QuickStartPanel (ZelvContext& instance, ZVMainFrame&)
        : ZelvPagePlaceholder (instance, "_try_our_rotary_knob", width, height, Kind::overlay)
    {
    }

    static constexpr int width = 1024, height = 650;
};
