#pragma once

// What every page's table of widgets must satisfy, for one lean test per page: fields unique,
// every bound parameter exists in its registry and is of a kind its widget can show, every picture
// of an image button exists in the art set, parents named before their children, every widget
// inside its parent (or the page).

#include "ui/ZelvWidgetTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <span>

class ZelvContext;

namespace zelvtest
{
// One line per problem found; empty when the table is sound.
juce::StringArray problemsOfWidgetTable (std::span<const ZelvWidgetRow> rows, ZelvContext& context,
                                         juce::Rectangle<int> pageBounds);
}
