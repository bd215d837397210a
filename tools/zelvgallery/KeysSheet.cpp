/*
 * Walks the name-key table and shows one example widget per row, captioned with the key and the
 * example name. The name drives everything: it picks the text to translate, and parts of it such
 * as "_tab" or "_lcd" pick size, font and colour. The row's kind decides which sort of widget is
 * built, and a change of kind from one table row to the next starts a new grid row.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

#include "ui/ZelvLookAndFeel.h"
#include "ui/ZelvNameKeys.h"

using namespace ZelvGalleryParts;
using ZelvNameKeys::WidgetKind;

namespace
{
// The text a page would give the widget of each example name.
juce::String textKeyFor (const juce::String& exampleName)
{
    // Some values are plain texts rather than keys, such as "442.00 Hz" and "BWW"; they go through
    // translate() like the others.
    static const std::map<juce::String, juce::String> keys {
        { "caf_Button", "_contact" }, { "caf_contactButton", "_contact" }, { "caf_facebookButton", "_facebook" },
        { "caf_manualButton", "_manual" }, { "caf_tutoButton", "_tutorials" }, { "sensorButton", "_midi_chanter" },
        { "ignoreButton", "_cancel" }, { "fingeringButton", "_midi_chanter_scale" }, { "displayVoice1Button_tab", "_first_voice" },
        { "homeButtonMenu", "_home" }, { "midiPanicButton_red", "_panic" }, { "saveButton", "_saveas" },
        { "learn_PCB", "_learn_pc" }, { "laValueLabel_lcd", "442.00 Hz" }, { "presetLabel_ecran", "_preset" },
        { "volumeTitle", "_volume_title" }, { "volumeLabel_rot", "_volume" }, { "volumeLabel2_deg4", "_volume" },
        { "zelvLabel_deg3", "_tone_title" }, { "zelvLabel_deg2", "_drones_title" }, { "volumeLabel_rot_deg", "_volume" },
        { "zelvLabel4_blue", "_player_title" }, { "presetFramed", "_preset_user" }, { "zelvLabel17_Framed_blue", "BWW" },
        { "statusLabel_brown", "_folder" }, { "pedalLabel_ped", "_la" },
    };

    // A name without an entry gives an empty string, not an error, so a new table row can be shown
    // before it gets a text here.
    const auto found = keys.find (exampleName);
    return found != keys.end() ? found->second : juce::String();
}

// Width and height are outputs: each case sets them next to the widget it builds, because the grid
// needs the size separately.
std::unique_ptr<juce::Component> widgetFor (const ZelvNameKeys::KeyRow& row, ZelvGalleryContext& sheet, int& width, int& height)
{
    const juce::String name (row.exampleName);
    const auto text = sheet.translate (textKeyFor (name));

    switch (row.kind)
    {
        case WidgetKind::button:
            // The tests run in order and the first match wins, so the more specific names must
            // stay in front. homeButtonMenu gets 97 x 32, displayVoice1Button_tab 116 x 26,
            // caf_manualButton 200 x 56, and saveButton falls through to 116 x 38.
            width = name.contains ("ButtonMenu") ? 97 : name.contains ("caf_") ? 200 : 116;
            height = name.contains ("ButtonMenu") ? 32 : name.contains ("_tab") ? 26 : name.contains ("caf_") ? 56 : 38;
            return button (name, text, name.contains ("_tab"));

        case WidgetKind::buttonFont:
            // detuneSlider has no entry in the text map; it gets a square of 38 x 38 and a fixed
            // "+".
            width = name == "detuneSlider" ? 38 : 116;
            height = 38;
            return button (name, name == "detuneSlider" ? "+" : text);

        case WidgetKind::label:
        {
            // Matches "_rot" anywhere in the name, so volumeLabel_rot_deg counts as rotated as
            // well and gets the tall 24 x 64 box.
            const auto rotated = name.contains ("_rot");
            // "Framed_blue" is tested whole: zelvLabel17_Framed_blue is 46 wide, while
            // presetFramed keeps the default 150.
            width = rotated ? 24 : name.contains ("_lcd") ? 102 : name.contains ("Framed_blue") ? 46 : 150;
            height = rotated ? 64 : name.contains ("_lcd") ? 28 : name.contains ("Title") ? 40 : 24;
            const auto style = name.contains ("_lcd") ? 3 : name.contains ("Title") ? 1 : 0;
            auto font = sheet.lookAndFeel.getFontForStyle (style, name.contains ("Title") ? 34.0f : rotated ? 16.0f : 20.0f);
            auto l = label (name, text, font, name.contains ("_ecran") ? juce::Justification::centredLeft : juce::Justification::centred);

            if (name.contains ("Title"))
                l->setColour (juce::Label::textColourId, juce::Colour (0xff8a817a));
            else if (name.contains ("_brown"))
                l->setColour (juce::Label::textColourId, juce::Colour (0xffa52a2a));
            else if (name.contains ("_ped"))
                l->setColour (juce::Label::textColourId, juce::Colours::black);

            return l;
        }

        case WidgetKind::knob:
            width = height = name.contains ("_N") ? 88 : 64;
            return knob (name, 0, 1, 0.6);

        case WidgetKind::group:
            width = 150;
            height = 70;
            return group (name, text);
    }

    // Reached only by a kind the switch does not list; the result is then null and both sizes stay
    // as the caller passed them.
    return {};
}
}

std::unique_ptr<juce::Component> makeKeysSheet (ZelvGalleryContext& sheet)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Name keys: " + sheet.language);
    // This starting value is never compared, because `first` is still true on the first pass.
    auto kind = WidgetKind::group;
    bool first = true;

    static const std::map<WidgetKind, juce::String> headings {
        { WidgetKind::button, "Button backgrounds" }, { WidgetKind::buttonFont, "Button fonts" },
        { WidgetKind::label, "Labels" }, { WidgetKind::knob, "Rotary knobs" }, { WidgetKind::group, "Group frames" } };

    for (auto& row : ZelvNameKeys::keyTable())
    {
        // Only neighbouring rows are grouped: a kind that came back later in the table would open
        // a second row under the same heading. at() throws for a kind without a heading, so a new
        // kind needs an entry above.
        if (first || row.kind != kind)
            grid->newRow (headings.at (row.kind));

        first = false;
        kind = row.kind;
        int width = 0, height = 0;
        auto widget = widgetFor (row, sheet, width, height);
        // A key "_tab" with the example displayVoice1Button_tab would be captioned "_tab":
        // displayVoice1Button_tab, quotes around the key included.
        const auto key = juce::String (row.key).isEmpty() ? juce::String ("(no key)") : juce::String ("\"") + row.key + "\"";
        grid->add (std::move (widget), width, height, key + ": " + row.exampleName);
    }

    grid->finish();
    return grid;
}
