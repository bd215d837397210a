#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

class ZVMainFrame;

// The first-run set-up page, over the quick start page while NEED_INIT is on. Closing it ends
// the first run (NEED_INIT off, owner told, so the preferences are written). Until its widgets
// are built it is a placeholder overlay.
class InitPanel : public ZelvPagePlaceholder
{
public:
    InitPanel (ZelvContext& context, ZVMainFrame& mainFrame);

    static constexpr int width = 1024, height = 620;

private:
    void dismissed() override;
};
