#include "ZelvGallerySheet.h"

#include "ZelvGallerySheets.h"

// The gallery's sheets. A new sheet is one source file in this folder with its make function
// (declared in ZelvGallerySheets.h) and one row here.
const std::vector<ZelvGallerySheet>& zelvGallerySheets()
{
    static const std::vector<ZelvGallerySheet> sheets {
        // name         description                                                         translated  2x     make
        { "keys",       "every key of the name-key table, on a widget of its kind",         true,       false, makeKeysSheet },
        { "buttons",    "buttons up, down, toggled and disabled; toggles and tick boxes",   true,       true,  makeButtonsSheet },
        { "knobs",      "every knob look at three values, bipolar and disabled",            false,      true,  makeKnobsSheet },
        { "menus",      "combo boxes and an open popup menu",                               true,       false, makeMenusSheet },
        { "labels",     "labels in every style with the three languages' longest texts",    true,       false, makeLabelsSheet },
        { "typefaces",  "the five font styles and the text face",                           false,      false, makeTypefacesSheet },
        { "art",        "every picture of the art set at its design size",                  false,      false, makeArtSheet },
        { "widgets",    "every parameter-bound widget, bound to the live registry, in its states", true, false, makeWidgetsSheet },
        { "chooser",    "the parameter chooser opened on the chanters, one row touched",    true,       false, makeChooserSheet },
        { "finetuning", "the tuning page: chanter and drones",                              true,       false, makeFineTuningSheet },
        { "harmony",    "the harmony page on each of its three sub-views",                 true,       false, makeHarmonySheet },
        { "studio",     "the effects page in its delay states, and each effect's box enlarged", true,   false, makeStudioSheet },
    };

    return sheets;
}
