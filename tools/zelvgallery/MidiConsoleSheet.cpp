/*
 * Feeds a fixed series of MIDI messages to a plug-in instance of its own and shows the console
 * page that results. The console is switched on first, then the messages are processed and the
 * deferred work is run by hand, and only then is the panel built on the instance's context. The
 * instance ends up in the grid, so context and panel live as long as the sheet.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryInstance.h"
#include "ZelvGalleryParts.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "midi/MidiMapper.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "ui/panels/MidiChanterPanel.h"

std::unique_ptr<juce::Component> makeMidiConsoleSheet (ZelvGalleryContext& sheet)
{
    constexpr int width = MidiChanterPanel::width, height = MidiChanterPanel::height;
    auto grid = std::make_unique<ZelvGalleryGrid> ("MIDI tab, console page: " + sheet.language,
                                                   width + 2 * ZelvGalleryGrid::margin);

    auto instance = std::make_unique<ZelvGalleryInstance>();
    // Stays valid after the instance is moved below, since only the owning pointer moves, not the
    // object.
    auto& context = instance->context();
    context.parameterRegistry->getBoolParameter (ZelvIds::MIDI_CONSOLE_ACTIVE)->setBoolValue (true, false, true);

    // A tune's first notes on the chanter's channel, a drone switch, a bend and a program change.
    for (auto message : { juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 69),
                          juce::MidiMessage::noteOn (1, 71, (juce::uint8) 92), juce::MidiMessage::noteOff (1, 71),
                          juce::MidiMessage::controllerEvent (2, 64, 127), juce::MidiMessage::pitchWheel (1, 9000),
                          juce::MidiMessage::channelPressureChange (1, 40),
                          juce::MidiMessage::programChange (3, 4) })
        context.midiMapper->processMidiMessage (message);

    // Called once, after the last message, so that work the mapper put off is done before the page
    // is built.
    context.midiMapper->handleDeferredWork();

    auto tab = std::make_unique<MidiChanterPanel> (context);
    // Chosen while `tab` still owns the panel; the next line gives it away.
    tab->getTabs().setCurrentTabIndex (MidiChanterPanel::consolePage);
    instance->show (ZelvGalleryParts::onPageBackground (std::move (tab), 114));

    grid->newRow ("The console switched on: the newest message on top");
    grid->add (std::move (instance), width, height);
    grid->finish();
    return grid;
}
