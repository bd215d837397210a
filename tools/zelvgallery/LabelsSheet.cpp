/*
 * Shows every label style in a table with every text listed for it, one grid row per style and one
 * cell per text. The label's name, font, size and justification come from the table, and each text
 * is translated before the label is made. Styles with a backdrop are placed on that picture, in a
 * cell enlarged to leave a border around the label.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

#include "ui/ZelvLookAndFeel.h"

using namespace ZelvGalleryParts;

namespace
{
// One label style as the pages use it: its name, font style and height, its size on the page
// and the texts it shows there. Every text is shown, so the language's longest is among them.
struct Style
{
    const char* name;
    int fontStyle;
    float fontHeight;
    int width, height;
    // Mostly translation keys, with a few literal texts such as "BWW" among them. Each one is also
    // the caption of its cell, so captions stay the same in every language.
    std::vector<const char*> textKeys;
    // The entries are filled by position, so an entry that needs a later field must also write out
    // those before it: the backdrop rows give centred and 0 only to reach the picture's name.
    juce::Justification justification = juce::Justification::centred;
    // Zero means that no colour is given, not transparent black; real entries carry their alpha in
    // the top byte, as in 0xff8a817a.
    juce::uint32 textColour = 0;
    const char* backdrop = nullptr;  // the picture the label stands on in its page
};

const std::vector<Style>& styles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Style> list {
        { "volumeTitle", 1, 34, 144, 40, { "_volume_title", "_tone_title", "_drones_title", "_instrument_title" }, juce::Justification::centred, 0xff8a817a },
        { "tuneTitle", 1, 34, 176, 40, { "_tuning_title", "_metronome_title", "_recorder", "_player" }, juce::Justification::centred, 0xff8a817a },
        { "zelvLabel10_Title", 0, 20, 96, 32, { "_player_tempo", "_metronome_volume", "_metronome_sync", "_metronome_measure" }, juce::Justification::centred, 0xff8a817a },
        { "laLabel_lcd", 3, 20, 58, 28, { "_la", "_fondamental" } },
        { "laValueLabel_lcd", 3, 20, 102, 28, { "442.00 Hz", "_la3_frequency" } },
        { "presetLabel_ecran", 0, 22, 360, 41, { "_preset", "_preset_current_midi_configuration" }, juce::Justification::centredLeft },
        { "volumeLabel_rot_deg", 0, 16, 18, 51, { "_volume", "_drones" } },
        { "zelvLabel5_rot_deg", 1, 50, 56, 224, { "_chanter", "_drones", "_mix" } },
        { "zelvLabel37_deg2", 4, 35, 128, 28, { "_humanize", "_flanger" }, juce::Justification::centred, 0, "box_humanize" },
        { "zelvLabel43_deg3", 5, 50, 96, 40, { "_valve" }, juce::Justification::centred, 0, "box_valve" },
        { "volumeLabel2_deg4", 5, 60, 88, 48, { "_gain" }, juce::Justification::centred, 0, "box_gain" },
        { "volumeLabel3_deg4", 0, 20, 88, 24, { "_vol_max" }, juce::Justification::centred, 0, "box_gain" },
        { "zelvLabel5_blue", 0, 20, 96, 24, { "_player_detune", "_player_position_min", "_player_duration_min", "_player_articulation" }, juce::Justification::centredLeft },
        { "presetFramed", 0, 14, 72, 20, { "_preset_user", "_preset_factory" } },
        { "zelvLabel17_Framed_blue", 0, 20, 46, 24, { "BWW", "MID" } },
        { "new ZelvLabel", 0, 22, 160, 32, { "_preset_folder", "_preset_pc_value", "_midi_common", "_rename_configuration" }, juce::Justification::centredLeft },
        { "statusLabel_brown", 0, 16, 160, 24, { "_folder", "_instruments_are_reloaded" }, juce::Justification::centredLeft },
    };

    return list;
}
}

std::unique_ptr<juce::Component> makeLabelsSheet (ZelvGalleryContext& sheet)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Labels: " + sheet.language);

    for (auto& style : styles())
    {
        grid->newRow (juce::String ("\"") + style.name + "\", font style " + juce::String (style.fontStyle) + " at "
                      + juce::String (style.fontHeight, 0) + ", " + juce::String (style.width) + " x " + juce::String (style.height));

        for (auto* key : style.textKeys)
        {
            auto l = label (style.name, sheet.translate (key), sheet.lookAndFeel.getFontForStyle (style.fontStyle, style.fontHeight),
                            style.justification);

            // The table's colour comes first and the "_brown" rule applies only without one. A
            // label that meets neither condition keeps the colour it came with.
            if (style.textColour != 0)
                l->setColour (juce::Label::textColourId, juce::Colour (style.textColour));
            else if (juce::String (style.name).contains ("_brown"))
                l->setColour (juce::Label::textColourId, juce::Colour (0xffa52a2a));

            // The 16 passed to onPicture is a margin on one side, so the cell grows by 32 both
            // ways: the 128 x 28 style takes 160 x 60. The two numbers must change together.
            if (style.backdrop != nullptr)
                grid->add (onPicture (std::move (l), style.backdrop, 16), style.width + 32, style.height + 32, key);
            else
                grid->add (std::move (l), style.width, style.height, key);
        }
    }

    grid->finish();
    return grid;
}
