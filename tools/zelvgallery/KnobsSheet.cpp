/*
 * Draws one row of eight knobs for each look in a table, so the looks can be compared column by
 * column. The name passed to knob() is what changes from row to row; ranges, values and captions
 * stay the same.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

using namespace ZelvGalleryParts;

namespace
{
struct Look { const char* name; const char* caption; int size; };

const Look looks[] {
    { "volumeSlider3_B", "\"_B\" blue", 88 },
    { "volumeSlider_G", "\"_G\" green", 88 },
    { "fineTuningSlider_R", "\"_R\" orange", 88 },
    { "gainSlider_N", "\"_N\" pedal", 88 },
    { "zelvSlider", "no key: glass", 88 },
};
}

std::unique_ptr<juce::Component> makeKnobsSheet (ZelvGalleryContext&)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Knobs");

    for (auto& look : looks)
    {
        grid->newRow (look.caption);

        for (auto value : { 0.0, 0.5, 1.0 })
            grid->add (knob (look.name, 0, 1, value), look.size, look.size, "at " + juce::String (value, 1));

        // Zero is the middle of this range, -6 lies a quarter of the way along, and 0 in the -100
        // to 50 range lies two thirds along.
        grid->add (knob (look.name, -12, 12, 0), look.size, look.size, "-12 to 12, at 0");
        grid->add (knob (look.name, -12, 12, -6), look.size, look.size, "-12 to 12, at -6");
        grid->add (knob (look.name, -100, 50, 0), look.size, look.size, "-100 to 50, at 0");
        grid->add (knob (look.name, 0, 1, 0.5, false), look.size, look.size, "disabled");
        // The only knob that ignores look.size.
        grid->add (knob (look.name, 0, 1, 0.7), 42, 42, "header size");
    }

    grid->finish();
    return grid;
}
