#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

// The preset chooser, over the whole editor: mode 0 loads the chosen preset, 1 takes over its
// instrument and tuning, 2 its effects. Until its lists are built it is a placeholder overlay
// that remembers the mode it was opened in.
class PresetChooserPanel : public ZelvPagePlaceholder
{
public:
    explicit PresetChooserPanel (ZelvContext& instance)
        : ZelvPagePlaceholder (instance, "_instruments", width, height, Kind::overlay, "_cancel")
    {
    }

    static constexpr int width = 1024, height = 612;

    // The caller brings the panel to the front and makes it visible first.
    void show (int chooserMode) { mode = chooserMode; }
    int getMode() const { return mode; }

private:
    int mode = 0;
};
