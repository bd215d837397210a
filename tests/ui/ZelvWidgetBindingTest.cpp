// The binding every parameter-bound widget follows, case by case over the widget kinds.
#include "ui/ZelvComboBox.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvTextEditor.h"

#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "platform/ZelvAudioThread.h"

#include "MessagePump.h"
#include "ParameterTestSupport.h"
#include "WidgetFixtures.h"

#include <gmock/gmock.h>

#include <functional>
#include <thread>

using zelvtest::Finger;
using zelvtest::WidgetWorld;

namespace
{
// A widget built and bound for one case, seen through what every kind has in common.
struct BoundWidget
{
    // Owns the widget. The functions below hold a plain pointer to it, so they must not be called
    // once this has been reset.
    std::unique_ptr<juce::Component> component;
    std::function<ZelvParameter*()> parameter;  // the widget's bound parameter, or null
    std::function<juce::String()> shows;        // what it shows of its parameter
    std::function<void()> userChange;           // what a user does to change it
    bool writesBack = true;                     // the user's change reaches the parameter
};

// One row of the table below: how to build a widget of this kind, which parameter suits it, and
// how to read from that parameter the text the widget should show. Both sides are turned into
// strings, so one set of tests can compare every kind.
struct WidgetKind
{
    const char* name;
    const char* parameterId;
    const char* refusedId;  // a parameter of a kind the widget does not show; empty: it shows every kind
    bool enabledFollows;    // the component is disabled with its parameter
    std::function<BoundWidget (ZelvContext&, const juce::String& id)> make;
    std::function<juce::String (ZelvParameter&)> expected;  // what the widget should show of the parameter
};

template <typename Widget>
Widget& as (const BoundWidget& w) { return *static_cast<Widget*> (w.component.get()); }

juce::String onOff (bool on) { return on ? "on" : "off"; }

// Slider values to a tenth, the step of the knobs' display ranges.
juce::String tenths (double value) { return juce::String (std::round (value * 10.0) / 10.0, 1); }
// A cast to a reference throws std::bad_cast if a table row names a parameter of another kind, so
// such a mistake fails the test instead of yielding a value.
juce::String displayValue (ZelvParameter& p) { return tenths (dynamic_cast<ZelvNumericalParameter&> (p).getDisplayValue()); }
juce::String boolValue (ZelvParameter& p) { return onOff (dynamic_cast<ZelvBoolParameter&> (p).getBoolValue()); }
// Compared with the combo box's selected item id, so the item ids have to be the enum's values.
juce::String selectedValue (ZelvParameter& p) { return juce::String (dynamic_cast<ZelvEnumParameter&> (p).getSelectedValue()); }
juce::String valueText (ZelvParameter& p) { return p.getValueText(); }

using zelvtest::changeParameter;

// Turns a typed widget into a BoundWidget whose functions take no arguments. The plain pointer is
// taken before the unique_ptr is moved away; the component keeps its address, so the pointer stays
// good. Callers name Widget explicitly, because it cannot be deduced from a lambda passed as a
// std::function.
template <typename Widget>
BoundWidget holding (std::unique_ptr<Widget> widget, std::function<juce::String (Widget&)> shows,
                     std::function<void (Widget&)> userChange, bool writesBack = true)
{
    auto* w = widget.get();
    w->setBounds (100, 100, 42, 42);
    w->setVisible (true);
    return { std::move (widget), [w] { return static_cast<ZelvParameter*> (w->getParameter()); },
             [w, shows] { return shows (*w); }, [w, userChange] { userChange (*w); }, writesBack };
}

// Typing into a field, and committing it.
void type (juce::Component& field, const juce::String& text)
{
    // The key code is 0 and the character travels as the text of the key press, which is what a
    // text field inserts.
    for (auto c : text)
        field.keyPressed (juce::KeyPress (0, {}, c));
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

const WidgetKind widgetKinds[] {
    { "Label", ZelvIds::VOLUME, ZelvIds::CHANTER_NOTE, false,
      [] (ZelvContext& c, const juce::String& id)
      {
          auto w = std::make_unique<ZelvLabel> ("volumeLabel", "_volume");
          w->bindToParameter (c, id, false, true, 0);
          return holding<ZelvLabel> (std::move (w), [] (ZelvLabel& l) { return l.getText(); },
                                     [] (ZelvLabel& l) { Finger (l).tap(); type (l, "-3"); }, false);
      },
      valueText },
    { "Slider", ZelvIds::VOLUME, ZelvIds::VALVE_ON, false,
      [] (ZelvContext& c, const juce::String& id)
      {
          auto w = std::make_unique<ZelvSlider> ("volumeSlider3_B");
          w->bindToParameter (c, id, false);
          return holding<ZelvSlider> (std::move (w), [] (ZelvSlider& s) { return tenths (s.getValue()); },
                                      [] (ZelvSlider& s)
                                      {
                                          Finger finger (s);
                                          finger.pressAtCentre();
                                          finger.moveBy (0, 0);
                                          finger.moveBy (-20, 0);  // locks to horizontal
                                          // 30 of 150 pixels to the left lower the value by a
                                          // fifth of the range, so the parameter has to start
                                          // above its minimum for the change to show.
                                          finger.moveBy (-30, 0);
                                          finger.release();
                                      });
      },
      displayValue },
    { "TextButton", ZelvIds::VALVE_ON, ZelvIds::VOLUME, true,
      [] (ZelvContext& c, const juce::String& id)
      {
          auto w = std::make_unique<ZelvTextButton> ("valveButton", "_valve");
          w->bindToParameter (c, id, false);
          // The toggle state is compared and not the caption, which depends on the language.
          return holding<ZelvTextButton> (std::move (w), [] (ZelvTextButton& b) { return onOff (b.getToggleState()); },
                                          [] (ZelvTextButton& b) { Finger (b).tap(); });
      },
      boolValue },
    { "ImageButton", ZelvIds::REV_CHT_ON, ZelvIds::TONE, true,
      [] (ZelvContext& c, const juce::String& id)
      {
          auto w = std::make_unique<ZelvImageButton> ("reverbLamp");
          w->bindToParameter (c, id, false);
          return holding<ZelvImageButton> (std::move (w), [] (ZelvImageButton& b) { return onOff (b.getToggleState()); },
                                           [] (ZelvImageButton& b) { Finger (b).tap(); });
      },
      boolValue },
    { "ComboBox", ZelvIds::REV_CHT_LIST, ZelvIds::CHANTER_NOTE, true,
      [] (ZelvContext& c, const juce::String& id)
      {
          // The user's change below picks the second item if the first is selected and otherwise
          // the first, so the choice differs from the current one; the list needs at least two
          // items.
          auto w = std::make_unique<ZelvComboBox> ("reverbList");
          w->bindToParameter (c, id, false);
          return holding<ZelvComboBox> (std::move (w), [] (ZelvComboBox& b) { return juce::String (b.getSelectedId()); },
                                        [] (ZelvComboBox& b)
                                        {
                                            // What JUCE's list does with the item picked in it.
                                            b.setSelectedId (b.getSelectedId() == b.getItemId (0) ? b.getItemId (1) : b.getItemId (0));
                                        });
      },
      selectedValue },
    { "TextEditor", ZelvIds::LA3_FREQUENCY, "", false,
      [] (ZelvContext& c, const juce::String& id)
      {
          auto w = std::make_unique<ZelvTextEditor> ("frequencyField");
          w->bindToParameter (c, id, false);
          return holding<ZelvTextEditor> (std::move (w), [] (ZelvTextEditor& e) { return e.getText(); },
                                          [] (ZelvTextEditor& e) { Finger (e).tap(); type (e, "415"); }, false);
      },
      valueText },
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of WidgetKind;
// without it a failure would print the row as raw bytes.
void PrintTo (const WidgetKind& kind, std::ostream* out) { *out << kind.name; }

class ZelvWidgetBindingTest : public ::testing::TestWithParam<WidgetKind>
{
protected:
    BoundWidget make (const juce::String& id) { return GetParam().make (world.context(), id); }
    BoundWidget make() { return make (GetParam().parameterId); }
    // Looked up anew on every call and dereferenced at once, so the id has to exist. The test that
    // closes the instance uses it only before closing.
    ZelvParameter& parameter() const { return *world.presets().findParameter (GetParam().parameterId); }
    juce::String expected() const { return GetParam().expected (parameter()); }

    WidgetWorld world;
};

// No message is pumped here: binding alone has to bring the value into the widget.
TEST_P (ZelvWidgetBindingTest, ShowsItsParameterFromTheStart)
{
    const auto widget = make();

    EXPECT_EQ (widget.parameter(), &parameter());
    EXPECT_EQ (widget.shows(), expected());
}

// The parameter's owner is swapped for a recorder and put back afterwards, since the recorder dies
// with the test body while the parameter lives on in the world.
TEST_P (ZelvWidgetBindingTest, AChangeInTheWidgetSetsTheParameterTellingItsOwnerAndTheHost)
{
    const auto widget = make();
    zelvtest::RecordingOwner owner;
    auto* engineOwner = parameter().getOwner();
    parameter().setOwner (&owner);
    zelvtest::HostRecorder host (parameter());
    const auto before = expected();

    widget.userChange();
    zelvtest::pumpMessages (5);

    // Widgets that write nothing are done here: same value, no call to the owner and no host
    // event, not even an empty gesture.
    if (! widget.writesBack)
    {
        EXPECT_EQ (expected(), before) << GetParam().name << " writes nothing into its parameter";
        EXPECT_EQ (owner.count(), 0);
        EXPECT_TRUE (host.events.isEmpty());
        parameter().setOwner (engineOwner);
        return;
    }

    EXPECT_NE (expected(), before);
    EXPECT_EQ (widget.shows(), expected());
    EXPECT_GE (owner.count(), 1);

    if (parameter().isHostVisible())
    {
        ASSERT_GE (host.events.size(), 3) << host.events.joinIntoString (", ");
        EXPECT_EQ (host.events[0], "begin");
        EXPECT_TRUE (host.events[1].startsWith ("value"));
        EXPECT_EQ (host.events[host.events.size() - 1], "end");
        // Searching from index 1 skips the first begin, so -1 means that no second one follows.
        EXPECT_EQ (host.events.joinIntoString (",").indexOf (1, "begin"), -1) << "one gesture only";
    }

    parameter().setOwner (engineOwner);
}

TEST_P (ZelvWidgetBindingTest, ChangesMadeOnOtherThreadsReachTheWidgetThroughTheMessageLoop)
{
    const auto widget = make();

    for (const bool audioThread : { false, true })
    {
        std::thread ([this, audioThread]
        {
            // The optional lets one body serve both passes; once emplaced, the scope lasts until
            // the lambda returns, so the change happens inside it.
            std::optional<ZelvAudioThread::Scope> scope;
            if (audioThread)
                scope.emplace();
            changeParameter (parameter());
        }).join();

        // The join makes the new value final before it is read. The widget still has to show the
        // old one, so changeParameter must alter the shown text in each pass.
        const auto now = expected();
        EXPECT_NE (widget.shows(), now) << "learnt before the message loop ran (audio thread: " << audioThread << ")";
        // Waits for the text itself and not for a fixed time, as changes from the two kinds of
        // thread need not arrive equally soon.
        EXPECT_TRUE (zelvtest::pumpUntil ([&] { return widget.shows() == now; }))
            << "audio thread: " << audioThread << ", shows " << widget.shows() << " instead of " << now;
    }
}

TEST_P (ZelvWidgetBindingTest, HiddenAndEnabledFollowTheParameter)
{
    const auto widget = make();
    auto& component = *widget.component;
    const auto settle = [] { zelvtest::pumpMessages (5); };

    std::thread ([this] { parameter().setHidden (true); }).join();
    settle();
    EXPECT_FALSE (component.isVisible());

    parameter().setHidden (false);
    settle();
    EXPECT_TRUE (component.isVisible());

    parameter().setEnabled (false);
    settle();
    // The buttons and the combo box are disabled with their parameter; the label, the slider and
    // the text field stay enabled as components.
    EXPECT_EQ (component.isEnabled(), ! GetParam().enabledFollows);

    parameter().setEnabled (true);
    settle();
    EXPECT_TRUE (component.isEnabled());
}

// Every input a widget takes, with nothing for it to reach.
void touchEverything (juce::Component& component)
{
    // Painted before and after the input, so that drawing is also exercised in the state the input
    // leaves behind.
    zelvtest::paintToImage (component);
    Finger finger (component);
    finger.pressAtCentre();
    finger.moveBy (0, 0);
    finger.moveBy (30, 0);
    finger.release();
    finger.doubleClick();
    component.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    component.keyPressed (juce::KeyPress ('a'));
    zelvtest::paintToImage (component);
}

TEST_P (ZelvWidgetBindingTest, AnIdThatDoesNotFitLeavesTheWidgetUnboundAndHarmless)
{
    for (const juce::String& id : { juce::String ("NO_SUCH_PARAMETER"), juce::String (GetParam().refusedId) })
    {
        if (id.isEmpty())
            continue;

        zelvtest::RecordingOwner owner;
        auto* engineOwner = parameter().getOwner();
        // The recorder watches the parameter this kind normally takes, so a widget that fell back
        // to it and wrote would show up as a call to the owner.
        parameter().setOwner (&owner);

        const auto widget = make (id);
        EXPECT_EQ (widget.parameter(), nullptr) << id;
        touchEverything (*widget.component);
        zelvtest::pumpMessages (5);

        EXPECT_EQ (owner.count(), 0) << id;
        parameter().setOwner (engineOwner);
    }
}

// There is no expectation to read here: the test passes when the pumping after the deletion runs
// to its end, with value and visibility changes still queued.
TEST_P (ZelvWidgetBindingTest, AWidgetDeletedWhileChangesAreQueuedForItIsNeverReached)
{
    for (const bool audioThread : { false, true })
    {
        auto widget = make();
        std::thread ([this, audioThread]
        {
            std::optional<ZelvAudioThread::Scope> scope;
            if (audioThread)
                scope.emplace();
            changeParameter (parameter());
            parameter().setHidden (true);
            parameter().setHidden (false);
        }).join();

        widget.component.reset();
        // Twice the pump's interval, to give changes queued from the audio thread their turn too.
        zelvtest::pumpMessages (2 * ZelvChangeMessagePump::intervalMs);
    }
}

TEST_P (ZelvWidgetBindingTest, AnInstanceClosedBeforeItsWidgetsLeavesThemHarmless)
{
    auto widget = make();
    std::thread ([this] { changeParameter (parameter()); }).join();  // a change still queued

    world.closeInstance();

    // Closing has to clear the widget's link to its parameter while the widget lives on; the
    // painting and input that follow then have nothing to reach.
    EXPECT_EQ (widget.parameter(), nullptr);
    touchEverything (*widget.component);
    zelvtest::pumpMessages (5);
    widget.component.reset();
}

// The generator puts the kind's name into the test name, so the names in the table must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (WidgetKinds, ZelvWidgetBindingTest, ::testing::ValuesIn (widgetKinds),
                          [] (const auto& info) { return std::string (info.param.name); });
}
