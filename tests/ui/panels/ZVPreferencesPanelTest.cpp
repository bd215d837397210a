// The hardware page. In the standalone program, over drivers, sound cards and MIDI inputs of the
// test's own: the lists show what the device manager offers and a choice applies it, and MIDI
// inputs plugged in or removed are followed. In the plug-in only the output type remains and
// nothing reaches for a device manager.
#include "ui/panels/ZVPreferencesPanel.h"

#include "standalone/ZelvAudioDeviceManager.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"

#include "FakeDevices.h"
#include "MidiPageFixtures.h"
#include "WidgetTableChecks.h"

namespace
{
using zelvtest::pumpMessages;

// The identifier is made from the name alone, so a second call with the same name describes the
// same input. That is how the tests unplug what they plugged in earlier.
juce::MidiDeviceInfo input (const char* name)
{
    return { name, juce::String (name) + "-id" };
}

// Two drivers with different devices, so that changing the driver must change the device list.
// Card has four outputs and therefore two stereo pairs to choose from; USB and Dock keep the
// default figures of the fake.
std::vector<zelvtest::FakeTypeSpec> soundCards()
{
    zelvtest::FakeDeviceSpec card ("Card");
    card.outputChannels = { "Front L", "Front R", "Rear L", "Rear R" };
    card.sampleRates = { 44100.0, 48000.0, 96000.0 };
    card.bufferSizes = { 128, 256, 512 };
    return { { "Alpha", { card, zelvtest::FakeDeviceSpec ("USB") } }, { "Beta", { zelvtest::FakeDeviceSpec ("Dock") } } };
}

// Keeps the order of the list, so a comparison checks the sequence of the items as well as their
// texts.
juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

class ZVPreferencesPanelTest : public zelvtest::MidiPageTest
{
protected:
    // The kind is a parameter so that the plug-in fixture can reuse everything here and only
    // differ in what it builds.
    explicit ZVPreferencesPanelTest (ZelvDeliverable::Kind kind = ZelvDeliverable::Kind::standalone)
        : MidiPageTest (kind)
    {
    }

    // The page goes first, while the manager it was built over still exists. Then the manager lets
    // go of the parameters before the base class is torn down. There is no manager in the plug-in
    // tests or where start() was not called.
    ~ZVPreferencesPanelTest() override
    {
        page.reset();
        if (manager != nullptr)
            manager->releaseParameters();
    }

    // The standalone program's device manager, opened on its default device, and the page.
    void start()
    {
        // Plugged in before the manager exists, so this input is already there when the page is
        // built.
        midiInputs.plug (input ("Pipe chanter"));
        manager = std::make_unique<ZelvAudioDeviceManager>();
        manager->initialise (context());
        // No input channels, two outputs, no saved state, and the default device as the fallback.
        // The parameters have been handed over by the call above, and the lists are refreshed once
        // a device is open.
        manager->initialise (0, 2, nullptr, true);
        manager->refreshDeviceLists();
        page = std::make_unique<ZVPreferencesPanel> (context());
        pumpMessages (10);
    }

    ZelvComboBox& box (const char* field) { return page->get<ZelvComboBox> (field); }

    // Picks an item by its visible text, as a user would. The position is translated into the
    // item's id, since the two need not be equal. The assertion leaves only this function, so the
    // calling test continues after a missing item.
    void choose (const char* field, const juce::String& text)
    {
        auto& b = box (field);
        const int index = itemsOf (b).indexOf (text);
        ASSERT_GE (index, 0) << field << ": " << text;
        b.setSelectedId (b.getItemId (index), juce::sendNotificationSync);
        pumpMessages (10);
    }

    // Fetched from the manager on each call, because choosing another device replaces the object.
    // A device must be open.
    juce::AudioIODevice& device() { return *manager->getCurrentAudioDevice(); }

    // Members are destroyed in reverse order, so the fakes declared before the manager outlive it.
    zelvtest::FakeAudioDeviceTypes types { soundCards() };
    zelvtest::FakeMidiInputs midiInputs;
    std::unique_ptr<ZelvAudioDeviceManager> manager;
    std::unique_ptr<ZVPreferencesPanel> page;
};

// Builds the page without start(), so no device manager is ever created here and the page has to
// manage without one.
class PluginPreferencesPanelTest : public ZVPreferencesPanelTest
{
protected:
    PluginPreferencesPanelTest() : ZVPreferencesPanelTest (ZelvDeliverable::Kind::plugin)
    {
        page = std::make_unique<ZVPreferencesPanel> (context());
        pumpMessages (10);
    }
};

TEST_F (ZVPreferencesPanelTest, EveryWidgetLiesOnThePageAndBindsItsGlobalSetting)
{
    start();
    const auto problems = zelvtest::problemsOfWidgetTable (ZVPreferencesPanel::widgetRows(), context(), { 0, 0, 1024, 490 });
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 0, 1024, 490));
    EXPECT_EQ (page->getMidiInputs().getBounds(), juce::Rectangle<int> (24, 80, 416, 210));

    const struct { const char* field; const char* id; } bindings[] {
        { "driver", ZelvIds::AUDIO_DRIVER_LIST },       { "device", ZelvIds::AUDIO_DEVICE_LIST },
        { "channel", ZelvIds::AUDIO_CHANNEL_LIST },     { "sampleRate", ZelvIds::SAMPLE_RATE_LIST },
        { "bufferSize", ZelvIds::BUFFER_SIZE_LIST },    { "outputType", ZelvIds::AUDIO_OUTPUT_TYPE },
    };

    for (const auto& b : bindings)
    {
        auto& list = *global().getStringEnumParameter (b.id);
        // Compares addresses: the box must hold the very parameter of the global settings, not
        // merely one with the same value.
        EXPECT_EQ (box (b.field).getParameter(), &list) << b.field;
        EXPECT_EQ (box (b.field).getSelectedId(), list.getSelectedValue()) << b.field;
        EXPECT_TRUE (box (b.field).isVisible()) << b.field;
    }

    // These same fields are the ones the plug-in version of the page does without, so here each of
    // them must be visible.
    for (const auto& field : ZVPreferencesPanel::standaloneOnlyFields())
        EXPECT_TRUE (page->find (field)->isVisible()) << field;
}

TEST_F (ZVPreferencesPanelTest, TheListsShowTheDevicesOfTheDriverAndAChoiceApplies)
{
    start();
    ASSERT_EQ (device().getName(), "Card");
    // Reads the device's rate at the moment of the call: 128 samples are 2.7 ms at 48000 Hz and
    // 1.3 ms at 96000 Hz.
    const auto latency = [this] (int n) { return juce::String (n * 1000.0 / device().getCurrentSampleRate(), 1); };

    EXPECT_EQ (itemsOf (box ("driver")), juce::StringArray ({ "Alpha", "Beta" }));
    EXPECT_EQ (itemsOf (box ("device")), juce::StringArray ({ "Card", "USB" }));
    EXPECT_EQ (itemsOf (box ("channel")), juce::StringArray ({ "Front L & Front R", "Rear L & Rear R" }));
    EXPECT_EQ (itemsOf (box ("sampleRate")), juce::StringArray ({ "44100 Hz", "48000 Hz", "96000 Hz" }));
    EXPECT_EQ (itemsOf (box ("bufferSize")),
               juce::StringArray ("128 samples (" + latency (128) + " ms)", "256 samples (" + latency (256) + " ms)",
                                  "512 samples (" + latency (512) + " ms)"));

    choose ("sampleRate", "96000 Hz");
    EXPECT_EQ (device().getCurrentSampleRate(), 96000.0);
    EXPECT_TRUE (itemsOf (box ("bufferSize"))[0].endsWith ("(1.3 ms)")) << "the latencies follow the rate";

    // The text is read from the list again because the change of rate has rewritten it: 512
    // samples now stand there with 5.3 ms.
    choose ("bufferSize", itemsOf (box ("bufferSize"))[2]);
    EXPECT_EQ (device().getCurrentBufferSizeSamples(), 512);

    choose ("channel", "Rear L & Rear R");
    // One bit per output channel, the lowest for the first. The rear pair is the third and fourth
    // channel, hence bits 2 and 3.
    EXPECT_EQ (device().getActiveOutputChannels(), juce::BigInteger (0b1100));

    choose ("device", "USB");
    EXPECT_EQ (device().getName(), "USB");
    EXPECT_EQ (itemsOf (box ("channel")), juce::StringArray ("Left & Right"));

    choose ("driver", "Beta");
    EXPECT_EQ (manager->getCurrentAudioDeviceType(), "Beta");
    // The device list is allowed to follow the driver a little later, so the test waits for it
    // instead of comparing at once.
    EXPECT_TRUE (zelvtest::pumpUntil ([this] { return itemsOf (box ("device")) == juce::StringArray ("Dock"); }));
}

TEST_F (ZVPreferencesPanelTest, InputsPluggedInShowWithinOneCheckAndTheUpdateButtonLooksAtOnce)
{
    start();
    EXPECT_TRUE (page->isTimerRunning());
    // The timer looks every 3 s. The test calls its callback directly, so it need not wait that
    // long.
    EXPECT_EQ (page->getTimerInterval(), 3000);
    auto& list = page->getMidiInputs();
    ASSERT_EQ (list.getNumRows(), 1);

    midiInputs.plug (input ("Keyboard"));
    page->timerCallback();
    ASSERT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getItems()[1].name, "Keyboard");
    // An input that appears while the page is open must be switched on without the user doing
    // anything.
    EXPECT_TRUE (list.isInputEnabled (1));

    midiInputs.unplug (input ("Pipe chanter").identifier);
    page->timerCallback();
    // The rows close up after the removal, so the keyboard moves from row 1 to row 0.
    ASSERT_EQ (list.getNumRows(), 1);
    EXPECT_EQ (list.getItems()[0].name, "Keyboard");

    midiInputs.plug (input ("Pads"));
    // No timer callback is called between plugging in and looking, so the new row has to come from
    // the button.
    page->get<ZelvTextButton> ("update").triggerClick();
    pumpMessages (10);
    ASSERT_EQ (list.getNumRows(), 2);
    EXPECT_TRUE (list.isInputEnabled (1));
}

TEST_F (ZVPreferencesPanelTest, SwitchingTheLanguageRelabelsTheCaptionsAndTheButton)
{
    start();
    const char* labels[] { "deviceCaption", "bufferSizeCaption", "sampleRateCaption", "driverCaption",
                           "channelCaption", "outputTypeCaption", "audioTitle", "midiTitle" };

    // Two languages in turn, so at least one of them differs from the language the page was built
    // in.
    for (const int language : { zelvtest::WidgetWorld::french, zelvtest::WidgetWorld::spanish })
    {
        setLanguage (language);

        for (auto* field : labels)
        {
            auto& label = page->get<ZelvLabel> (field);
            // The expected text comes from the label's own key, which keeps the test independent
            // of the wording of the translations.
            EXPECT_EQ (label.getText(), translate (label.getTextKey())) << field;
        }

        EXPECT_EQ (page->get<ZelvTextButton> ("update").getButtonText(), translate ("_update"));
    }

    // Guards the comparisons above: if the lookup merely returned the key, they would hold with
    // nothing translated.
    EXPECT_NE (translate ("_update"), "_update");
}

TEST_F (PluginPreferencesPanelTest, OnlyTheOutputTypeRemainsAndNoDeviceManagerIsReachedFor)
{
    // The precondition of the whole test: with no manager in existence, a page that reached for
    // one would find a null pointer.
    ASSERT_EQ (ZelvAudioDeviceManager::instance, nullptr);
    EXPECT_FALSE (page->isTimerRunning());

    juce::StringArray shown;
    for (const auto& field : page->getChildren())
        if (field->isVisible())
            shown.add (field->getName());

    // The names of the visible children, in the order the page holds them. Any further visible
    // widget makes the comparison fail, which a check of single fields would not.
    EXPECT_EQ (shown, juce::StringArray ({ "new group", "new zelv combo box", "rateLabel3_Title", "audioSettingsTitle" }));
    EXPECT_EQ (page->find ("audioFrame")->getBounds(), juce::Rectangle<int> (464, 8, 552, 120));
    EXPECT_TRUE (page->find ("outputType")->isVisible());
    EXPECT_FALSE (page->getMidiInputs().isVisible());

    // What the standalone program's parts would do does nothing here.
    midiInputs.plug (input ("Pipe chanter"));
    // Called by hand although the timer is not running, to show that even a stray callback leaves
    // the list empty while an input is plugged in.
    page->timerCallback();
    page->get<ZelvTextButton> ("update").triggerClick();
    pumpMessages (10);
    EXPECT_EQ (page->getMidiInputs().getNumRows(), 0);

    // The output type reaches the engine's setting.
    auto& outputType = *global().getStringEnumParameter (ZelvIds::AUDIO_OUTPUT_TYPE);
    auto& b = box ("outputType");
    ASSERT_GE (b.getNumItems(), 2);
    // Picks whichever of the first two items is not selected now, since choosing the current one
    // would change nothing and prove nothing.
    const int other = b.getItemId (0) == outputType.getSelectedValue() ? b.getItemId (1) : b.getItemId (0);
    // Synchronous notification carries the choice to the setting before the next line reads it, so
    // no messages are pumped here.
    b.setSelectedId (other, juce::sendNotificationSync);
    EXPECT_EQ (outputType.getSelectedValue(), other);
}
}
