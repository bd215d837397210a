/*
 * Shows the same two lists of choices as combo boxes in several states and then as open popup
 * menus. The texts are read once from the global settings and translated, so a box and its menu
 * show the same items in the same order. No widget here is bound to a parameter; the states come
 * from the arguments.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

using namespace ZelvGalleryParts;

namespace
{
// The translated item texts of a global choice, as a combo box bound to it shows them.
juce::StringArray itemsOf (ZelvGalleryContext& sheet, const char* id)
{
    juce::StringArray items;

    // An id without a string choice parameter gives an empty list instead of failing, and so does
    // a choice without items.
    if (auto* choice = sheet.context.globalSettings->getStringEnumParameter (id))
        for (int i = 0; i < choice->getNumItems(); ++i)
            items.add (sheet.translate (choice->getItemText (i)));

    return items;
}
}

std::unique_ptr<juce::Component> makeMenusSheet (ZelvGalleryContext& sheet)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Combo boxes and menus: " + sheet.language);
    const auto items = itemsOf (sheet, ZelvIds::AUDIO_OUTPUT_TYPE);
    const auto measures = itemsOf (sheet, ZelvIds::METRONOME_MEASURE);

    grid->newRow ("Combo boxes");
    grid->add (comboBox ("outputTypeList", items, 1), 260, 32, "closed");
    grid->add (comboBox ("outputTypeList", items, 0, false), 260, 32, "disabled");
    // An index of -1 stands for no selection, while 0 is the first item.
    grid->add (comboBox ("outputTypeList", items, -1), 260, 32, "nothing chosen");
    grid->add (comboBox ("new zelv combo box", measures, 3), 96, 32, "96 x 32 (player page)");

    grid->newRow ("Open popup menus: a choice ticked, another under the mouse");
    // The menu's size depends on its items, so it is measured from the same list that openMenu
    // gets.
    const auto size = openMenuSize (items);
    grid->add (openMenu (items, 2, 1), size.getWidth(), size.getHeight(), "output type");
    const auto measureSize = openMenuSize (measures);
    grid->add (openMenu (measures, 1, 3), measureSize.getWidth(), measureSize.getHeight(), "measure");

    grid->finish();
    return grid;
}
