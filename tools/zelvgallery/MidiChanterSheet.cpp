#include "ZelvGalleryGrid.h"
#include "ZelvGalleryInstance.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "midi/MidiMapper.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/panels/MidiChanterPanel.h"

namespace
{
// The MIDI tab of a plug-in instance of its own, as the frame shows it, after `prepare` has set
// the instance's state.
std::unique_ptr<juce::Component> midiTab (const std::function<void (ZelvContext&)>& prepare)
{
    auto instance = std::make_unique<ZelvGalleryInstance>();
    prepare (instance->context());
    instance->show (ZelvGalleryParts::onPageBackground (std::make_unique<MidiChanterPanel> (instance->context()), 114));
    instance->deliverChangeMessages();
    return instance;
}
}

std::unique_ptr<juce::Component> makeMidiChanterSheet (ZelvGalleryContext& sheet)
{
    constexpr int width = MidiChanterPanel::width, height = MidiChanterPanel::height;
    auto grid = std::make_unique<ZelvGalleryGrid> ("MIDI tab, MIDI chanter page: " + sheet.language,
                                                   width + 2 * ZelvGalleryGrid::margin);

    grid->newRow ("As the tab opens: the current configuration with its keyboard on");
    grid->add (midiTab ([] (ZelvContext&) {}), width, height);

    grid->newRow ("Chanter learn running, a learned fundamental forced, the chanter on and the keyboard off, "
                  "drones started by a note of their own");
    grid->add (midiTab ([] (ZelvContext& context)
    {
        // On a stored configuration of its own, which the instances of the other languages'
        // sheets then find as this one leaves it.
        auto& presets = *context.parameterRegistry;
        presets.getStringEnumParameter (ZelvIds::MIDI_CURRENT_MIDI_CONFIGURATION)->setSelectedValue (2, false);
        presets.getBoolParameter (ZelvIds::MIDI_CHANTER_ON)->setBoolValue (true, false, true);
        presets.getBoolParameter (ZelvIds::MIDI_KEYBOARD_ON)->setBoolValue (false, false, true);
        presets.getBoolParameter (ZelvIds::MIDI_AFTERTOUCH)->setBoolValue (true, false, true);
        presets.getStringEnumParameter (ZelvIds::MIDI_DRONE_START_MODE)->setSelectedValue (4, false);
        presets.getBoolParameter (ZelvIds::MIDI_CHANTER_LEARN)->setBoolValue (true, false, true);
        context.midiMapper->learnChanterFundamental (64);
        context.midiMapper->timerCallback();  // the countdown's first tick
    }), width, height);

    grid->finish();
    return grid;
}
