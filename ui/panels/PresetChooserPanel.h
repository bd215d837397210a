#pragma once

#include "ui/ZelvParameterTab.h"
#include "ui/ZelvParameterTabListener.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvWidgetTable.h"

class ZelvContext;

// The overlay in which the player picks a listed preset: the preset folders on the left, their
// presets on the right (every folder's until a folder is clicked). OK or a double-click on a
// preset uses the choice as the opening's mode says, cancel closes without effect; either way
// the next opening starts again from the full list with nothing selected.
//
//     mode 0  the preset is loaded (through the engine's pending preset) unless it is the current one
//     mode 1  only its instrument part (instruments, A3 pitch, chanter mode) is taken over, at once
//     mode 2  only its effects part (gain, valve, every effect) is taken over, at once
//
// It covers the whole editor and takes every click while it shows. Message thread only.
class PresetChooserPanel : public juce::Component,
                           public ZelvParameterTabListener,
                           public juce::Button::Listener
{
public:
    explicit PresetChooserPanel (ZelvContext& context);
    ~PresetChooserPanel() override;

    static constexpr int width = 1024, height = 612;
    enum Mode { loadPreset = 0, takeOverInstruments = 1, takeOverEffects = 2 };

    // Prepares the lists for an opening in that mode; the caller brings the panel to the front
    // and makes it visible first. In mode 0 the current folder and preset are marked.
    void show (int mode);
    int getMode() const { return mode; }

    ZelvParameterTab& getFolderList() { return folderListTab; }
    ZelvParameterTab& getPresetList() { return presetListTab; }
    ZelvTextButton& getOkButton() const;
    ZelvTextButton& getCancelButton() const;
    const ZelvWidgetTable& getWidgets() const { return widgets; }

    // The two buttons; the two lists are made by the panel itself.
    static const ZelvWidgetRow rows[2];

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void parameterTabItemChosen (ZelvParameterTab* tab) override;
    void buttonClicked (juce::Button* button) override;

private:
    void applyChoice();
    void close();
    int currentPresetId() const;

    ZelvContext& context;
    int mode = loadPreset;
    ZelvWidgetTable widgets;
    ZelvParameterTab folderListTab { this };
    ZelvParameterTab presetListTab { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetChooserPanel)
};
