/*
 * Stacks the effects page on one grid in three states: with the parameters as it finds them, with
 * the listed effects switched on, and with another delay chosen. Each state gets a page of its own
 * from pageInFrame, built after the parameters are changed. The second page is also shown in
 * parts, each box enlarged in a slot of its own.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryPages.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/panels/StudioPanel.h"


namespace
{
using namespace ZelvIds;

const char* const everyEffect[] { EQ_CHT_ON, REV_CHT_ON, DELAY_ON, DELAY_FEEDBACK, VIBRATO_ON, HUMANIZE_ON, VALVE_ON,
                                  EQ_DRO_ON, REV_DRO_ON, SPREAD_ON, FLANGER_ON };

// The effects' boxes on the page.
struct Box
{
    const char* caption;
    juce::Rectangle<int> area;
};

// Each area is x, y, width and height in the page's own pixels. Neighbours may overlap: the
// chanter equaliser ends at 102 + 176 = 278, while the reverb starts at 248.
const Box boxes[] {
    { "chanter equaliser", { 102, 8, 176, 248 } },  { "chanter reverb", { 248, 8, 192, 247 } },
    { "delay", { 400, 9, 192, 244 } },              { "vibrato", { 552, 9, 192, 245 } },
    { "humanize", { 704, 8, 192, 248 } },           { "bag valve", { 848, 0, 176, 264 } },
    { "drone equaliser", { 102, 248, 176, 248 } },  { "drone reverb", { 248, 248, 192, 247 } },
    { "gain", { 576, 232, 176, 270 } },             { "spreader", { 694, 224, 176, 278 } },
    { "flanger", { 818, 248, 200, 248 } },
};

std::unique_ptr<juce::Component> pageInFrame (ZelvContext& context)
{
    return ZelvGalleryPages::inFrame (std::make_unique<StudioPanel> (context));
}
}

std::unique_ptr<juce::Component> makeStudioSheet (ZelvGalleryContext& sheet)
{
    auto& context = sheet.context;
    auto& registry = *context.parameterRegistry;
    auto grid = std::make_unique<ZelvGalleryGrid> ("Effects page: " + sheet.language,
                                                   StudioPanel::width + 2 * ZelvGalleryGrid::margin);

    grid->newRow ("The factory start preset: custom delay in seconds, with the tap button");
    grid->add (pageInFrame (context), StudioPanel::width, StudioPanel::height);

    {
        // Lives to the end of the block, so the page and its enlarged boxes are all made while
        // these changes are held.
        ZelvGalleryPages::Changes changes (registry);
        for (auto* id : everyEffect)
            changes.flag (id, true);
        changes.choose (DELAY_SYNC_LIST, 4);

        grid->newRow ("Every effect on; the custom delay locked to a quarter note shows its tempo");
        // The grid owns the page from here on; the reference stays good for the enlarged views
        // below.
        auto& shown = grid->add (pageInFrame (context), StudioPanel::width, StudioPanel::height);

        grid->newRow ("Each effect's box of the page above, at one and a half times its size");
        // A box of 176 by 248 gets a slot of 264 by 372; the grid wraps the boxes over several
        // lines.
        for (const auto& box : boxes)
            grid->add (ZelvGalleryPages::enlarged (shown, box.area, 1.5f), juce::roundToInt (box.area.getWidth() * 1.5f),
                       juce::roundToInt (box.area.getHeight() * 1.5f), box.caption);
    }

    {
        ZelvGalleryPages::Changes changes (registry);
        changes.choose (DELAY_LIST, 1);

        grid->newRow ("The solo delay: no tap button, no time, tempo, feedback or note value");
        grid->add (pageInFrame (context), StudioPanel::width, StudioPanel::height);
    }

    grid->finish();
    return grid;
}
