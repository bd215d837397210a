/*
 * Shows two note keyboards in one grid, both bound to parameters of the gallery's shared context.
 * The chosen note is set on the parameter itself before the keyboards exist, and each keyboard is
 * set up fully before its ownership moves to the grid.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvChanterKeyboard.h"
#include "ui/ZelvKeyboard.h"

std::unique_ptr<juce::Component> makeKeyboardsSheet (ZelvGalleryContext& sheet)
{
    auto& context = sheet.context;
    auto& notes = *context.parameterRegistry->getNoteEnumParameter (ZelvIds::CHANTER_NOTE);
    auto grid = std::make_unique<ZelvGalleryGrid> ("Note keyboards: " + sheet.language, 1040);

    // Items are indexed from zero, so index 2 is the third note. With fewer than three items the
    // selection stays as it was.
    if (notes.getNumItems() > 2)
        notes.setSelectedValue (notes.getItemValue (2), true);

    grid->newRow ("The tuning page's keyboard over the chanter's notes (958 x 88), the third note chosen");
    auto plain = std::make_unique<ZelvKeyboard>();
    plain->bindToParameters (context, ZelvIds::CHANTER_NOTE, {});
    grid->add (std::move (plain), 958, 88);

    grid->newRow ("The harmony page's keyboard (1008 x 464), second-voice page, the stepper beside the third key");
    auto chanter = std::make_unique<ZelvChanterKeyboard>();
    chanter->setSize (1008, 464);
    chanter->bindToParameters (context, ZelvIds::MIDI_CHANTER_IN_NOTE, ZelvIds::MIDI_CHANTER_OUT_NOTE,
                               ZelvIds::CHANTER_SECOND_NOTE);
    chanter->setSecondVoicePage (true);
    // Also counted from zero: 2 is the third key named in the heading.
    chanter->placeNoteSliders (2, true);
    grid->add (std::move (chanter), 1008, 464);

    grid->finish();
    return grid;
}
