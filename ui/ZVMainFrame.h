#pragma once

#include "player/SimplePlayerPanel.h"
#include "ui/KeyboardPanel.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvUiHub.h"
#include "ui/ZelvWidgetTable.h"
#include "ui/panels/AboutPanel.h"
#include "ui/panels/ConfirmationDialog.h"
#include "ui/panels/FineTuningPanel.h"
#include "ui/panels/HarmonyPanel.h"
#include "ui/panels/InitPanel.h"
#include "ui/panels/MidiChanterPanel.h"
#include "ui/panels/MidiConfRenameDialog.h"
#include "ui/panels/NewVersionDialog.h"
#include "ui/panels/PresetChooserPanel.h"
#include "ui/panels/QuickStartPanel.h"
#include "ui/panels/SimpleMainPanel.h"
#include "ui/panels/StudioPanel.h"
#include "ui/panels/ZVPreferencesPanel.h"

#include <span>

class ZelvContext;
class ZelvSource;

// Everything the editor shows, in the 1024 x 612 design that the editor scales as a whole: the
// header (menu buttons, preset display and buttons, volume and balance knobs, drone switch, panic
// button, level meter), nine pages of which one shows at a time, and the overlays (preset
// chooser, confirmation and message dialog, rename dialog, first-run pages, new-version notice).
// Tab 0, the home page, lies under the lower part of the header and hides the header's preset
// and playing controls, which it has its own of.
//
// The frame is the instance's UI hub from the end of its construction to the start of its
// destruction: the engine's questions and messages appear in its dialogs.
//
// Message thread only: construction, painting, clicks and the hub's calls.
class ZVMainFrame : public ZelvUiHub,
                    public juce::Button::Listener
{
public:
    explicit ZVMainFrame (ZelvContext& context);
    ~ZVMainFrame() override;

    static constexpr int width = 1024, height = 612;
    static constexpr int numTabs = 9;
    enum Tab { home = 0, harmony, effects, player, hardware, fineTuning, midi, options, piano };

    // Shows that tab's page and lights its menu button; nothing for the tab shown already, for an
    // index outside 0 to 8 or for a tab without a page (the player in the plug-in).
    void showTab (int tab);
    int getCurrentTab() const { return currentTab; }
    // The header's preset and playing controls, hidden while the home page shows.
    void setHeaderVisible (bool shouldBeVisible);

    // The page of a tab (null for the player in the plug-in) and its menu button.
    juce::Component* getPage (int tab) const;
    ZelvTextButton* getMenuButton (int tab) const;

    // A widget of the header by its field (the component name, but "hardwareButtonMenu" for the
    // second "playerButtonMenu" and "droneLampButton" and "droneOnButton" for the two "new button").
    juce::Component* findHeaderWidget (const juce::String& field) const { return header.find (field); }
    static std::span<const ZelvWidgetRow> headerTable();

    // UI hub.
    void showConfirmation (const juce::String& titleKey, const juce::String& textKey, const juce::String& yesKey,
                           const juce::String& noKey, ConfirmationDialogCallbackHandler* handler) override;
    void showMessage (const juce::String& titleKey, const juce::String& textKey) override;
    void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler* handler,
                                   const juce::String& currentName) override;
    void showPresetChooser (int mode) override;

    PresetChooserPanel& getPresetChooser() { return *presetChooser; }
    ConfirmationDialog& getConfirmationDialog() { return *confirmationDialog; }
    MidiConfRenameDialog& getRenameDialog() { return *renameDialog; }
    QuickStartPanel& getQuickStartPanel() { return *quickStartPanel; }
    InitPanel& getInitPanel() { return *initPanel; }
    NewVersionDialog& getNewVersionDialog() { return *newVersionDialog; }
    KeyboardPanel& getKeyboardPanel() { return *keyboardPanel; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void createHeader();
    void createPages();
    void createOverlays();
    void showStartNotices();
    void renderBackgrounds();
    void reloadCurrentPreset();

    ZelvContext& context;
    std::unique_ptr<SimpleMainPanel> mainPanel;
    std::unique_ptr<PresetChooserPanel> presetChooser;
    std::unique_ptr<HarmonyPanel> harmonyPanel;
    std::unique_ptr<ZVPreferencesPanel> preferencesPanel;
    std::unique_ptr<FineTuningPanel> fineTuningPanel;
    std::unique_ptr<StudioPanel> studioPanel;
    std::unique_ptr<MidiChanterPanel> midiChanterPanel;
    std::unique_ptr<SimplePlayerPanel> playerPanel;   // standalone program only
    std::unique_ptr<KeyboardPanel> keyboardPanel;
    std::unique_ptr<ConfirmationDialog> confirmationDialog;
    std::unique_ptr<MidiConfRenameDialog> renameDialog;
    std::unique_ptr<QuickStartPanel> quickStartPanel;
    std::unique_ptr<InitPanel> initPanel;
    std::unique_ptr<NewVersionDialog> newVersionDialog;
    std::unique_ptr<AboutPanel> aboutPanel;
    int currentTab = -1;
    ZelvSource* source = nullptr;
    juce::Image homeBackground, pageBackground;

    // The header's widgets, by the fields of its table.
    ZelvWidgetTable header;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZVMainFrame)
};
