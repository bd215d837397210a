/*
 * Builds the editor's header, pages and overlays as children of one component and switches between
 * the pages. The constructor's order matters: the header comes first because showing the home page
 * needs its buttons, the overlays come next, and the frame becomes the context's hub once the
 * dialogs its calls dereference exist. Menu clicks arrive in buttonClicked and go on to showTab,
 * which swaps the visible page, updates the button lights and repaints. The field currentTab links
 * these steps: it tells showTab what to hide and paint which of two prepared backgrounds to draw.
 * Header widgets are reached by their field names, so the table and the field lists must agree.
 */
#include "ui/ZVMainFrame.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "midi/MidiMapper.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "platform/ZelvDeliverable.h"
#include "ui/ParameterChooserPanel.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvSlider.h"

namespace
{
using Row = ZelvWidgetRow;

constexpr juce::uint32 homeOn = 0xff008000, harmonyOn = 0xff3f7e00, effectsOn = 0xff098f00, pageOn = 0xff018002;
constexpr juce::uint32 logoColour = 0xff707070;
const juce::Colour droneFrameColour { 0xfff0ffff };
// Black at alpha 0x20 of 0xff, about an eighth, laid over the top 114 rows of both backgrounds.
const juce::Colour headerShade { 0x20000000 };

// The word mark of the header: a large monogram and two small lines beside it.
constexpr const char* logoMonogram = "ZV";
constexpr const char* logoName = "ZELVANE";
constexpr const char* logoLine = "PIPES";

// The header, in creation order (the first lies lowest). Left to right the user sees the menu
// buttons home, harmony, effects, tuning, piano, player, hardware, MIDI, options.
const ZelvWidgetRow headerRows[] {
    { "group1_st11", "group1_st11", Row::zelvGroup, "group", "", { 8, 49, 608, 58 } },
    { "group3_st12", "group3_st12", Row::zelvGroup, "_drones", "", { 816, 49, 128, 59 } },
    { "homeButtonMenu", "homeButtonMenu", Row::textButton, "_home", "", { 121, 10, 97, 32 },
      { .colour = homeOn, .listened = true } },
    { "harmonyButtonMenu", "harmonyButtonMenu", Row::textButton, "_harmony", "", { 221, 10, 97, 32 },
      { .colour = harmonyOn, .listened = true } },
    { "effectsButtonMenu", "effectsButtonMenu", Row::textButton, "_effects", "", { 320, 10, 97, 32 },
      { .colour = effectsOn, .listened = true } },
    { "playerButtonMenu", "playerButtonMenu", Row::textButton, "_player_record", "", { 620, 10, 97, 32 },
      { .colour = pageOn, .listened = true } },
    { "group2_st12", "group2_st12", Row::zelvGroup, "_drones", "", { 623, 49, 188, 58 } },
    { "volumeSlider3_B", "volumeSlider3_B", Row::rotarySlider, "", ZelvIds::VOLUME, { 852, 58, 42, 42 } },
    { "volumeSlider_G", "volumeSlider_G", Row::rotarySlider, "", ZelvIds::BALANCE, { 758, 58, 42, 42 } },
    { "selectPresetButton", "selectPresetButton", Row::textButton, "_instruments", "", { 22, 58, 98, 40 },
      { .colour = 0xffffa100, .listened = true } },
    { "volumeLabel_rot_deg", "volumeLabel_rot_deg", Row::label, "_volume", ZelvIds::VOLUME, { 820, 53, 18, 51 },
      { .fontHeight = 16, .justification = juce::Justification::centred } },
    { "midiPanicButton_red", "midiPanicButton_red", Row::textButton, "_panic", "", { 949, 45, 68, 38 },
      { .colour = 0xff008000, .listened = true } },
    { "levelMeter", "levelMeter", Row::levelMeter, "", "", { 900, 56, 42, 46 } },
    { "hardwareButtonMenu", "playerButtonMenu", Row::textButton, "_materiel", "", { 720, 10, 97, 32 },
      { .colour = pageOn, .listened = true } },
    { "fineTuningButtonMenu", "fineTuningButtonMenu", Row::textButton, "_fine_tuning", "", { 420, 10, 97, 32 },
      { .colour = pageOn, .listened = true } },
    { "midiButtonMenu", "midiButtonMenu", Row::textButton, "_midi_config", "", { 820, 10, 97, 32 },
      { .colour = pageOn, .listened = true } },
    { "aboutButtonMenu", "aboutButtonMenu", Row::textButton, "_preferences", "", { 920, 10, 97, 32 },
      { .colour = pageOn, .listened = true } },
    { "midiChanterButtonMenu", "midiChanterButtonMenu", Row::textButton, "_piano", "", { 520, 10, 97, 32 },
      { .colour = pageOn, .listened = true } },
    { "saveImgButton", "saveImgButton", Row::imageButton, "", "", { 560, 56, 47, 41 },
      { .listened = true, .normalPicture = "symbol_disk", .downPicture = "symbol_disk_framed" } },
    { "resetButton", "resetButton", Row::imageButton, "", "", { 505, 56, 47, 41 },
      { .listened = true, .normalPicture = "symbol_reload", .downPicture = "symbol_reload_framed" } },
    { "gainLabel", "gainLabel", Row::valueLabel, "_midi_last_event", ZelvIds::MIDI_LAST_EVENT, { 952, 82, 64, 24 },
      { .fontHeight = 14 } },
    { "logoLabel2", "logoLabel2", Row::label, logoName, "", { 53, 11, 67, 16 },
      { .fontHeight = 14, .colour = logoColour } },
    { "volumeLabel", "volumeLabel", Row::label, logoLine, "", { 52, 26, 67, 16 },
      { .fontHeight = 14, .colour = logoColour } },
    { "logoLabel1", "logoLabel1", Row::label, logoMonogram, "", { 5, 8, 67, 40 },
      { .fontHeight = 42, .fontStyle = 1, .colour = logoColour } },
    { "presetLabel_ecran", "presetLabel_ecran", Row::presetLabel, "_preset", "", { 138, 56, 360, 41 },
      { .fontHeight = 22 } },
    { "dronesLabel_rot_deg", "dronesLabel_rot_deg", Row::label, "_drones", "", { 626, 53, 18, 51 },
      { .fontHeight = 16, .justification = juce::Justification::centred } },
    { "droneLampButton", "new button", Row::imageButton, "", ZelvIds::DRONE_ON_GEN, { 643, 57, 42, 41 },
      { .listened = true, .normalPicture = "lamp", .downPicture = "lamp_lit" } },
    { "droneOnButton", "new button", Row::textButton, "_drone_on", ZelvIds::DRONE_ON_GEN, { 678, 58, 72, 40 },
      { .colour = 0xff008000 } },
    { "previousPresetButton2", "previousPresetButton2", Row::imageButton, "", "", { 432, 62, 17, 30 },
      { .listened = true, .normalPicture = "arrow_left", .downOverlay = 0xb4000000, .stretchPicture = true } },
    { "nextPresetButton2", "nextPresetButton2", Row::imageButton, "", "", { 466, 62, 17, 30 },
      { .listened = true, .normalPicture = "arrow_right", .downOverlay = 0xb4000000, .stretchPicture = true } },
};

// The menu buttons' fields, by tab.
const char* const menuFields[ZVMainFrame::numTabs] {
    "homeButtonMenu", "harmonyButtonMenu", "effectsButtonMenu", "playerButtonMenu", "hardwareButtonMenu",
    "fineTuningButtonMenu", "midiButtonMenu", "aboutButtonMenu", "midiChanterButtonMenu" };

// The header's preset and playing controls, which the home page has its own of.
const char* const homeHidden[] { "group1_st11", "group3_st12", "presetLabel_ecran", "group2_st12", "droneOnButton",
                                 "volumeSlider3_B", "volumeSlider_G", "selectPresetButton", "saveImgButton",
                                 "volumeLabel_rot_deg", "midiPanicButton_red", "levelMeter" };

// JUCE treats sibling buttons with the same non-zero group id as radio buttons, so lighting one
// puts out the others.
constexpr int menuRadioGroup = 1;
}

ZVMainFrame::ZVMainFrame (ZelvContext& instance)
    : context (instance),
      homeBackground (juce::Image::ARGB, width, height, true),
      pageBackground (juce::Image::ARGB, width, height, true),
      header (instance)
{
    // This can be null. The header's preset buttons then do nothing, while page switching, the
    // preset chooser and panic do not depend on it.
    source = context.getSource();
    createHeader();
    createPages();
    createOverlays();

    // From here on the hub's calls can reach the frame, and they use the preset chooser and the
    // dialogs without null checks, so this must stay after createPages and createOverlays.
    context.uiHub = this;
    showStartNotices();

    setSize (width, height);
    renderBackgrounds();
}

ZVMainFrame::~ZVMainFrame()
{
    // The hub is cleared only while it is still this frame; if another frame has registered itself
    // since, its registration stays.
    if (context.uiHub == this)
        context.uiHub = nullptr;

    // The table also holds labels, groups and knobs, which the cast skips. Removing a listener
    // from a button that never had it has no effect in JUCE, so the rows' listened flag need not
    // be checked.
    for (const auto& row : headerRows)
        if (auto* button = dynamic_cast<juce::Button*> (header.find (row.field)))
            button->removeListener (this);

    homeBackground = {};
    pageBackground = {};

    // The overlays and pages are destroyed here, while the frame and its header are still whole.
    // Several of them were given a reference to the frame, so they should not outlive its members.
    aboutPanel.reset();
    newVersionDialog.reset();
    initPanel.reset();
    quickStartPanel.reset();
    renameDialog.reset();
    confirmationDialog.reset();
    keyboardPanel.reset();
    playerPanel.reset();
    midiChanterPanel.reset();
    studioPanel.reset();
    fineTuningPanel.reset();
    preferencesPanel.reset();
    harmonyPanel.reset();
    presetChooser.reset();
    mainPanel.reset();

    // The instance's parameter chooser belongs to the context: it is only let go.
    if (context.chooserPanel != nullptr && context.chooserPanel->getParentComponent() == this)
        removeChildComponent (context.chooserPanel);
}

void ZVMainFrame::createHeader()
{
    // Everything below looks widgets up by field, so the table must be built first.
    header.build (headerRows, *this, this);

    // The result is used without a null check: each entry of menuFields must name a text button
    // row of the header table, and its position must match the Tab value.
    for (int tab = 0; tab < numTabs; ++tab)
        getMenuButton (tab)->setRadioGroupId (menuRadioGroup);

    // The two frames around the drone and volume controls get the pale colour; group1_st11 keeps
    // the colours it was built with.
    for (auto* field : { "group3_st12", "group2_st12" })
    {
        auto& group = header.get<juce::GroupComponent> (field);
        group.setColour (juce::GroupComponent::outlineColourId, droneFrameColour);
        group.setColour (juce::GroupComponent::textColourId, droneFrameColour);
    }

    // Both knobs share the white outline and differ in the fill: cyan for volume, green for
    // balance.
    const auto knobColours = [this] (const char* field, juce::Colour fill)
    {
        auto& knob = header.get<juce::Slider> (field);
        knob.setColour (juce::Slider::rotarySliderFillColourId, fill);
        knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::white);
    };

    knobColours ("volumeSlider3_B", juce::Colour (0xff00ffff));
    knobColours ("volumeSlider_G", juce::Colour (0xff008000));
}

void ZVMainFrame::createPages()
{
    // Takes ownership of the new page and adds it as a hidden child. Only the top-left corner is
    // set, so the page keeps the size it gave itself. A y of 114 puts it below the header, 49 puts
    // the home page directly below the menu row, and 0 lets the preset chooser start at the top of
    // the frame.
    const auto page = [this] (auto& field, auto* made, int y)
    {
        field.reset (made);
        field->setTopLeftPosition (0, y);
        addChildComponent (*field);
    };

    // With no current tab, showTab (home) cannot return early as "already shown", and getPage (-1)
    // gives null, so there is no old page to hide.
    currentTab = -1;
    page (mainPanel, new SimpleMainPanel (context, *this), 49);
    // This works before the other pages exist because showTab touches just the requested page, the
    // old page and the header.
    showTab (home);

    page (keyboardPanel, new KeyboardPanel (context), 114);
    page (harmonyPanel, new HarmonyPanel (context), 114);
    page (presetChooser, new PresetChooserPanel (context), 0);

    // The chooser is made a child without being owned, so the destructor takes it out again
    // instead of deleting it.
    if (context.chooserPanel != nullptr)
        addChildComponent (context.chooserPanel);

    page (preferencesPanel, new ZVPreferencesPanel (context), 114);

    // Without a player page getPage (player) stays null, and showTab ignores that tab. The button
    // itself must remain in the header, since the loops over the tabs and buttonClicked still ask
    // for it.
    if (ZelvDeliverable::isStandalone())
    {
        page (playerPanel, new SimplePlayerPanel (context), 114);
    }
    else
    {
        // The plug-in plays no tunes: the player's button is blanked and put away.
        auto& playerButton = *getMenuButton (player);
        playerButton.setTextKey ({});
        playerButton.setEnabled (false);
        playerButton.setVisible (false);
    }

    page (fineTuningPanel, new FineTuningPanel (context, *this), 114);
    page (studioPanel, new StudioPanel (context), 114);
    page (aboutPanel, new AboutPanel (context), 114);
    page (midiChanterPanel, new MidiChanterPanel (context), 114);
}

void ZVMainFrame::createOverlays()
{
    // Missing settings or a missing parameter count as "no first run", so the set-up pages stay
    // hidden.
    auto* needInit = context.globalSettings != nullptr ? context.globalSettings->getBoolParameter (ZelvIds::NEED_INIT)
                                                       : nullptr;
    const auto firstRun = needInit != nullptr && needInit->getBoolValue();

    quickStartPanel = std::make_unique<QuickStartPanel> (context, *this);
    addChildComponent (*quickStartPanel);
    quickStartPanel->setVisible (firstRun);
    // Added after the quick start panel, this one lies above it when both are visible on a first
    // run.
    initPanel = std::make_unique<InitPanel> (context, *this);
    addChildComponent (*initPanel);
    initPanel->setVisible (firstRun);

    // The dialogs are made after the pages, which places them above the pages from the start. They
    // stay hidden until a hub call or showStartNotices needs them.
    confirmationDialog = std::make_unique<ConfirmationDialog> (context);
    addChildComponent (*confirmationDialog);
    renameDialog = std::make_unique<MidiConfRenameDialog> (context);
    addChildComponent (*renameDialog);
    newVersionDialog = std::make_unique<NewVersionDialog> (context);
    addChildComponent (*newVersionDialog);
}

void ZVMainFrame::showStartNotices()
{
    auto* settings = context.globalSettings;

    if (settings == nullptr)
        return;

    auto* needInit = settings->getBoolParameter (ZelvIds::NEED_INIT);
    const auto firstRun = needInit != nullptr && needInit->getBoolValue();

    // On a first run only the set-up pages show; the notice waits for a later start.
    if (settings->shouldShowNewVersion() && ! firstRun)
    {
        newVersionDialog->toFront (true);
        newVersionDialog->setVisible (true);
    }
}

// Draws both backgrounds once into images of the design size, so that paint has just one image to
// copy. Each block ends its graphics context before the image is used elsewhere.
void ZVMainFrame::renderBackgrounds()
{
    {
        juce::Graphics g (homeBackground);
        g.setOpacity (1.0f);
        // The source rectangle is in the picture's design pixels: its top-left 2048 x 98 are drawn
        // at half size into the 1024 x 49 menu row. Below that row the home image holds nothing
        // but the shade down to row 114 and is transparent from there on, where the home page
        // starts at row 49 in any case.
        ZelvArt::get ("background_wood").draw (g, { 0.0f, 0.0f, 1024.0f, 49.0f }, { 0.0f, 0.0f, 2048.0f, 98.0f });
        g.setColour (headerShade);
        g.fillRect (0, 0, width, 114);
    }

    {
        juce::Graphics g (pageBackground);
        g.setOpacity (1.0f);
        // No source part is given, so the whole picture is stretched over the 1024 x 612 area.
        ZelvArt::get ("background_page").draw (g, { 0.0f, 0.0f, 1024.0f, 612.0f });
        g.setColour (headerShade);
        g.fillRect (0, 0, width, 114);
    }
}

std::span<const ZelvWidgetRow> ZVMainFrame::headerTable()
{
    return headerRows;
}

juce::Component* ZVMainFrame::getPage (int tab) const
{
    // The order must follow the Tab values, not the names: tab hardware shows the preferences
    // panel, midi the MIDI chanter panel, options the about panel and piano the keyboard panel. A
    // page that is not made yet, or the absent player, gives null.
    const juce::Component* pages[numTabs] { mainPanel.get(),  harmonyPanel.get(),     studioPanel.get(),
                                            playerPanel.get(), preferencesPanel.get(), fineTuningPanel.get(),
                                            midiChanterPanel.get(), aboutPanel.get(), keyboardPanel.get() };
    // An index of -1 fails the range test and gives null, which showTab relies on when no tab is
    // current. The cast takes off a const that the array added; the panels themselves are not
    // const.
    return juce::isPositiveAndBelow (tab, numTabs) ? const_cast<juce::Component*> (pages[tab]) : nullptr;
}

ZelvTextButton* ZVMainFrame::getMenuButton (int tab) const
{
    return juce::isPositiveAndBelow (tab, numTabs) ? dynamic_cast<ZelvTextButton*> (header.find (menuFields[tab]))
                                                   : nullptr;
}

void ZVMainFrame::setHeaderVisible (bool shouldBeVisible)
{
    // A field that the header does not hold is skipped. The other header widgets, such as the menu
    // buttons and the logo, are left as they are.
    for (auto* field : homeHidden)
        if (auto* control = header.find (field))
            control->setVisible (shouldBeVisible);
}

void ZVMainFrame::showTab (int tab)
{
    // Returning before anything changes keeps the old page and its light in place when the request
    // cannot be met.
    if (tab == currentTab || getPage (tab) == nullptr)
        return;

    if (auto* oldPage = getPage (currentTab))
    {
        oldPage->setVisible (false);
        // No notification is sent here or for the new button, so changing the lights does not come
        // back through buttonClicked.
        getMenuButton (currentTab)->setToggleState (false, juce::dontSendNotification);

        // Going from home (0) to effects (2) brings the header controls back before the new page
        // appears; the way back hides them after the home page is shown.
        if (currentTab == home)
            setHeaderVisible (true);
    }

    currentTab = tab;
    getPage (tab)->setVisible (true);
    getMenuButton (tab)->setToggleState (true, juce::dontSendNotification);

    if (tab == home)
        setHeaderVisible (false);

    // The home page and the other pages have different backgrounds, and paint picks one by
    // currentTab, which has just changed.
    repaint();
}

void ZVMainFrame::showPresetChooser (int mode)
{
    // The chooser was added before several of the pages, so it would lie under them without being
    // brought to the front each time.
    presetChooser->toFront (true);
    presetChooser->setVisible (true);
    presetChooser->show (mode);
}

void ZVMainFrame::showConfirmation (const juce::String& titleKey, const juce::String& textKey, const juce::String& yesKey,
                                    const juce::String& noKey, ConfirmationDialogCallbackHandler* handler)
{
    confirmationDialog->showConfirmation (titleKey, textKey, yesKey, noKey, handler);
}

void ZVMainFrame::showMessage (const juce::String& titleKey, const juce::String& textKey)
{
    // Another overlay, for instance the preset chooser, may have been brought to the front since
    // the dialog was added.
    confirmationDialog->toFront (true);
    confirmationDialog->showMessage (titleKey, textKey);
}

void ZVMainFrame::showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler* handler, const juce::String& currentName)
{
    renameDialog->show (handler, currentName);
}

void ZVMainFrame::reloadCurrentPreset()
{
    if (source == nullptr)
        return;

    auto& presets = source->getPresetSelection();

    // Only a preset that is listed can be loaded again.
    if (presets.getList().getEntry (presets.getCurrentPresetId()) != nullptr)
        presets.requestCurrentPresetReload();
}

void ZVMainFrame::buttonClicked (juce::Button* button)
{
    // Menu buttons are matched by pointer, and the loop's index is the tab to show. Clicking the
    // lit button again is harmless because showTab returns at once.
    for (int tab = 0; tab < numTabs; ++tab)
    {
        if (button == getMenuButton (tab))
        {
            showTab (tab);
            return;
        }
    }

    // The field is used rather than the component name, because some names occur twice:
    // "playerButtonMenu" and "new button" each belong to two widgets.
    const auto field = header.fieldOf (button);

    // The order of this chain matters: the chooser and panic come before the null test of the
    // source, and the branches after that test use the source unchecked. A new action that needs
    // the source belongs below it.
    if (field == "selectPresetButton")
        showPresetChooser (0);
    else if (field == "midiPanicButton_red")
    {
        if (context.midiMapper != nullptr)
            context.midiMapper->panic();
    }
    else if (source == nullptr)
        return;
    else if (field == "saveImgButton")
        source->getPresetSelection().saveCurrentPreset();
    else if (field == "resetButton")
        reloadCurrentPreset();
    else if (field == "previousPresetButton2")
        source->getPresetSelection().selectPreviousPreset();
    else if (field == "nextPresetButton2")
        source->getPresetSelection().selectNextPreset();
    // The drone lamp toggles its switch through its binding.
}

void ZVMainFrame::paint (juce::Graphics& g)
{
    // The image has the design size and is drawn unscaled at the origin, so a change of width or
    // height must reach the images too.
    const auto& background = currentTab == home ? homeBackground : pageBackground;

    if (background.isNull() || g.getClipBounds().isEmpty())
        return;

    g.drawImageAt (background, 0, 0);
}
