/*
 * Forms the editor's main page: preset display and commands, the instrument picture, and the
 * volume, drone, tuning and tone controls. Most controls work through the parameter named in their
 * row, while buttonClicked handles the commands, which go to the preset selection, the MIDI mapper
 * or the main frame. The picture follows the PRESET_IMAGE parameter: a change message reloads the
 * file and repaints. Deleting takes two steps, a question through the main frame and then
 * confirmationAnswered. Commands that need a stored preset first check that the current id is in
 * the preset list.
 */
#include "ui/panels/SimpleMainPanel.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "midi/MidiMapper.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringParameter.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvArt.h"

namespace
{
using Row = ZelvWidgetRow;
using namespace ZelvIds;

constexpr auto left = juce::Justification::centredLeft;
constexpr auto centred = juce::Justification::centred;
constexpr auto right = juce::Justification::centredRight;
constexpr juce::uint32 green = 0xff008000, amber = 0xffffa100;

const Row::Look title { .fontHeight = 34, .fontStyle = 1, .justification = centred };
const Row::Look display { .fontHeight = 20, .fontStyle = 3, .justification = centred };
const Row::Look presetButton { .colour = amber, .listened = true };
const Row::Look knob { .listened = true };
}

// The first string is the key that buttonClicked and widgets.get compare with, so a renamed row
// loses its action without a compile error. Two rows may share one parameter: the knob "la3Knob"
// and the display "la3" both use LA3_FREQUENCY, and the text button "drones" and the picture
// button "droneSwitch" both use DRONE_ON_GEN. Rows such as "droneSwitch" are listened to but match
// no branch in buttonClicked, which does nothing for them.
const ZelvWidgetRow SimpleMainPanel::rows[42] {
    { "folder", "new ZelvLabel", Row::valueLabel, "_folder", PRESET_FOLDER, { 27, 58, 608, 32 },
      { .fontHeight = 24, .justification = left, .colour = 0xff87d0d0 } },
    { "programChangeCaption", "presetFramed", Row::label, "_preset_pc_value", PRESET_PC_VALUE, { 530, 92, 40, 20 },
      { .fontHeight = 14, .justification = left } },
    { "tuningFrame", "new group", Row::zelvGroup, "", "", { 816, 184, 194, 234 } },
    { "volumeFrame", "new group", Row::plainGroup, "", "", { 648, 0, 248, 162 } },
    { "monitorFrame", "new group", Row::plainGroup, "", "", { 904, 0, 106, 162 } },
    { "toneFrame", "new group", Row::zelvGroup, "", "", { 648, 429, 362, 104 } },
    { "droneFrame", "new group", Row::zelvGroup, "", "", { 648, 184, 154, 234 } },
    { "volumeTitle", "volumeTitle", Row::label, "_volume_title", "", { 653, 7, 144, 40 }, title },
    { "toneTitle", "toneTitle", Row::label, "_tone_title", "", { 653, 462, 144, 40 }, title },
    { "droneTitle", "droneTitle", Row::label, "_drones_title", "", { 653, 193, 144, 40 }, title },
    { "drones", "new button", Row::textButton, "ON / OFF", DRONE_ON_GEN, { 680, 269, 94, 38 }, { .colour = green } },
    { "panic", "midiPanicButton_red", Row::textButton, "_panic", "", { 913, 13, 86, 38 },
      { .colour = green, .listened = true } },
    { "cpuCaption", "gainLabel", Row::label, "_cpu", "", { 916, 86, 56, 24 }, { .fontHeight = 15, .justification = left } },
    { "la3Knob", "fineTuningSlider_R", Row::rotarySlider, "", LA3_FREQUENCY, { 869, 319, 88, 88 }, knob },
    { "tone", "toneSlider", Row::stepperSlider, "", TONE, { 825, 483, 76, 38 }, knob },
    { "balance", "volumeSlider_G", Row::rotarySlider, "", BALANCE, { 682, 319, 88, 88 }, knob },
    { "cpu", "fineTuningLabel", Row::valueLabel, "_cpu", CPU, { 950, 86, 48, 24 }, { .fontHeight = 15, .justification = right } },
    { "choose", "selectPresetButton", Row::textButton, "_instruments", "", { 7, 127, 113, 38 }, presetButton },
    { "meter", "levelMeter", Row::levelMeter, "", "", { 794, 13, 64, 136 } },
    { "reload", "reloadButton", Row::textButton, "_initial_setting", "", { 123, 127, 113, 38 }, presetButton },
    { "tuningTitle", "tuneTitle", Row::label, "_tuning_title", "", { 826, 193, 176, 40 }, title },
    { "presetName", "new ZelvLabel", Row::presetLabel, "_preset", "", { 26, 16, 608, 48 },
      { .fontHeight = 40, .justification = left } },
    { "la3", "laValueLabel_lcd", Row::valueLabel, "_la3_frequency", LA3_FREQUENCY, { 894, 240, 102, 28 }, display },
    { "keynote", "toniqueLabel_lcd", Row::valueLabel, "_fondamental", FONDAMENTAL, { 828, 449, 58, 28 }, display },
    { "keynoteFrequency", "toniqueFreq_lcd", Row::valueLabel, "_fond_tuning", FOND_TUNING, { 894, 449, 102, 28 }, display },
    { "save", "saveButton", Row::textButton, "SAVE", PRESET_MODIFIED, { 353, 127, 113, 38 }, presetButton },
    { "saveAs", "saveasButton", Row::textButton, "_saveas", "", { 238, 127, 113, 38 }, presetButton },
    { "user", "userFramed", Row::valueLabel, "_preset_user", PRESET_USER, { 552, 16, 72, 20 },
      { .fontHeight = 14, .justification = centred, .colour = 0xff55969b } },
    { "factory", "factoryFramed", Row::valueLabel, "_preset_factory", PRESET_FACTORY, { 576, 92, 48, 20 },
      { .fontHeight = 14, .justification = centred } },
    { "laCaption", "laLabel_lcd", Row::label, "_la", "", { 828, 240, 58, 28 }, display },
    { "tempered", "new button", Row::textButton, "TEMPERED", TEMPERED, { 907, 483, 94, 38 }, { .colour = green } },
    { "la440", "new button", Row::textButton, "440 Hz", LA440, { 935, 272, 64, 38 }, { .colour = amber } },
    { "delete", "deleteButton", Row::textButton, "_delete", "", { 533, 127, 113, 38 }, presetButton },
    { "lockedA", "new button", Row::textButton, "LOCKED A", OVERRIDE, { 825, 272, 110, 38 }, { .colour = amber } },
    { "lastEvent", "gainLabel", Row::valueLabel, "_midi_last_event", MIDI_LAST_EVENT, { 916, 57, 88, 24 },
      { .fontHeight = 15, .justification = left } },
    { "volume", "volumeSlider_B", Row::rotarySlider, "", VOLUME, { 673, 48, 104, 104 }, knob },
    { "instrumentTitle", "instrumentTitle", Row::label, "_instrument_title", "", { 200, 176, 224, 40 }, title },
    { "previous", "previousPresetButton2", Row::imageButton, "", "", { 32, 352, 17, 54 },
      { .listened = true, .normalPicture = "arrow_left", .downOverlay = 0xb4000000 } },
    { "next", "nextPresetButton2", Row::imageButton, "", "", { 600, 352, 17, 54 },
      { .listened = true, .normalPicture = "arrow_right", .downOverlay = 0xb4000000 } },
    { "droneSwitch", "new button", Row::imageButton, "", DRONE_ON_GEN, { 704, 227, 42, 41 },
      { .listened = true, .normalPicture = "drone_switch", .downPicture = "drone_switch_on" } },
    { "programChange", "presetLabel", Row::valueLabel, "_preset_pc_value", PRESET_PC_VALUE, { 535, 92, 36, 20 },
      { .fontHeight = 14, .justification = right } },
    { "learnProgramChange", "learnPCButton", Row::textButton, "_learn_pc", PRESET_PC_TOGGLE, { 913, 116, 86, 38 },
      { .colour = 0xff0fb02b, .listened = true } },
};

SimpleMainPanel::SimpleMainPanel (ZelvContext& instance, ZVMainFrame& frame)
    : mainFrame (frame),
      context (instance),
      savePresetDialog ({}, instance),
      widgets (instance)
{
    setName ("SimpleMainPanel");
    // Must come before the lookups below, which need the widgets to exist.
    widgets.build (rows, *this, this, this);

    for (const auto* arrow : { "previous", "next" })
        widgets.get<juce::Button> (arrow).setButtonText ("new button");

    // Looked up once and kept for the panel's lifetime, so the parameter must outlive the panel:
    // the destructor still uses it. It stays null without a registry, and the page then shows no
    // instrument picture.
    if (auto* registry = context.getParameterRegistry())
        presetImage = registry->getStringParameter (PRESET_IMAGE);

    if (presetImage != nullptr)
        presetImage->addChangeListener (this);

    // Change messages report later changes only, so the picture for the value already set has to
    // be loaded here.
    loadPresetPicture();
    // Added without being made visible, unlike the table's widgets; the dialog is prepared when
    // "saveAs" is clicked.
    addChildComponent (savePresetDialog);
    setSize (width, height);
    composeBackground();
}

SimpleMainPanel::~SimpleMainPanel()
{
    // A JUCE broadcaster keeps plain pointers to its listeners, so a later change would call into
    // a destroyed panel without this.
    if (presetImage != nullptr)
        presetImage->removeChangeListener (this);
}

// Draws the fixed scenery into one image during construction, so that paint copies a single
// picture instead of drawing three pieces of art each time. The wood goes first because the two
// frames lie on top of it.
void SimpleMainPanel::composeBackground()
{
    // The top 49 rows of the wood lie under the frame's header.
    juce::Graphics g (background);
    g.setOpacity (1.0f);
    ZelvArt::get ("main_background").draw (g, { 0.0f, -49.0f, 1024.0f, 612.0f });
    ZelvArt::get ("main_upper_frame").draw (g, { 10.0f, 0.0f, 633.0f, 125.0f });
    // The upper frame ends at y 125 and this one starts at 223, which leaves a strip of 98 rows of
    // bare wood; the instrument title sits there, from 176 to 216.
    ZelvArt::get ("main_lower_frame").draw (g, { 10.0f, 223.0f, 633.0f, 310.0f });
}

// Turns a preset's picture name into a file directly inside the bagpipe_img folder, or an empty
// File when the name or the library folder is unusable. The file itself need not exist; the caller
// checks that.
juce::File SimpleMainPanel::pictureFile (const juce::String& pictureName)
{
    const auto folder = juce::File (ZelvContext::factoryLibraryFolder()).getChildFile ("bagpipe_img");
    // getChildFile follows ".." and accepts absolute paths, so a name with a separator or colon is
    // refused first. "pipes.png" passes, while "../pipes.png" fails on its slash.
    const auto isPlainName = pictureName.isNotEmpty() && ! pictureName.containsAnyOf ("/\\:")
                          && pictureName != "." && pictureName != "..";

    if (! isPlainName || ZelvContext::factoryLibraryFolder().isEmpty())
        return {};

    return folder.getChildFile (pictureName);
}

void SimpleMainPanel::loadPresetPicture()
{
    const auto file = pictureFile (presetImage != nullptr ? presetImage->getText() : juce::String());
    // An empty File does not exist as a file, so a refused name, a missing file and an absent
    // parameter all end in a null image. That also drops the previous preset's picture instead of
    // leaving it on show. A file that cannot be decoded gives a null image too.
    presetPicture = file.existsAsFile() ? juce::ImageCache::getFromFile (file) : juce::Image();
}

void SimpleMainPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Guards against any other broadcaster; only the picture parameter is registered in the
    // constructor.
    if (presetImage == nullptr || source != presetImage)
        return;

    loadPresetPicture();
    repaint();
}

void SimpleMainPanel::paint (juce::Graphics& g)
{
    if (background.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (background, 0, 0);

    // Drawn after the background so that it lies on top. The picture is scaled up or down to fit
    // the area with its proportions kept, and a null image leaves just the empty frame.
    if (presetPicture.isValid())
        g.drawImageWithin (presetPicture, pictureArea.getX(), pictureArea.getY(), pictureArea.getWidth(),
                           pictureArea.getHeight(), juce::RectanglePlacement::centred);
}

// Tells whether the current preset id has an entry in the preset list. It is false without a
// source and also when the id is set but not listed. A true result means that getSource is not
// null, which save and confirmationAnswered rely on.
bool SimpleMainPanel::hasCurrentEntry() const
{
    auto* source = context.getSource();

    if (source == nullptr)
        return false;

    const auto& presets = source->getPresetSelection();
    return presets.getList().getEntry (presets.getCurrentPresetId()) != nullptr;
}

void SimpleMainPanel::buttonClicked (juce::Button* button)
{
    const auto field = widgets.fieldOf (button);
    auto* source = context.getSource();

    // Panic and choose are handled before the source test, so they still respond when there is no
    // source.
    if (field == "panic")
    {
        if (context.midiMapper != nullptr)
            context.midiMapper->panic();
        return;
    }

    if (field == "choose")
    {
        // Opens the chooser in its mode 0, where the chosen preset is loaded as a whole.
        mainFrame.showPresetChooser (0);
        return;
    }

    if (source == nullptr)
        return;

    auto& presets = source->getPresetSelection();

    // A failed hasCurrentEntry makes its branch not match, and as no later name matches either,
    // the click has no effect. Previous and next go without that check, leaving the step to the
    // preset selection. Save goes without it as well, because its own method has work to do when
    // there is no entry.
    if (field == "previous")
        presets.selectPreviousPreset();
    else if (field == "next")
        presets.selectNextPreset();
    else if (field == "reload" && hasCurrentEntry())
        presets.requestCurrentPresetReload();
    else if (field == "save")
        save (*button);
    else if (field == "saveAs" && hasCurrentEntry())
        savePresetDialog.prepare();
    else if (field == "delete" && hasCurrentEntry())
        askToDelete();
}

// The button is bound to PRESET_MODIFIED, so a click flips that parameter besides arriving here.
// With a listed preset the save goes ahead. Otherwise the flip is reversed: if the state was true,
// the click made it false, and negating it gives true again, so the preset still counts as
// modified.
void SimpleMainPanel::save (juce::Button& button)
{
    if (hasCurrentEntry())
    {
        context.getSource()->getPresetSelection().saveCurrentPreset();
        return;
    }

    // Nothing to save into: the click's toggle of the modified state is taken back.
    if (auto* modified = widgets.get<ZelvTextButton> (widgets.fieldOf (&button)).getParameter())
        modified->setBoolValue (! modified->getBoolValue(), false, false);
}

// Only asks, and deletes nothing itself. The caller must have checked hasCurrentEntry, since the
// source is used here without a test.
void SimpleMainPanel::askToDelete()
{
    const auto& presets = context.getSource()->getPresetSelection();

    // A read-only preset gets an error message and no question, so confirmationAnswered is not
    // involved for it.
    if (presets.getList().isPresetReadOnly (presets.getCurrentPresetId()))
        mainFrame.showMessage ("_error", "_factory_preset_cant_be_deleted");
    else
        mainFrame.showConfirmation ("_deletation_confirmation", "_do_you_want_to_delete_the_preset", "_delete", "_cancel",
                                    this);
}

void SimpleMainPanel::confirmationAnswered (int answer)
{
    // Only answer 1 deletes; any other value leaves the preset alone. The entry is checked again
    // because the source or the current preset may have changed since the question was asked.
    if (answer == 1 && hasCurrentEntry())
        context.getSource()->getPresetSelection().deleteCurrentPreset (true);
}
