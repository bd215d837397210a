#pragma once

#include "ui/ZelvColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

// How the editor's overlay dialogs lie over the editor: the whole overlay dims what is beneath,
// and a dark box stands behind the dialog's own widgets.
namespace ZelvOverlayVeil
{
inline void paint (juce::Graphics& g, const juce::Component& overlay, juce::Rectangle<int> box)
{
    g.setColour (ZelvColours::veil);
    g.fillRect (overlay.getLocalBounds());
    g.setColour (ZelvColours::panel);
    g.fillRect (box);
}
}
