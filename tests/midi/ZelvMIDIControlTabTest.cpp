// The list of MIDI inputs in the standalone program, over MIDI inputs and a sound card of the
// test's own: the rows show the inputs and their state, clicks toggle them, inputs plugged in or
// removed are followed, and an enabled input is remembered across a restart. Without a device
// manager (the plug-in) the list stays empty and changes nothing.
#include "midi/ZelvMIDIControlTab.h"

#include "standalone/ZelvAudioDeviceManager.h"

#include "FakeDevices.h"
#include "MidiPageFixtures.h"

namespace
{
// The identifier is derived from the name, "Keyboard" giving "Keyboard-id", so calling this again
// anywhere yields a device that matches the one plugged in earlier.
juce::MidiDeviceInfo input (const char* name)
{
    return { name, juce::String (name) + "-id" };
}

// The fakes are declared before manager and tab, so they exist before the constructor body opens a
// device and outlive both in the destructor.
class ZelvMIDIControlTabTest : public zelvtest::MidiPageTest
{
protected:
    ZelvMIDIControlTabTest() : MidiPageTest (ZelvDeliverable::Kind::standalone)
    {
        // The plugging order fixes the row numbers the tests rely on: row 0 is Pipe chanter, row 1
        // is Keyboard.
        midiInputs.plug (input ("Pipe chanter"));
        midiInputs.plug (input ("Keyboard"));
        start();
        tab = std::make_unique<ZelvMIDIControlTab>();
        tab->setTranslation (context());
        tab->setBounds (0, 0, 416, 210);
        tab->setVisible (true);
    }

    ~ZelvMIDIControlTabTest() override
    {
        // The list is deleted while the manager still exists; only then does stop() take the
        // manager down.
        tab.reset();
        stop();
    }

    // The program's device manager, opened from a saved state (the default device without one);
    // it enables every input when none is enabled yet.
    void start (const juce::XmlElement* state = nullptr)
    {
        // The old manager must be gone before the next is built. The assignment below alone would
        // construct the new one first, so two would exist at once.
        stop();
        manager = std::make_unique<ZelvAudioDeviceManager>();
        manager->initialise (context());
        // No input channels, two output channels, the saved state if there is one, and a fall-back
        // to the default device.
        manager->initialise (0, 2, state, true);
    }

    void stop()
    {
        // The check lets stop() run with no manager: start() calls it before the first one exists,
        // and the last test calls it before the destructor does so again.
        if (manager != nullptr)
            manager->releaseParameters();
        manager.reset();
    }

    juce::StringArray rows() const
    {
        juce::StringArray names;
        for (const auto& i : tab->getItems())
            names.add (i.name);
        return names;
    }

    // Asks the tab about each row rather than the manager, so comparisons cover what the list
    // itself reports. Row order is kept, which makes the result comparable with rows().
    juce::StringArray enabledRows() const
    {
        juce::StringArray names;
        for (int row = 0; row < tab->getNumRows(); ++row)
            if (tab->isInputEnabled (row))
                names.add (tab->getItems()[row].name);
        return names;
    }

    zelvtest::FakeAudioDeviceTypes types { std::vector<zelvtest::FakeTypeSpec> { { "Fake", { zelvtest::FakeDeviceSpec ("Out") } } } };
    zelvtest::FakeMidiInputs midiInputs;
    std::unique_ptr<ZelvAudioDeviceManager> manager;
    std::unique_ptr<ZelvMIDIControlTab> tab;
};

TEST_F (ZelvMIDIControlTabTest, ARowPerInputShowingWhetherItIsEnabled)
{
    EXPECT_EQ (tab->getRowHeight(), ZelvMIDIControlTab::rowHeight);
    EXPECT_EQ (tab->getOutlineThickness(), 1);
    EXPECT_EQ (rows(), juce::StringArray ({ "Pipe chanter", "Keyboard" }));
    EXPECT_EQ (enabledRows(), rows()) << "a first start enables every input";

    // Switched at the manager with no call to the tab afterwards, so the tab has to report the
    // current state and not one remembered from when it was filled.
    manager->setMidiInputEnabled (input ("Keyboard"), false);
    EXPECT_EQ (enabledRows(), juce::StringArray ({ "Pipe chanter" }));

    // A disabled input's name is drawn fainter.
    const auto brightestText = [this] (int row)
    {
        // The image starts fully transparent, so any alpha found below comes from painting the
        // row.
        juce::Image image (juce::Image::ARGB, 416, ZelvMIDIControlTab::rowHeight, true);
        juce::Graphics g (image);
        tab->paintListBoxItem (row, g, image.getWidth(), image.getHeight(), false);
        float alpha = 0.0f;
        // Starting one row height in skips the tick box at the left edge and leaves the name's
        // pixels.
        for (int x = ZelvMIDIControlTab::rowHeight; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                alpha = juce::jmax (alpha, image.getPixelAt (x, y).getFloatAlpha());
        return alpha;
    };

    // Row 1 is the disabled Keyboard. If row 0 peaks at alpha 1.0, row 1 must peak between 0.55
    // and 0.65.
    EXPECT_NEAR (brightestText (1), 0.6f * brightestText (0), 0.05f);
}

TEST_F (ZelvMIDIControlTabTest, TheTickBoxADoubleClickAndReturnToggleAnInputAndTheNameOnlySelects)
{
    // Brings the row components up to date with the items, since the loop looks one up by its
    // position.
    tab->updateContent();
    // Row 1 keeps its state from one gesture to the next. It starts enabled, stays so after the
    // click on the name, then goes off, on and off again with the other three.
    const struct { const char* gesture; bool toggles; } gestures[] {
        { "click on the name", false }, { "click on the tick box", true }, { "double-click", true }, { "return", true } };

    for (const auto& g : gestures)
    {
        // Clearing the selection makes the final check show that the mouse gesture itself selected
        // row 1; the return case selects the row explicitly.
        tab->deselectAllRows();
        const bool before = tab->isInputEnabled (1);
        auto* content = tab->getViewport()->getViewedComponent();
        // Row 0 covers the first row height, so one and a half row heights down is the middle of
        // row 1.
        auto* row = content->getComponentAt (5, ZelvMIDIControlTab::rowHeight * 3 / 2);
        ASSERT_NE (row, nullptr);
        const auto at = [row] (int x) { return row->getScreenPosition() + juce::Point<int> (x, row->getHeight() / 2); };
        zelvtest::Finger finger (*row);
        const juce::String gesture (g.gesture);

        if (gesture == "click on the name" || gesture == "click on the tick box")
        {
            // Across the row, x = 200 lies on the name and x = 10 inside the tick box.
            finger.press (at (gesture.contains ("name") ? 200 : 10));
            finger.release();
        }
        else if (gesture == "double-click")
        {
            // A full click comes before the double-click, and the whole sequence must toggle the
            // input just once.
            finger.press (at (200));
            finger.release();
            finger.doubleClick();
        }
        else
        {
            tab->selectRow (1);
            tab->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }

        // The != works as an exclusive or: with before true, a toggling gesture expects false and
        // a non-toggling one expects true.
        EXPECT_EQ (tab->isInputEnabled (1), before != g.toggles) << g.gesture;
        EXPECT_EQ (tab->getSelectedRow(), 1) << g.gesture;
    }
}

TEST_F (ZelvMIDIControlTabTest, InputsPluggedInAreAddedAndEnabledAndRemovedOnesGo)
{
    // Inputs present when the list was built are already known, so the first check has nothing to
    // report.
    EXPECT_EQ (tab->checkMidiInputs(), "");

    midiInputs.plug (input ("Bagpipe pedal"));
    EXPECT_EQ (tab->checkMidiInputs(), translate ("_new_midi_input") + " Bagpipe pedal\n");
    EXPECT_EQ (rows(), juce::StringArray ({ "Pipe chanter", "Keyboard", "Bagpipe pedal" }));
    EXPECT_TRUE (tab->isInputEnabled (2));

    // One switched off stays off when another arrives.
    manager->setMidiInputEnabled (input ("Keyboard"), false);
    // One input arrives and another leaves between two checks, so a single report has to carry
    // both, the new one first.
    midiInputs.plug (input ("Pads"));
    midiInputs.unplug (input ("Pipe chanter").identifier);
    EXPECT_EQ (tab->checkMidiInputs(),
               translate ("_new_midi_input") + " Pads\n" + translate ("_removed_midi_input") + " Pipe chanter\n");
    EXPECT_EQ (rows(), juce::StringArray ({ "Keyboard", "Bagpipe pedal", "Pads" }));
    EXPECT_EQ (enabledRows(), juce::StringArray ({ "Bagpipe pedal", "Pads" }));

    // With none enabled, a refresh enables them all.
    for (const auto& i : tab->getItems())
        manager->setMidiInputEnabled (i, false);
    tab->refreshDevices();
    EXPECT_EQ (enabledRows(), rows());
}

TEST_F (ZelvMIDIControlTabTest, AnInputEnabledInTheListIsEnabledAgainAfterARestart)
{
    // Exactly one input is left enabled on purpose. A start with none enabled turns all of them
    // on, so a result of Keyboard alone can only come from the saved state.
    manager->setMidiInputEnabled (input ("Keyboard"), false);
    manager->setMidiInputEnabled (input ("Pipe chanter"), false);
    // This change goes through the list, not the manager, so the state saved below shows that the
    // list passes it on.
    tab->toggleDevice (1);
    ASSERT_EQ (enabledRows(), juce::StringArray ({ "Keyboard" }));

    const auto state = manager->createStateXml();
    ASSERT_NE (state, nullptr);
    // The list has to go before start() deletes the manager it was working with.
    tab.reset();
    start (state.get());

    tab = std::make_unique<ZelvMIDIControlTab>();
    // The new list has its rows straight after construction, without a refresh.
    EXPECT_EQ (rows(), juce::StringArray ({ "Pipe chanter", "Keyboard" }));
    EXPECT_EQ (enabledRows(), juce::StringArray ({ "Keyboard" }));
}

TEST_F (ZelvMIDIControlTabTest, WithoutADeviceManagerTheListStaysEmptyAndChangesNothing)
{
    tab.reset();
    stop();
    // The precondition for the rest of the test: stop() must have left no shared manager behind.
    ASSERT_EQ (ZelvAudioDeviceManager::instance, nullptr);

    ZelvMIDIControlTab list;
    EXPECT_EQ (list.getNumRows(), 0);
    midiInputs.plug (input ("Pads"));
    EXPECT_EQ (list.checkMidiInputs(), "");
    list.refreshDevices();
    // Row 0 does not exist in an empty list, so this call and the next two row calls pass an index
    // past the end.
    list.toggleDevice (0);
    list.returnKeyPressed (0);
    EXPECT_EQ (list.getNumRows(), 0);
    EXPECT_FALSE (list.isInputEnabled (0));

    // It says there is nothing to show.
    list.setSize (416, 210);
    EXPECT_TRUE (zelvtest::paintToImage (list).isValid());
}
}
