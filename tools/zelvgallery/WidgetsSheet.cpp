/*
 * Lays out the bound widgets in groups on one grid, each widget tied to parameters of the context
 * it is given. A widget whose parameter keeps its value goes into the grid live. Where one
 * parameter has to show several states, the code sets the value, binds a temporary widget, takes
 * its picture with frozen() and adds the picture instead. Settings records what was there before
 * the changes and restores it when makeWidgetsSheet returns; the knobs restore their own value.
 * The groups share that one Settings object, so a value set by one group still holds in the next.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringParameter.h"
#include "ui/LevelMeter.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvGroupComponent.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvPresetLabel.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTabGroup.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvTextEditor.h"

namespace
{
// What a widget looks like now, kept as a picture, so that one parameter can show two of its
// states side by side (the widget is bound while it is painted).
std::unique_ptr<juce::Component> frozen (juce::Component& widget)
{
    // The picture does not depend on the widget, which may be destroyed or bound to a new value
    // straight afterwards.
    auto view = std::make_unique<juce::ImageComponent>();
    // Paints just the local bounds, so the widget must have its size before it comes here.
    view->setImage (widget.createComponentSnapshot (widget.getLocalBounds(), true, 1.0f),
                    juce::RectanglePlacement::stretchToFit);
    return view;
}

// A finger on a widget that is on no screen (positions in the widget's own top-level coordinates).
void touch (juce::Component& widget, juce::Point<int> at, void (juce::Component::*handler) (const juce::MouseEvent&),
            bool dragged)
{
    // A null source stands for screen coordinates, which match the top-level component's own while
    // it sits at the origin. The centre of a KnobOnFrame is growth + 21 each way and becomes 21,
    // the middle of the 42 pixel knob.
    const auto local = widget.getLocalPoint (nullptr, at).toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The event is made by hand and given straight to the handler, with no message loop involved.
    // The handlers are virtual, so a pointer to the base class's mouseDown still reaches the
    // widget's override. The last argument tells whether the mouse has moved since the press.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), local,
                              juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                              0.0f, 0.0f, 0.0f, &widget, &widget, now, local, now, 1, dragged);
    (widget.*handler) (e);
}

// Sets values and flags for the sheet silently, and puts them back when the sheet is built.
class Settings
{
public:
    explicit Settings (ZelvInstanceParameterManager& r) : registry (r) {}

    // Runs after the grid is finished, also when building it throws. Live widgets are still bound
    // by then, so a state that must stay visible on the sheet has to be a picture.
    ~Settings()
    {
        for (auto& [id, value] : switches)
            registry.getBoolParameter (id)->setBoolValue (value, true, true);
        for (auto& [id, value] : values)
            registry.getDoubleParameter (id)->setDoubleValue (value, true, true);
        // Enables without looking at an earlier state, so disable() is meant for parameters that
        // were enabled to begin with.
        for (auto& id : disabled)
            registry.findParameter (id)->setEnabled (true);
        // Tells a name that was never touched from one that was saved as an empty text.
        if (name.has_value())
            registry.getStringParameter (ZelvIds::PRESET_NAME)->setValue (*name, true);
    }

    void set (const char* id, bool on)
    {
        auto* p = registry.getBoolParameter (id);
        // Keeps the first value recorded for an id and ignores later ones. With a switch that
        // starts off, set to true and then to false, the entry stays at off, the value from before
        // the sheet, and not the true of the first call.
        switches.try_emplace (id, p->getBoolValue());
        p->setBoolValue (on, true, true);
    }

    // The type of the argument picks the overload. An int converts equally well to bool and to
    // double, so a plain 1 would be ambiguous and not compile.
    void set (const char* id, double value)
    {
        auto* p = registry.getDoubleParameter (id);
        values.try_emplace (id, p->getDoubleValue());
        p->setDoubleValue (value, true, true);
    }

    void disable (const char* id)
    {
        // Nothing enables the parameter again before the destructor, so the enabled state has to
        // be shown first.
        registry.findParameter (id)->setEnabled (false);
        disabled.add (id);
    }

    void setPresetName (const juce::String& text)
    {
        auto* p = registry.getStringParameter (ZelvIds::PRESET_NAME);
        // A second call must not save the name that the first one put there.
        if (! name.has_value())
            name = p->getText();
        p->setValue (text, true);
    }

private:
    ZelvInstanceParameterManager& registry;
    std::map<juce::String, bool> switches;
    std::map<juce::String, double> values;
    juce::StringArray disabled;
    std::optional<juce::String> name;
};

// Makes a widget and shows it, as JUCE components start hidden. The grid does this for the items
// it is given, but a widget that is merely photographed never gets there.
template <typename Widget, typename... Arguments>
std::unique_ptr<Widget> widget (Arguments&&... arguments)
{
    auto w = std::make_unique<Widget> (std::forward<Arguments> (arguments)...);
    w->setVisible (true);
    return w;
}

void addLabels (ZelvGalleryGrid& grid, ZelvContext& context, Settings& settings)
{
    grid.newRow ("ZelvLabel and ZelvPresetLabel, bound to the preset registry");

    auto frequency = widget<ZelvLabel> ("laValueLabel_lcd", "");
    frequency->setFont (juce::Font (20.0f));
    frequency->setJustificationType (juce::Justification::centred);
    // Stays live in the grid: nothing on this sheet changes the frequency for good.
    frequency->bindToParameter (context, ZelvIds::LA3_FREQUENCY, false, true, 3);
    grid.add (std::move (frequency), 102, 28, "LA3_FREQUENCY, value");

    auto volume = widget<ZelvLabel> ("volumeLabel_rot_deg", "_volume");
    volume->setFont (juce::Font (16.0f));
    volume->setJustificationType (juce::Justification::centred);
    volume->bindToParameter (context, ZelvIds::VOLUME, false, false, 0);
    grid.add (std::move (volume), 18, 51, "VOLUME, caption");

    for (const bool on : { true, false })
    {
        // Set before the label is made and bound, so the picture taken at the end of the round
        // shows this state.
        settings.set (ZelvIds::VALVE_ON, on);
        auto valve = widget<ZelvLabel> ("zelvLabel5_blue", "");
        valve->bindToParameter (context, ZelvIds::VALVE_ON, false, true, 0);
        // Needed here because the grid sizes the picture and not the label behind it.
        valve->setSize (150, 24);
        grid.add (frozen (*valve), 150, 24, on ? "VALVE_ON on: caption" : "VALVE_ON off: nothing");
    }

    grid.newRow();
    settings.setPresetName ("_instruments");  // a name with a translation
    for (const bool modified : { false, true })
    {
        // The same name is pictured twice, first as saved and then as modified.
        settings.set (ZelvIds::PRESET_MODIFIED, modified);
        auto preset = widget<ZelvPresetLabel> ("presetLabel_ecran", "_preset");
        preset->setFont (juce::Font (22.0f));
        preset->setJustificationType (juce::Justification::centredLeft);
        preset->setSize (360, 41);
        preset->bindToParameters (context);
        grid.add (frozen (*preset), 360, 41, modified ? "PRESET_NAME, modified" : "PRESET_NAME, saved");
    }
}

// A knob inside a frame with room for its jog (the knob grows by 50 pixels on every side).
struct KnobOnFrame : juce::Component
{
    // Binds a 42 pixel knob that has ZelvSlider::growth pixels free on each side. The knob is a
    // child at that offset, so what it paints when it grows still falls inside the frame and its
    // picture.
    KnobOnFrame (ZelvContext& context, const char* name, const char* id)
    {
        addAndMakeVisible (knob);
        knob.setName (name);
        knob.setBounds (ZelvSlider::growth, ZelvSlider::growth, 42, 42);
        knob.bindToParameter (context, id, false);
        setSize (42 + 2 * ZelvSlider::growth, 42 + 2 * ZelvSlider::growth);
    }

    juce::Point<int> centre() const { return getLocalBounds().getCentre(); }

    ZelvSlider knob { "knob" };
};

void addKnobs (ZelvGalleryGrid& grid, ZelvContext& context)
{
    grid.newRow ("ZelvSlider, bound: at rest, pressed, and jogging horizontally and vertically");

    // The same sum as in the KnobOnFrame constructor; the two must agree, or the grid would resize
    // the frame around the knob.
    const int side = 42 + 2 * ZelvSlider::growth;

    for (auto [name, id] : { std::pair ("volumeSlider3_B", ZelvIds::VOLUME), std::pair ("volumeSlider_G", ZelvIds::BALANCE),
                             std::pair ("tuneSlider_R", ZelvIds::LA3_FREQUENCY) })
        grid.add (std::make_unique<KnobOnFrame> (context, name, id), side, side, name);

    // Offsets in pixels from the knob's centre to where the finger ends; up is negative.
    struct Jog { const char* caption; int dx, dy; };
    for (const auto& jog : { Jog { "pressed", 0, 0 }, Jog { "jogging right", 50, 0 }, Jog { "jogging up", 0, -50 } })
    {
        // A new frame for each picture, so no press or jog carries over to the next one.
        KnobOnFrame frame (context, "volumeSlider3_B", ZelvIds::BALANCE);
        auto* balance = frame.knob.getParameter();
        // This group does not use Settings, so it keeps the value itself: jogging a bound knob can
        // move the parameter.
        const double before = balance->getDisplayValue();
        const auto start = frame.centre();
        // A first short step in the jog's direction, at most 12 pixels on each axis: (50, 0) gives
        // (12, 0), (0, -50) gives (0, -12), and a plain press gives (0, 0).
        const juce::Point<int> lock (juce::jlimit (-12, 12, jog.dx), juce::jlimit (-12, 12, jog.dy));
        const auto end = start + juce::Point<int> (jog.dx, jog.dy);

        // The gesture runs in the order a real one would: press, a drag on the spot, the short
        // step that fixes the direction, then the drag to the end.
        touch (frame.knob, start, &juce::Component::mouseDown, false);
        touch (frame.knob, start, &juce::Component::mouseDrag, false);
        touch (frame.knob, start + lock, &juce::Component::mouseDrag, true);  // the direction locks here
        touch (frame.knob, end, &juce::Component::mouseDrag, true);
        // Taken between the last drag and the release, while the knob is still held.
        grid.add (frozen (frame), side, side, jog.caption);
        touch (frame.knob, end, &juce::Component::mouseUp, true);
        // Put back after the release, so that nothing the gesture does can overwrite it. The next
        // picture then starts from the same value.
        balance->setDisplayValue (before, false);
    }
}

void addButtons (ZelvGalleryGrid& grid, ZelvContext& context, Settings& settings)
{
    grid.newRow ("ZelvTextButton and ZelvImageButton, bound to switches: off, on, disabled");

    const auto lamp = ZelvArt::get ("lamp").getImage(), lit = ZelvArt::get ("lamp_lit").getImage();

    // The disabled state comes last because the parameter stays disabled until Settings is
    // destroyed. It is switched off first, so it differs from the off state in being disabled
    // alone.
    for (const int state : { 0, 1, 2 })
    {
        settings.set (ZelvIds::DRONE_ON_GEN, state == 1);
        if (state == 2)
            settings.disable (ZelvIds::DRONE_ON_GEN);

        auto drone = widget<ZelvTextButton> ("new button", "_drone_on");
        drone->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff008000));
        drone->setSize (72, 40);
        drone->bindToParameter (context, ZelvIds::DRONE_ON_GEN, false);

        auto lampButton = widget<ZelvImageButton> ("droneLampButton");
        // The three images are for normal, mouse over and down. JUCE draws the down image for a
        // toggled button too, which makes the lit lamp the on state. The leading false keeps the
        // button from taking the image's size.
        lampButton->setImages (false, true, true, lamp, 1.0f, {}, lamp, 1.0f, {}, lit, 1.0f, {});
        lampButton->setSize (42, 41);
        lampButton->bindToParameter (context, ZelvIds::DRONE_ON_GEN, false);

        const char* caption = state == 0 ? "off" : state == 1 ? "on" : "disabled";
        grid.add (frozen (*drone), 72, 40, juce::String ("DRONE_ON_GEN ") + caption);
        grid.add (frozen (*lampButton), 42, 41, caption);
    }

    auto home = widget<ZelvTextButton> ("homeButtonMenu", "_home");
    home->bindToParameter (context, {}, false);
    // No parameter drives this button, so its toggle state is set by hand, without telling
    // listeners.
    home->setToggleState (true, juce::dontSendNotification);
    grid.add (std::move (home), 97, 32, "caption only, toggled");

    auto instruments = widget<ZelvTextButton> ("selectPresetButton", "_instruments");
    instruments->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa100));
    instruments->bindToParameter (context, {}, false);
    grid.add (std::move (instruments), 98, 40, "caption only");
}

void addChoicesAndFields (ZelvGalleryGrid& grid, ZelvContext& context, Settings& settings)
{
    grid.newRow ("ZelvComboBox (its own list, the chooser, disabled) and ZelvTextEditor");

    // Both boxes are live; they differ in the parameter they are bound to.
    for (auto [id, caption] : { std::pair (ZelvIds::REV_CHT_LIST, "REV_CHT_LIST: JUCE's list"),
                                std::pair (ZelvIds::CHANTER_LIST, "CHANTER_LIST: the chooser") })
    {
        auto box = widget<ZelvComboBox> ("chanterComboBox");
        box->bindToParameter (context, id, false);
        grid.add (std::move (box), 200, 32, caption);
    }

    // Disabled before the box is bound and pictured rather than added live, since Settings enables
    // the parameter again when the sheet is done.
    settings.disable (ZelvIds::DELAY_LIST);
    auto disabledBox = widget<ZelvComboBox> ("delayComboBox");
    disabledBox->bindToParameter (context, ZelvIds::DELAY_LIST, false);
    disabledBox->setSize (200, 32);
    grid.add (frozen (*disabledBox), 200, 32, "DELAY_LIST disabled");

    auto field = widget<ZelvTextEditor> ("frequencyField");
    field->bindToParameter (context, ZelvIds::LA3_FREQUENCY, false);
    grid.add (std::move (field), 140, 30, "LA3_FREQUENCY");

    auto translated = widget<ZelvTextEditor> ("nameField");
    translated->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff242424));  // as on a dialog's panel
    translated->setText ("_instruments");
    translated->attachTranslation (context);
    grid.add (std::move (translated), 180, 30, "a translated text, on a dialog");
}

void addFramesTabsAndMeters (ZelvGalleryGrid& grid, ZelvContext& context, Settings& settings)
{
    grid.newRow ("ZelvGroupComponent, ZelvTabGroup and LevelMeter");

    auto group = widget<ZelvGroupComponent> ("group3_st12", "_drones");
    group->attachTranslation (context);
    // Read before the move below, which leaves group empty.
    const auto title = group->getText();
    grid.add (std::move (group), 128, 59, "title: " + title);

    auto tabs = widget<ZelvTabGroup>();
    for (auto* key : { "_home", "_harmony", "_effects" })
        tabs->addTranslatedTab (key, juce::Colour (0xff2d2d2d), new juce::Component());
    tabs->attachTranslation (context);
    tabs->setTabBarDepth (30);
    grid.add (std::move (tabs), 330, 110, "tab bar at the bottom");

    // The levels are doubles so that set() picks its double overload.
    struct Levels { double left, right; const char* caption; };
    for (const bool horizontal : { false, true })
    {
        // Three levels in each of two directions make six pictures. Each meter lives for one round
        // and leaves just its picture in the grid.
        for (const auto& levels : { Levels { 0, 0, "silent" }, Levels { 4, 6, "4 and 6" }, Levels { 7, 7, "full" } })
        {
            settings.set (ZelvIds::LEVEL_LEFT, levels.left);
            settings.set (ZelvIds::LEVEL_RIGHT, levels.right);
            LevelMeter meter;
            meter.setHorizontal (horizontal);
            meter.setSize (horizontal ? 96 : 42, horizontal ? 42 : 46);
            meter.bindToParameters (context);
            grid.add (frozen (meter), meter.getWidth(), meter.getHeight(), levels.caption);
        }
    }
}
}

std::unique_ptr<juce::Component> makeWidgetsSheet (ZelvGalleryContext& sheet)
{
    auto& context = sheet.context;
    // Declared before the grid and shared by the groups below; it restores the parameters on the
    // way out, once the return value is made.
    Settings settings (*context.parameterRegistry);
    auto grid = std::make_unique<ZelvGalleryGrid> ("Bound widgets: " + sheet.language);

    addLabels (*grid, context, settings);
    addKnobs (*grid, context);
    addButtons (*grid, context, settings);
    addChoicesAndFields (*grid, context, settings);
    addFramesTabsAndMeters (*grid, context, settings);

    grid->finish();
    return grid;
}
