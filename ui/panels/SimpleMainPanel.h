#pragma once

#include "ui/ConfirmationDialogCallbackHandler.h"
#include "ui/ZelvSavePreset.h"
#include "ui/ZelvWidgetTable.h"

class ZelvContext;
class ZelvStringParameter;
class ZVMainFrame;

// The home page (tab 0), the page a piper sees while playing: the current preset (name and
// modified state, folder, user or factory, program change, the picture of its instrument),
// preset browsing and keeping (previous and next, the chooser, reload, save, save as, delete,
// learn program change), the preset's playing controls (volume, drone balance, tone, A3 with
// its 440 Hz and locked-A switches, tempered tuning, drones on and off) and the monitors (level
// meter, CPU load, the last MIDI event, the panic button).
//
// The widgets read and write their parameters themselves; the page's own code draws, follows
// the picture and acts on the preset buttons. The preset buttons do nothing while the preset
// lists hold no current entry. It lies under the lower part of the main frame's header.
//
// Message thread only.
class SimpleMainPanel : public juce::Component,
                        public juce::ChangeListener,
                        public ConfirmationDialogCallbackHandler,
                        public juce::Button::Listener,
                        public juce::Slider::Listener
{
public:
    SimpleMainPanel (ZelvContext& context, ZVMainFrame& mainFrame);
    ~SimpleMainPanel() override;

    static constexpr int width = 1024, height = 563;

    // The instrument picture of a preset's picture name: its file of that name in the library's
    // picture folder. A name that is no plain file name (a path, "..") names no picture.
    static juce::File pictureFile (const juce::String& pictureName);
    const juce::Image& getPresetPicture() const { return presetPicture; }
    ZelvSavePreset& getSavePresetDialog() { return savePresetDialog; }
    const ZelvWidgetTable& getWidgets() const { return widgets; }

    static const ZelvWidgetRow rows[42];
    // The box the picture is fitted into, keeping its proportions.
    static inline const juce::Rectangle<int> pictureArea { 110, 240, 440, 270 };

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void confirmationAnswered (int answer) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override {}

private:
    void composeBackground();
    void loadPresetPicture();
    bool hasCurrentEntry() const;
    void save (juce::Button& button);
    void askToDelete();

    ZVMainFrame& mainFrame;
    ZelvContext& context;
    ZelvSavePreset savePresetDialog;
    ZelvStringParameter* presetImage = nullptr;
    juce::Image presetPicture;
    juce::Image background { juce::Image::ARGB, width, height, true };
    ZelvWidgetTable widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleMainPanel)
};
