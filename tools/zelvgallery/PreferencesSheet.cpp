/*
 * Shows the hardware page twice, as the standalone program has it and as the plug-in has it. The
 * standalone one runs on invented devices: fake drivers and MIDI inputs are set up first, then a
 * device manager over them, then the panel, and all of them are held by one component that the
 * grid owns. Both panels use the gallery's shared context, so what the manager attaches to it has
 * to be released again.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

#include "FakeDevices.h"

#include "engine/ZelvContext.h"
#include "platform/ZelvDeliverable.h"
#include "standalone/ZelvAudioDeviceManager.h"
#include "ui/panels/ZVPreferencesPanel.h"

namespace
{
// The hardware page of the standalone program over drivers, a sound card and MIDI inputs of its
// own (no hardware is touched), held with them; they go after the page.
class StandalonePage : public juce::Component
{
public:
    explicit StandalonePage (ZelvContext& context)
    {
        // Only this card has its channels, rates and buffer sizes spelled out; the other devices
        // get just a name.
        zelvtest::FakeDeviceSpec card ("Built-in audio");
        card.outputChannels = { "Front left", "Front right", "Rear left", "Rear right" };
        card.sampleRates = { 44100.0, 48000.0, 96000.0 };
        card.bufferSizes = { 128, 256, 512, 1024 };
        types = std::make_unique<zelvtest::FakeAudioDeviceTypes> (std::vector<zelvtest::FakeTypeSpec> {
            { "ALSA", { card, zelvtest::FakeDeviceSpec ("USB audio interface") } },
            { "JACK", { zelvtest::FakeDeviceSpec ("system") } } });
        juce::Array<juce::MidiDeviceInfo> plugged;
        plugged.add ({ "Electronic chanter", "chanter-1" });
        plugged.add ({ "USB keyboard", "keyboard-1" });
        inputs = std::make_unique<zelvtest::FakeMidiInputs> (plugged);

        // Created after the fake drivers and inputs, so that they are there when the manager lists
        // devices.
        manager = std::make_unique<ZelvAudioDeviceManager>();
        manager->initialise (context);
        // Asks for no input and two output channels, with no saved setup to restore.
        manager->initialise (0, 2, nullptr, true);
        manager->refreshDeviceLists();
        // Addressed by its identifier, not by the name on the page; the electronic chanter is left
        // alone.
        manager->setMidiInputDeviceEnabled ("keyboard-1", false);

        // Holds until the constructor ends, so the panel is built as the standalone program's,
        // while the plug-in panel made later in the sheet is outside its reach.
        const ZelvDeliverable::ScopedForce standalone { ZelvDeliverable::Kind::standalone };
        auto page = std::make_unique<ZVPreferencesPanel> (context);
        page->getMidiInputs().selectRow (0);
        // Keeps the page from being refreshed by its timer while it stands in the gallery. It must
        // come before the move below, which empties `page`.
        page->stopTimer();
        shown = ZelvGalleryParts::onPageBackground (std::move (page), 114);
        addAndMakeVisible (*shown);
        setSize (shown->getWidth(), shown->getHeight());
    }

    ~StandalonePage() override
    {
        // The page goes first, while its manager still exists, and the manager lets go of the
        // parameters before it is destroyed. The fakes are declared before the manager and go
        // last, with the members.
        shown.reset();
        manager->releaseParameters();
        manager.reset();
    }

private:
    std::unique_ptr<zelvtest::FakeAudioDeviceTypes> types;
    std::unique_ptr<zelvtest::FakeMidiInputs> inputs;
    std::unique_ptr<ZelvAudioDeviceManager> manager;
    std::unique_ptr<juce::Component> shown;
};
}

std::unique_ptr<juce::Component> makePreferencesSheet (ZelvGalleryContext& sheet)
{
    constexpr int width = ZVPreferencesPanel::width, height = ZVPreferencesPanel::height;
    auto grid = std::make_unique<ZelvGalleryGrid> ("Hardware page: " + sheet.language, width + 2 * ZelvGalleryGrid::margin);

    grid->newRow ("Standalone program: two MIDI inputs, the keyboard disabled; the sound card's lists");
    grid->add (std::make_unique<StandalonePage> (sheet.context), width, height);

    grid->newRow ("Plug-in: only the output type");
    // Made without a forced kind, unlike the page above.
    grid->add (ZelvGalleryParts::onPageBackground (std::make_unique<ZVPreferencesPanel> (sheet.context), 114), width,
               height);

    grid->finish();
    return grid;
}
