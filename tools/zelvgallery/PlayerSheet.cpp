#include "ZelvGalleryGrid.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvChangeMessagePump.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"
#include "player/BWWandMIDIReader.h"
#include "player/SimplePlayerPanel.h"

using namespace ZelvIds;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The player page of a standalone instance of its own (the gallery's instance is a plug-in's,
// which has no player), playing a factory tune and then stopped.
class PlayerSheetInstance
{
public:
    PlayerSheetInstance()
    {
        context = ZelvContext::createForTest ({});
        context->getSource()->prepareToPlay (blockSize, sampleRate);
        page = std::make_unique<SimplePlayerPanel> (*context);
    }

    ~PlayerSheetInstance()
    {
        // The global settings outlive this instance: they go back to how the gallery had them.
        page.reset();
        global().getBoolParameter (METRONOME_ON)->setBoolValue (false, false, true);
        global().getStringEnumParameter (METRONOME_MEASURE)->setSelectedValue (4, true);
        global().getStringParameter (PLAYER_LAST_FILE)->setValue ({}, true);
        global().getDoubleParameter (PLAYER_TEMPO)->setDoubleValue (60.0, true, true);
        global().getDoubleParameter (METRONOME_TEMPO)->setDoubleValue (60.0, true, true);
        context.reset();
    }

    ZelvCommonParameterManager& global() const { return *context->globalSettings; }
    ZelvInstanceParameterManager& presets() const { return *context->getParameterRegistry(); }

    void set (ZelvAbstractParameterManager& registry, const char* id, bool on)
    {
        registry.getBoolParameter (id)->setBoolValue (on, false, true);
    }

    void render (double seconds)
    {
        juce::AudioBuffer<float> out (2, blockSize);
        for (int b = 0; b < (int) (seconds * sampleRate / blockSize); ++b)
        {
            juce::MidiBuffer midi;
            out.clear();
            context->getSource()->processBlock (out, midi);
        }
    }

    // What the page hears through the message loop, which the gallery does not run: the changes
    // the render flagged, then every change waiting, twice, for the texts the tune reader writes
    // when it hears of a change.
    void deliverChanges()
    {
        for (int round = 0; round < 2; ++round)
        {
            changePump->sendPending();
            deliverChangesOnce();
        }
    }

    void deliverChangesOnce()
    {
        for (auto* registry : { (ZelvAbstractParameterManager*) &global(), (ZelvAbstractParameterManager*) &presets() })
            for (int i = 0; i < registry->getNumParameters(); ++i)
                registry->getParameter (i)->dispatchPendingMessages();
    }

    std::unique_ptr<juce::Component> snapshot() const
    {
        auto view = std::make_unique<juce::ImageComponent>();
        view->setImage (page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f),
                        juce::RectanglePlacement::stretchToFit);
        return view;
    }

    juce::SharedResourcePointer<ZelvChangeMessagePump> changePump;
    std::unique_ptr<ZelvContext> context;
    std::unique_ptr<SimplePlayerPanel> page;
};
}

std::unique_ptr<juce::Component> makePlayerSheet (ZelvGalleryContext& sheet)
{
    auto grid = std::make_unique<ZelvGalleryGrid> ("Player page: " + sheet.language,
                                                   SimplePlayerPanel::width + 2 * ZelvGalleryGrid::margin);

    const ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
    PlayerSheetInstance player;
    auto& reader = *player.context->getSource()->getTuneReader();
    reader.loadFile (ZelvFolders::factoryLibrary().getChildFile ("Tunes").getChildFile ("glen_ardrin_lament.bww"));
    player.global().getStringEnumParameter (METRONOME_MEASURE)->setSelectedValue (3, false);

    // Playing, with the metronome counting and the audio recorder running.
    player.set (player.global(), METRONOME_ON, true);
    player.set (player.presets(), AUDIO_RECORDER_ISRECORDING, true);
    player.set (player.presets(), PLAYER_ISPLAYING, true);
    player.render (9.2);
    player.deliverChanges();
    grid->newRow ("Playing a tune, the metronome on, the audio recorder recording");
    grid->add (player.snapshot(), SimplePlayerPanel::width, SimplePlayerPanel::height);

    // Stopped where it was, the recording there to be saved.
    player.set (player.presets(), PLAYER_ISPLAYING, false);
    player.set (player.presets(), AUDIO_RECORDER_ISRECORDING, false);
    player.set (player.global(), METRONOME_ON, false);
    player.render (0.1);
    player.deliverChanges();
    grid->newRow ("Stopped: the position kept, the recording ready to be saved");
    grid->add (player.snapshot(), SimplePlayerPanel::width, SimplePlayerPanel::height);

    grid->finish();
    return grid;
}
