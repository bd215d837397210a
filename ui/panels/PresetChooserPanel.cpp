/*
 * Lets the player pick a preset from two lists and applies it in the way the opening asked for.
 * Both lists are bound to parameters that the engine's preset selection fills, so the choice is
 * read from the PRESET_CHOOSER_LIST parameter and not from the list component. Each use runs from
 * show, which stores the mode and refills the list, through applyChoice where something was
 * chosen, to close, which resets everything for the next opening.
 */
#include "ui/panels/PresetChooserPanel.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvColours.h"
#include "ui/ZelvTextButton.h"

namespace
{
using Row = ZelvWidgetRow;
}

const ZelvWidgetRow PresetChooserPanel::rows[2] {
    { "ok", "okButton", Row::textButton, "OK", "", { 736, 556, 128, 40 }, { .colour = 0xffffa100, .listened = true } },
    { "cancel", "cancelButton", Row::textButton, "_cancel", "", { 488, 556, 128, 40 },
      { .colour = 0xffffa100, .listened = true } },
};

PresetChooserPanel::PresetChooserPanel (ZelvContext& instance)
    : context (instance), widgets (instance)
{
    setName ("PresetChooserPanel");
    widgets.build (rows, *this, this);

    folderListTab.setName ("folderListTab");
    folderListTab.setBounds (88, 8, 368, 544);
    addAndMakeVisible (folderListTab);
    presetListTab.setName ("new component");
    presetListTab.setBounds (488, 8, 376, 544);
    addAndMakeVisible (presetListTab);

    folderListTab.bindToParameter (context, ZelvIds::PRESET_FOLDER_CHOOSER_LIST);
    presetListTab.bindToParameter (context, ZelvIds::PRESET_CHOOSER_LIST);

    setSize (width, height);
}

PresetChooserPanel::~PresetChooserPanel() = default;

ZelvTextButton& PresetChooserPanel::getOkButton() const { return widgets.get<ZelvTextButton> ("ok"); }
ZelvTextButton& PresetChooserPanel::getCancelButton() const { return widgets.get<ZelvTextButton> ("cancel"); }

// Gives -1 when the context has no source.
int PresetChooserPanel::currentPresetId() const
{
    auto* source = context.getSource();
    return source != nullptr ? source->getPresetSelection().getCurrentPresetId() : -1;
}

void PresetChooserPanel::show (int openingMode)
{
    mode = openingMode;
    // Cleared before the source test, so an opening without a source shows no old selection
    // either.
    folderListTab.clearSelection();
    presetListTab.clearSelection();

    auto* source = context.getSource();

    if (source == nullptr)
        return;

    source->getPresetSelection().fillPresetChooserList (false);

    if (mode == loadPreset)
    {
        const auto current = currentPresetId();
        // A folder is marked by its presets' id rounded down to a whole thousand by integer
        // division: preset 3012 gives 3012 / 1000 = 3, times 1000 = 3000.
        folderListTab.setMarkedValue (current / 1000 * 1000);
        presetListTab.setMarkedValue (current);
    }
}

void PresetChooserPanel::applyChoice()
{
    auto* source = context.getSource();
    auto* choices = context.getParameterRegistry()->getStringEnumParameter (ZelvIds::PRESET_CHOOSER_LIST);

    if (source == nullptr || choices == nullptr)
        return;

    const auto chosen = choices->getSelectedValue();

    // Zero or less counts as no choice, so OK with nothing picked changes nothing; the caller
    // still closes the panel.
    if (chosen <= 0)
        return;

    auto& presets = source->getPresetSelection();

    switch (mode)
    {
        case loadPreset:
            // Only loading skips the current preset. The two take-over modes have no such test and
            // apply the chosen part even when it comes from the current preset.
            if (chosen != presets.getCurrentPresetId())
                presets.requestPreset (chosen);
            break;
        case takeOverInstruments: presets.applyPresetInstruments (chosen); break;
        case takeOverEffects:     presets.applyPresetEffects (chosen); break;
        default:                  break;
    }
}

// Ends the opening for OK, cancel and a double-click alike. It must run after applyChoice, because
// it clears the selection and refills the list that applyChoice reads.
void PresetChooserPanel::close()
{
    setVisible (false);
    folderListTab.clearSelection();
    presetListTab.clearSelection();

    if (auto* source = context.getSource())
        source->getPresetSelection().fillPresetChooserList (false);
}

void PresetChooserPanel::buttonClicked (juce::Button* button)
{
    const auto field = widgets.fieldOf (button);

    if (field == "ok")
        applyChoice();

    if (field == "ok" || field == "cancel")
        close();
}

void PresetChooserPanel::parameterTabItemChosen (ZelvParameterTab* tab)
{
    // Both lists report here, as both were given this panel as their listener. A folder choice
    // falls through, so the panel stays open for picking a preset.
    if (tab == &presetListTab)
    {
        applyChoice();
        close();
    }
}

void PresetChooserPanel::paint (juce::Graphics& g)
{
    g.fillAll (ZelvColours::veil);
    g.setColour (ZelvColours::panel);
    // Spans x 64 to 888, leaving a margin of 24 on either side of the lists, which run from 88 to
    // 864.
    g.fillRoundedRectangle ({ 64.0f, 0.0f, 824.0f, 600.0f }, 10.0f);
}
