#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

// The notice of a newer version, which the frame shows once at start when one is known. Until its
// buttons are built it is a placeholder overlay that a click closes.
class NewVersionDialog : public ZelvPagePlaceholder
{
public:
    explicit NewVersionDialog (ZelvContext& instance)
        : ZelvPagePlaceholder (instance, "_new_version_available", width, height, Kind::overlay, "_ok")
    {
    }

    static constexpr int width = 1018, height = 740;
};
