/*
 * Holds the one table that ties each sheet's name to the function that builds it.
 * zelvGallerySheets() hands out that table, and a caller walks it and calls make on the rows it
 * wants. Filling the table builds no component, because a row stores only a function pointer. The
 * flags travel with the row, so whoever paints a sheet can learn from the row alone how its
 * pictures are to be named and whether a double-size one is due.
 */
#include "ZelvGallerySheet.h"

#include "ZelvGallerySheets.h"

// The gallery's sheets. A new sheet is one source file in this folder with its make function
// (declared in ZelvGallerySheets.h) and one row here.
const std::vector<ZelvGallerySheet>& zelvGallerySheets()
{
    // Built on the first call and kept for the rest of the program. The fields are filled by
    // position, and the two flags are both bool, so swapping them still compiles but changes which
    // pictures are written. "knobs", with false and true, is painted without a language in its
    // name and also at twice the size; "keys", with true and false, is painted per language at
    // single size only. Names become file names, so each must be unique. The make column holds
    // plain function pointers, which a lambda with captures could not fill.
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
        { "player",     "the player page playing a tune and stopped",                       true,       false, makePlayerSheet },
        { "keyboards",  "the note keyboards of the tuning and harmony pages, one key chosen", true,     false, makeKeyboardsSheet },
        { "frame_home",       "the main frame on the home page",                           true,       true,  makeFrameHomeSheet },
        { "frame_harmony",    "the main frame on the harmony page",                        true,       false, makeFrameHarmonySheet },
        { "frame_effects",    "the main frame on the effects page",                        true,       false, makeFrameEffectsSheet },
        { "frame_tuning",     "the main frame on the tuning page",                         true,       false, makeFrameTuningSheet },
        { "frame_piano",      "the main frame on the piano page",                          true,       true,  makeFramePianoSheet },
        { "frame_player",     "the main frame on the player page",                         true,       false, makeFramePlayerSheet },
        { "frame_hardware",   "the main frame on the hardware page",                       true,       false, makeFrameHardwareSheet },
        { "frame_midi",       "the main frame on the MIDI page",                           true,       false, makeFrameMidiSheet },
        { "frame_options",    "the main frame on the options page",                        true,       false, makeFrameOptionsSheet },
        { "frame_question",   "a yes/no question over the home page",                      true,       false, makeFrameQuestionSheet },
        { "frame_message",    "a message over the effects page",                           true,       false, makeFrameMessageSheet },
        { "frame_rename",     "the rename dialog over the MIDI page",                      true,       false, makeFrameRenameSheet },
        { "frame_chooser",    "the preset chooser over the home page",                     true,       false, makeFrameChooserSheet },
        { "frame_first_run",  "the first-run pages over the home page",                    true,       false, makeFrameFirstRunSheet },
        { "frame_quick_start","the quick start page, once the set-up page is closed",      true,       false, makeFrameQuickStartSheet },
        { "frame_new_version","the new-version notice over the home page",                 true,       false, makeFrameNewVersionSheet },
        { "frame_save_preset","the save-preset dialog over the home page",                 true,       false, makeFrameSavePresetSheet },
        { "frame_file",       "the file browser over the options page",                    true,       false, makeFrameFileSheet },
        { "midi_chanter", "the MIDI tab's chanter page: as it opens, and during chanter learn", true,   false, makeMidiChanterSheet },
        { "midi_mapping", "the MIDI tab's parameter mapping page with two assignments",    true,       false, makeMidiMappingSheet },
        { "midi_console", "the MIDI tab's console page with a few messages",               true,       false, makeMidiConsoleSheet },
        { "preferences", "the hardware page in the standalone program and in the plug-in",  true,       false, makePreferencesSheet },
        { "finetuning", "the tuning page: chanter and drones",                              true,       false, makeFineTuningSheet },
        { "harmony",    "the harmony page on each of its three sub-views",                 true,       false, makeHarmonySheet },
        { "about",      "the options page: preferences, preset files, folders and links",  true,       false, makeAboutSheet },
        { "studio",     "the effects page in its delay states, and each effect's box enlarged", true,   false, makeStudioSheet },
    };

    // Returned by reference to the static table, so callers may keep the reference, or pointers to
    // its rows, until the program's static objects are destroyed. The table is const, so the order
    // and the flags are the same for every caller.
    return sheets;
}
