/*
 * Builds a grid with one row per entry of a table of views, each row holding its own HarmonyPanel
 * over the gallery's one shared context. For each view the parameters are changed first, then the
 * panel is constructed, turned to its page and tonality, wrapped in a frame and moved into the
 * grid.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryPages.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/panels/HarmonyPanel.h"

std::unique_ptr<juce::Component> makeHarmonySheet (ZelvGalleryContext& sheet)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Harmony page: " + sheet.language,
                                                   HarmonyPanel::width + 2 * ZelvGalleryGrid::margin);

    struct View { int page; bool midiChanter, scaleModes; const char* heading; };
    const View views[] {
        { HarmonyPanel::firstVoice, false, false, "First voice, the scale in the instrument's tonality (as the page opens)" },
        { HarmonyPanel::firstVoice, true, true, "First voice of a MIDI chanter with its scale modes on, in its tonality" },
        { HarmonyPanel::secondVoice, false, false, "Second voice: each key also names the second voice's note" },
        { HarmonyPanel::vibrato, true, false, "Vibrato, the scale in the MIDI chanter's tonality" },
    };

    for (const auto& view : views)
    {
        // Declared inside the loop, so each view works through its own object, which outlives the
        // building and adding of that view's panel.
        ZelvGalleryPages::Changes changes (*sheet.context.parameterRegistry);
        // The vibrato view has midiChanter true but scaleModes false, so it sets no flag here and
        // differs only in the tonality selected below.
        if (view.scaleModes)
            for (auto* id : { ZelvIds::MIDI_CHANTER_ON, ZelvIds::MIDI_CHANTER_MODE_MGT_ON, ZelvIds::MIDI_CHANTER_ALTERATION })
                changes.flag (id, true);

        auto page = std::make_unique<HarmonyPanel> (sheet.context);
        page->showPage (view.page);
        page->selectTonality (view.midiChanter);
        grid->newRow (view.heading);
        grid->add (ZelvGalleryPages::inFrame (std::move (page)), HarmonyPanel::width, HarmonyPanel::height);
    }

    grid->finish();
    return grid;
}
