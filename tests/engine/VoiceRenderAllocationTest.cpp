// The voices' renders allocate nothing: every voice, with notes starting, changing, looping,
// ending and stopping, and blocks longer than the one prepared for.
#include "engine/EffectSource.h"
#include "engine/Metronome.h"
#include "engine/ZelvChanterSource.h"
#include "engine/ZelvDroneSource.h"
#include "engine/ZelvLibraryPackage.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringEnumParameter.h"

#include "AllocationCounter.h"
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

    const auto voice = [] (const char* instrument, std::initializer_list<const char*> samples, bool chanterVoice)
    {
        juce::XmlElement element ("VOICE");
        element.setAttribute ("ISCHANTER", chanterVoice ? 1 : 0);
        element.setAttribute ("MONO", chanterVoice ? 1 : 0);
        element.setAttribute ("FONDAMENTALE", 1);

        for (const auto* sample : samples)
            element.addChildElement (zelvtest::noteElement (instrument, sample, true).release());

        return element;
    };

    ASSERT_TRUE (chanter.readVoiceXml (voice ("Pipes", { "N64", "N69", "N71", "N76" }, true)));
    ASSERT_TRUE (drones.readVoiceXml (voice ("Drones", { "N45", "N57", "N64" }, false)));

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
    size_t allocations = 0;

    const auto renderEverything = [&] (int n)
    {
        zelvtest::AllocationCounter counter;
        chanter.renderBlock (juce::AudioSourceChannelInfo (&chanterBuffer, 0, n), n, 0);
        chanter.renderRow (secondBuffer, 0, n, 1);
        valve.render (auxiliary, n);
        drones.renderBlock (juce::AudioSourceChannelInfo (&droneBuffer, 0, n), n, 0);
        metronome.render (auxiliary, n);
        allocations += counter.count();
    };

    renderEverything (prepared); // the message queue and its first messages
    allocations = 0;

    const int notes[] = { 69, 71, 76, 64 };

    for (int block = 0; block < 1200; ++block)
    {
        if (block % 40 == 0)
            chanter.noteOn (notes[(block / 40) % 4], 0);

        // Now and then a block four times the prepared length.
        renderEverything (block % 97 == 0 ? 4 * prepared : prepared);
    }

    EXPECT_GT (valve.getInterval(), 0.0f);
    EXPECT_LT (valve.getElapsed(), 5.0f) << "the valve started meanwhile";

    chanter.stopAllNotes();
    drones.stopAllNotes();

    for (int block = 0; block < 20; ++block)
        renderEverything (prepared);

    EXPECT_FALSE (chanter.isSounding());
    EXPECT_FALSE (drones.isSounding());
    EXPECT_EQ (allocations, 0u);

    {
        zelvtest::AllocationCounter counter;
        auto probe = std::make_unique<int> (1);
        EXPECT_EQ (counter.count(), 1u) << "the counter sees allocations";
    }
}
}
