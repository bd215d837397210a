#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

// The options page (tab 7): the user's preferences, preset import and export, links.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class AboutPanel : public ZelvPagePlaceholder
{
public:
    explicit AboutPanel (ZelvContext& instance)
        : ZelvPagePlaceholder (instance, "_preferences", width, height, Kind::page)
    {
    }

    static constexpr int width = 1024, height = 490;
};
