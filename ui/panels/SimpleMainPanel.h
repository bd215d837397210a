#pragma once

#include "ui/panels/ZelvPagePlaceholder.h"

class ZVMainFrame;

// The home page (tab 0): the current preset, preset browsing and the playing controls. It lies
// under the lower part of the header, which it covers with its own wood.
// Until its widgets are built it keeps its place and size in the frame as a placeholder.
class SimpleMainPanel : public ZelvPagePlaceholder
{
public:
    SimpleMainPanel (ZelvContext& context, ZVMainFrame& mainFrame);

    static constexpr int width = 1024, height = 563;

    void paint (juce::Graphics& g) override;

private:
    juce::Image background;
};
