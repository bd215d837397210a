// The voices' renders allocate nothing: every voice, with notes starting, changing, looping,
// ending and stopping, and blocks longer than the one prepared for.
#include "engine/EffectSource.h"
#include "engine/Metronome.h"
#include "platform/ZelvAudioThread.h"
#include "engine/ZelvChanterSource.h"
#include "engine/ZelvDroneSource.h"
#include "engine/ZelvLibraryPackage.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringEnumParameter.h"

#include "RealTimeCheck.h"
#include "InstrumentFixtures.h"
#include "VoiceFixtures.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
TEST (VoiceRenderAllocation, NoVoiceAllocatesWhileItRenders)
{
    zelvtest::VoiceTestBed bed;
    zelvtest::FixturePackage instruments ({ zelvtest::sineChanter ("Pipes.CHT", "Pipes", { 64, 69, 71, 76 }, 58),
                                            zelvtest::sineChanter ("Drones.DRO", "Drones", { 45, 57, 64 }, 58) });
    ZelvLibraryPackage valvePackage (BinaryData::valve_package_zip, BinaryData::valve_package_zipSize);
    ZelvLibraryPackage clickPackage (BinaryData::metronome_package_zip, BinaryData::metronome_package_zipSize);

    ZelvChanterSource chanter (bed.context());
    chanter.loadInstrument ("Pipes.CHT", instruments);
    ZelvDroneSource drones (bed.context(), &chanter);
    drones.loadInstrument ("Drones.DRO", instruments);
    EffectSource valve (&chanter, &drones, bed.registry(), &valvePackage);
    Metronome metronome (bed.globals(), &clickPackage, nullptr);

    ASSERT_TRUE (chanter.readVoiceXml (zelvtest::voiceElement ("Pipes", { "N64", "N69", "N71", "N76" }, true, 1)));
    ASSERT_TRUE (drones.readVoiceXml (zelvtest::voiceElement ("Drones", { "N45", "N57", "N64" }, false)));

    // Blocks of four times this length are rendered later, which takes 1024 frames and exactly
    // fills the buffers declared below.
    constexpr int prepared = 256;
    for (auto* source : std::initializer_list<ZelvVoiceSource*> { &chanter, &drones, &valve, &metronome })
        source->prepareToPlay (prepared, 44100.0);

    bed.get<ZelvBoolParameter> ("VALVE_ON").setBoolValue (true, false, false);
    bed.get<ZelvDoubleParameter> ("VALVE_VOLUME").setDoubleValue (0.5, false, false);
    bed.get<ZelvDoubleParameter> ("METRONOME_TEMPO").setDoubleValue (240.0, false, false);
    bed.get<ZelvBoolParameter> ("METRONOME_ON").setBoolValue (true, false, false);

    chanter.startVoice (true);
    drones.startVoice (true);

    juce::AudioBuffer<float> chanterBuffer (2, 1024), secondBuffer (2, 1024), droneBuffer (2, 1024), auxiliary (2, 1024);
    int allocations = 0, locks = 0;

    // Renders one block of n frames from each source and adds what the checks counted to the
    // running totals. The chanter renders both rows, 0 and then 1. No sample is examined, so the
    // valve and the metronome can share the auxiliary buffer.
    const auto renderEverything = [&] (int n)
    {
        // Declared outside the inner braces so that it also covers the metronome's render.
        const ZelvAudioThread::Scope audioThread;  // this thread renders, as the engine marks it
        {
            // The sampled voices take no lock either.
            zelvtest::ScopedRealTimeCheck check;
            chanter.renderBlock (juce::AudioSourceChannelInfo (&chanterBuffer, 0, n), n, 0);
            chanter.renderRow (secondBuffer, 0, n, 1);
            valve.render (auxiliary, n);
            drones.renderBlock (juce::AudioSourceChannelInfo (&droneBuffer, 0, n), n, 0);
            // The counts are read while the check is still in scope, and they add up over the
            // calls until they are reset.
            allocations += check.getAllocations();
            locks += check.getLocks();
        }

        // The metronome publishes its beat; the change message follows from the message thread.
        zelvtest::ScopedRealTimeCheck check;
        metronome.render (auxiliary, n);
        allocations += check.getAllocations();
        locks += check.getLocks();
    };

    renderEverything (prepared); // the message queue and its first messages
    // Whatever the first pass counted is dropped, so the totals cover the blocks after it.
    allocations = locks = 0;

    const int notes[] = { 69, 71, 76, 64 };

    // 1200 blocks, 13 of them four times as long, make 317184 frames, about 7.2 seconds at 44100
    // Hz. That is enough for the samples to loop and for the valve and the metronome to come round
    // again.
    for (int block = 0; block < 1200; ++block)
    {
        // A new note comes every 40 blocks with no note-off between, so each one changes a
        // sounding chanter. Block 0 plays 69, block 40 plays 71, and block 160 is back at 69.
        if (block % 40 == 0)
            chanter.noteOn (notes[(block / 40) % 4], 0);

        // Now and then a block four times the prepared length.
        renderEverything (block % 97 == 0 ? 4 * prepared : prepared);
    }

    EXPECT_GT (valve.getInterval(), 0.0f);
    EXPECT_LT (valve.getElapsed(), 5.0f) << "the valve started meanwhile";

    chanter.stopAllNotes();
    drones.stopAllNotes();

    // 20 blocks are 5120 frames, about 116 ms, in which the releases must run out for the
    // isSounding checks below to hold.
    for (int block = 0; block < 20; ++block)
        renderEverything (prepared);

    EXPECT_FALSE (chanter.isSounding());
    EXPECT_FALSE (drones.isSounding());
    // Without the counter the totals prove nothing, so they are compared where it is available.
    if (zelvtest::ScopedRealTimeCheck::isAvailable())
    {
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);

        // A total of zero would also come from a counter that never counts, so one deliberate
        // allocation has to show up as exactly one.
        zelvtest::ScopedRealTimeCheck check;
        auto probe = std::make_unique<int> (1);
        EXPECT_EQ (check.getAllocations(), 1) << "the counter sees allocations";
    }
}
}
