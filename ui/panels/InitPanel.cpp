/*
 * Shows the first-run page, where the user picks a language, a notation and a type of MIDI
 * controller and can open the manual or the tutorials. A table of rows describes the widgets, and
 * the constructor builds them, listens to the three combo boxes and renders the wood background
 * once into an image. Button clicks arrive in buttonClicked; the continue button leads to
 * finishFirstRun, which clears the first-run flag and hides the page.
 */
#include "ui/panels/InitPanel.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvTextButton.h"
#include "ui/panels/ZelvHelpLinks.h"

namespace
{
using Row = ZelvWidgetRow;
using namespace ZelvIds;
constexpr auto left = juce::Justification::centredLeft;
const Row::Look title { .fontHeight = 30, .justification = left };
const Row::Look message { .fontHeight = 20, .justification = left };
}

// The size is written out, so a new row needs the number raised as well. Each frame stands before
// the widgets it surrounds, as later rows lie in front. The global mark is on the language,
// notation and touch-screen rows, but not on the controller's.
const ZelvWidgetRow InitPanel::rows[21] {
    { "languageFrame", "new group", Row::zelvGroup, "group", "", { 328, 160, 312, 88 } },
    { "languageTitle", "zelvLabel_Title", Row::label, "_language", "", { 355, 184, 144, 40 }, title },
    { "helpFrame", "new group", Row::zelvGroup, "group", "", { 648, 160, 340, 88 } },
    { "notationFrame", "new group", Row::zelvGroup, "group", "", { 328, 472, 416, 120 } },
    { "controllerFrame", "new group", Row::zelvGroup, "group", "", { 328, 256, 660, 208 } },
    { "continue", "deletePresetButton", Row::textButton, "_continue", "", { 784, 536, 152, 48 }, { .listened = true } },
    { "language", "new zelv combo box", Row::comboBox, "", LANGUAGE, { 496, 185, 120, 40 }, { .global = true } },
    { "notation", "new zelv combo box", Row::comboBox, "", NOTATION, { 560, 496, 163, 40 }, { .global = true } },
    { "notationTitle", "zelvLabel2_Title", Row::label, "_notation", "", { 355, 496, 192, 40 }, title },
    { "heading", "zelvLabel6_Title", Row::label, "_a_few_steps_to_configure_zelvane", "", { 8, 88, 1000, 32 },
      { .fontHeight = 30, .justification = juce::Justification::centred } },
    { "exampleTitle", "zelvLabel7_Title", Row::label, "_example", "", { 355, 544, 128, 32 }, title },
    { "keynote", "zelvLabel8_Title", Row::valueLabel, "_midi_bb3_equiv", MIDI_BB3_EQUIV, { 560, 544, 104, 32 }, title },
    { "controllerTitle", "zelvLabel10_Title", Row::label, "_select_your_main_midi_devices_types", "", { 344, 282, 632, 32 },
      { .fontHeight = 30, .justification = juce::Justification::centred } },
    { "welcome", "zelvLabel5_Title", Row::label, "Welcome/Bienvenue/Bienvenid@!", "", { 8, 8, 1008, 80 },
      { .fontHeight = 55.1f, .justification = juce::Justification::centred } },
    { "touchScreen", "backgroundPlayButton", Row::textButton, "_touch_screen", TOUCH_SCREEN, { 20, 528, 240, 48 },
      { .colour = 0xff008000, .listened = true, .global = true } },
    { "touchScreenLamp", "backgroundPlayLed", Row::imageButton, "", TOUCH_SCREEN, { 264, 528, 48, 45 },
      { .listened = true, .global = true, .normalPicture = "lamp", .overPicture = "lamp", .downPicture = "lamp_lit" } },
    { "controller", "defaultControlerComboBox", Row::comboBox, "", MIDI_CONTROLER_DEFAULT_TYPE, { 496, 336, 312, 40 } },
    { "manual", "caf_manualButton", Row::textButton, "_user_manual", "", { 664, 184, 150, 45 }, { .listened = true } },
    { "tutorials", "caf_tutoButton", Row::textButton, "_tutorials", "", { 824, 184, 150, 45 }, { .listened = true } },
    { "deviceMessage1", "deviceMsg1Label", Row::label, "_device_msg_1", "", { 344, 392, 632, 32 }, message },
    { "deviceMessage2", "deviceMsg2Label", Row::label, "_device_msg_2", "", { 344, 424, 632, 32 }, message },
};

InitPanel::InitPanel (ZelvContext& instance, ZVMainFrame&)
    : context (instance), widgets (instance),
      background (juce::Image::ARGB, 1024, 612, true)
{
    setName ("InitPanel");
    widgets.build (rows, *this, this);

    // These boxes are registered by hand, and the destructor must name the same three to undo it.
    for (const auto* field : { "language", "notation", "controller" })
        widgets.get<ZelvComboBox> (field).addListener (this);

    // The touch-screen choice belongs to the preferences page: never shown here.
    widgets.find ("touchScreen")->setVisible (false);
    // Both rows name TOUCH_SCREEN, so the lamp has to go with its button or it would stand alone
    // at the lower left.
    widgets.find ("touchScreenLamp")->setVisible (false);

    setSize (width, height);

    // Done once here, so that a repaint only copies the finished picture.
    juce::Graphics g (background);
    ZelvArt::get ("background_wood").draw (g, background.getBounds().toFloat());
}

// The body runs before the members are destroyed, so the boxes still exist when the listener is
// taken off.
InitPanel::~InitPanel()
{
    for (const auto* field : { "language", "notation", "controller" })
        widgets.get<ZelvComboBox> (field).removeListener (this);
}

// For this getter and the two below, the name and the type must both agree with the row, here a
// textButton called "continue".
ZelvTextButton& InitPanel::getContinueButton() const { return widgets.get<ZelvTextButton> ("continue"); }
ZelvTextButton& InitPanel::getManualButton() const { return widgets.get<ZelvTextButton> ("manual"); }
ZelvTextButton& InitPanel::getTutorialsButton() const { return widgets.get<ZelvTextButton> ("tutorials"); }

// The help links need a translation, and without one their clicks do nothing; the continue button
// works either way. The touch-screen widgets are listened to as well but match no branch.
void InitPanel::buttonClicked (juce::Button* button)
{
    const auto field = widgets.fieldOf (button);
    auto* translation = context.getTranslation();

    if (field == "continue")
        finishFirstRun();
    else if (field == "manual" && translation != nullptr)
        ZelvHelpLinks::openUserManual (*translation, juce::File (ZelvContext::factoryLibraryFolder()));
    else if (field == "tutorials" && translation != nullptr)
        ZelvHelpLinks::openTutorials (*translation);
}

// Touches two separate stores, the global settings and the instance's registry. Each pointer is
// tested on its own, so a missing one skips only its own step and the page is hidden all the same.
void InitPanel::finishFirstRun()
{
    if (context.globalSettings != nullptr)
        if (auto* needInit = context.globalSettings->getBoolParameter (NEED_INIT))
            needInit->setBoolValue (false, false, false);

    // Hidden for the first run (and while the keyboard is the main controller); its value stays.
    if (context.parameterRegistry != nullptr)
        if (auto* modeSwitch = context.parameterRegistry->getBoolParameter (MIDI_CHANTER_MODE_MGT_ON);
            modeSwitch != nullptr && modeSwitch->isHidden())
            modeSwitch->setHidden (false);

    // Hides the page and leaves it alive: this runs inside a click on one of its own buttons, and
    // deleting the page here would destroy that button during its callback.
    setVisible (false);
}

void InitPanel::paint (juce::Graphics& g)
{
    // The picture is 612 high: the lowest 8 rows of the page stay unpainted.
    if (background.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (background, 0, 0);

    g.setOpacity (1.0f);
    // Ends at x 41 + 253 = 294, clear of the frames, which begin at x 328.
    ZelvArt::get ("logo").drawWithin (g, { 41.0f, 229.0f, 253.0f, 249.0f });
}
