#include "ui/panels/SimpleMainPanel.h"

#include "ui/ZelvArt.h"

SimpleMainPanel::SimpleMainPanel (ZelvContext& instance, ZVMainFrame&)
    : ZelvPagePlaceholder (instance, "_home", width, height, Kind::page),
      background (juce::Image::ARGB, width, height, true)
{
    // The page's wood: the main picture below its top 98 rows (which lie under the header).
    juce::Graphics g (background);
    ZelvArt::get ("main_background").draw (g, background.getBounds().toFloat(), { 0.0f, 98.0f, 2048.0f, 1126.0f });
}

void SimpleMainPanel::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
    ZelvPagePlaceholder::paint (g);
}
