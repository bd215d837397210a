/*
 * Shows the program's buttons side by side for comparison by eye. Two tables drive the first part:
 * a row per look, with a cell per state. The header's menu buttons and a row of steppers and
 * toggles follow. Captions on the buttons mostly go through the sheet's translation, so the same
 * code serves any language.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

using namespace ZelvGalleryParts;

namespace
{
// The name is passed to button() and also heads the row; textKey is translated before use. A new
// entry here adds a whole row.
struct Look { const char* name; const char* textKey; int width, height; };

const Look looks[] {
    { "saveButton", "_saveas", 113, 38 },
    { "midiPanicButton_red", "_panic", 68, 38 },
    { "homeButtonMenu", "_home", 97, 32 },
    { "displayVoice1Button_tab", "_first_voice", 120, 26 },
    { "caf_manualButton", "_manual", 190, 56 },
    { "sensorButton", "_midi_chanter", 116, 38 },
};

struct State { const char* caption; bool toggled; Press press; bool enabled; };

// The toggled state is shown with the mouse away, and the disabled one neither toggled nor
// pressed, so a cell differs from "up" in one respect only.
const State states[] {
    { "up", false, Press::up, true },
    { "mouse over", false, Press::over, true },
    { "down", false, Press::down, true },
    { "toggled", true, Press::up, true },
    { "disabled", false, Press::up, false },
};

// The nine menu buttons of the header, in the order the user sees them.
const char* const menuKeys[] { "_home", "_harmony", "_effects", "_fine_tuning", "_piano", "_player_record",
                               "_materiel", "_midi_config", "_preferences" };
}

std::unique_ptr<juce::Component> makeButtonsSheet (ZelvGalleryContext& sheet)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Buttons: " + sheet.language);

    for (auto& look : looks)
    {
        grid->newRow (juce::String ("\"") + look.name + "\"");

        for (auto& state : states)
            grid->add (button (look.name, sheet.translate (look.textKey), state.toggled, state.press, state.enabled),
                       look.width, look.height, state.caption);
    }

    grid->newRow ("The header's menu buttons (97 x 32), the first one selected");

    // The button's name is derived from its text key: "_home" loses its underscore and becomes
    // "homeButtonMenu". A key added to menuKeys therefore needs a matching button name.
    for (auto* key : menuKeys)
        grid->add (button (juce::String (key).substring (1) + "ButtonMenu", sheet.translate (key), juce::String (key) == "_home"),
                   97, 32);

    grid->newRow ("Steppers, toggles and tick boxes");
    grid->add (button ("detuneSlider", "-"), 38, 38, "\"-\"");
    grid->add (button ("detuneSlider", "+"), 38, 38, "\"+\"");
    grid->add (button ("detuneSlider", "+", false, Press::down), 38, 38, "\"+\" down");
    grid->add (button ("learn_PCB", sheet.translate ("_learn_pc"), true), 116, 38, "\"_PCB\" toggled");
    grid->add (toggle (false), 40, 32, "toggle off");
    grid->add (toggle (true), 40, 32, "toggle on");
    grid->add (toggle (true, false), 40, 32, "disabled");

    grid->finish();
    return grid;
}
