/*
 * Exercises the plugin's processor from a host's side: saved state, bus layouts, audio blocks,
 * threading and transport. State tests build binary blocks by hand with stateBlock and feed them
 * to the static reader or to a live processor, then look at the volume parameter to see whether
 * anything was applied. Audio tests call prepareToPlay first and then processBlock on one thread.
 * Tests that depend on the kind of deliverable force it before they construct the processor, so
 * that construction already sees it.
 */
#include "engine/ZelvaneAudioProcessor.h"

#include "engine/ZelvContext.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"
#include "engine/ZelvSource.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"

#include "params/ZelvBoolParameter.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"

#include <thread>

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

class ZelvaneAudioProcessorTest : public ::testing::Test
{
protected:
    zelvtest::FactoryLibraryFolders folders { "zelvprocessor" };
};

// Lays out a block as four magic bytes, a little-endian 32-bit length, the UTF-8 text and a
// closing zero. The length is written as given and not checked against the text, which lets a
// caller declare too much, too little or a negative number.
juce::MemoryBlock stateBlock (const char* magic, juce::int32 length, const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    out.writeInt (length);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

TEST (ZelvaneAudioProcessorStateBlockTest, OnlyWholeStateDocumentsAreTakenFromABlock)
{
    // Plain ASCII, so the character count from length() is also the byte count: 77, or 78 with the
    // closing zero.
    const juce::String good = "<MYPLUGINSETTINGS Modified=\"0\"><ZELV_CONFIG Volume=\"0.5\"/></MYPLUGINSETTINGS>";
    juce::MemoryBlock random (4000);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random generator (17);
    generator.fillBitsRandomly (random.getData(), random.getSize());
    auto randomAfterMagic = stateBlock ("VC2!", 3000, {});
    randomAfterMagic.append (random.getData(), random.getSize());

    struct Case { const char* what; juce::MemoryBlock block; bool taken; };

    // In the middle cut the whole text is still in the block and only the declared length is
    // short: 77 / 2 = 38 ends the document just after "<ZELV_C". The nested text is 30000 * 7 =
    // 210000 bytes, so its declared 510000 covers all of it.
    const Case cases[] = {
        { "a state", stateBlock ("VC2!", good.length() + 1, good), true },
        { "a length beyond the data reads what is there", stateBlock ("VC2!", 100000, good), true },
        { "another root holding the settings", stateBlock ("VC2!", 200, "<OLDER><ZELV_CONFIG Volume=\"1\"/></OLDER>"), true },
        { "cut in the middle", stateBlock ("VC2!", good.length() / 2, good), false },
        { "cut inside the closing tag", stateBlock ("VC2!", 200, good.dropLastCharacters (1)), false },
        { "a document without the settings", stateBlock ("VC2!", 200, "<MYPLUGINSETTINGS Modified=\"0\"/>"), false },
        { "nested thirty thousand deep", stateBlock ("VC2!", 510000, juce::String::repeatedString ("<a>", 30000)
                                                                             + juce::String::repeatedString ("</a>", 30000)), false },
        { "random bytes", random, false },
        { "random bytes after the magic", randomAfterMagic, false },
        { "not UTF-8", stateBlock ("VC2!", 20, juce::String::fromUTF8 ("<A>\xc3</A>")), false },
        { "nothing", juce::MemoryBlock(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = ZelvaneAudioProcessor::readStateBlock (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (state != nullptr, c.taken);
    }
}

TEST_F (ZelvaneAudioProcessorTest, StateRoundTripsAndBlocksThatAreNoStateChangeNothing)
{
    // Declared before the processor and therefore destroyed after it, so the forced kind holds for
    // the processor's whole life.
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    ZelvaneAudioProcessor processor;
    auto* volume = processor.getContext().getParameterRegistry()->getDoubleParameter (ZelvIds::VOLUME);
    volume->setDoubleValue (0.3, false, false);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // An assertion rather than an expectation, because the next check reads the first four bytes
    // and must not run on an empty block. Eight bytes are the magic and the length, so more than
    // that means there is some text too.
    ASSERT_GT (state.getSize(), 8u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (state.getData()), 0x21324356u);  // "VC2!"
    // Parsing with JUCE's own reader shows that the saved block keeps to the layout of JUCE's
    // standard XML state.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MYPLUGINSETTINGS");

    // In turn: seven bytes, one short of the header; a wrong magic; a length of zero; a negative
    // length.
    for (const auto& notAState : { juce::MemoryBlock ("VC2!abc", 7), stateBlock ("VC3!", 100, "<MYPLUGINSETTINGS/>"),
                                   stateBlock ("VC2!", 0, "<MYPLUGINSETTINGS/>"), stateBlock ("VC2!", -5, "<x/>") })
    {
        volume->setDoubleValue (0.3, false, false);
        processor.setStateInformation (notAState.getData(), (int) notAState.getSize());
        EXPECT_NEAR (volume->getDoubleValue(), 0.3, 1.0e-9) << "a null state applies no volume";
    }

    // Moves the volume away from the saved 0.3, so that reading 0.3 afterwards can only come from
    // the restored state.
    volume->setDoubleValue (0.9, false, false);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (volume->getDoubleValue(), 0.3, 1.0e-6);

    juce::MemoryBlock again;
    processor.getStateInformation (again);
    // Saving straight after a restore has to give the same bytes, so nothing in the state may
    // change merely by being loaded.
    EXPECT_EQ (again, state);
}

TEST_F (ZelvaneAudioProcessorTest, TheStandaloneProgramKeepsNoHostState)
{
    const ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
    ZelvaneAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);

    auto* volume = processor.getContext().getParameterRegistry()->getDoubleParameter (ZelvIds::VOLUME);
    volume->setDoubleValue (0.25, false, false);
    const auto block = stateBlock ("VC2!", 60, "<MYPLUGINSETTINGS VOLUME=\"0.9\"/>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NEAR (volume->getDoubleValue(), 0.25, 1.0e-9);
}

TEST_F (ZelvaneAudioProcessorTest, DeclaresOneStereoOutputAndNoInput)
{
    ZelvaneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Zelvane");
    EXPECT_EQ (processor.getBusCount (true), 0);
    // Stops the test when the output bus is missing, since the lines below dereference getBus
    // (false, 0).
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_FALSE (processor.getProgramName (0).isEmpty());
}

TEST_F (ZelvaneAudioProcessorTest, AcceptsMonoOrStereoOutputWhateverTheInput)
{
    ZelvaneAudioProcessor processor;

    struct Case { Set input, output; bool supported; };
    // The 5.1 input with a stereo output passes while the stereo input with an LCR output fails,
    // which shows that the output alone decides. Three and four output channels are both refused.
    for (const auto& c : { Case { Set::disabled(), Set::stereo(), true },
                           Case { Set::disabled(), Set::mono(), true },
                           Case { Set::create5point1(), Set::stereo(), true },
                           Case { Set::stereo(), Set::createLCR(), false },
                           Case { Set::disabled(), Set::quadraphonic(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.output.getDescription();
    }
}

TEST_F (ZelvaneAudioProcessorTest, ChannelsBeyondTheFirstTwoAreZeroAfterEveryBlock)
{
    ZelvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (4, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);

    for (int block = 0; block < 20; ++block)
    {
        // Refills all channels before each block. Without this, zeros left by an earlier block
        // would satisfy the checks even if the processor no longer wrote to channels 2 and 3.
        for (int ch = 0; ch < 4; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);
        processor.processBlock (buffer, midi);
        // Leaves the note-on in the first block only; the other 19 run with no new events while
        // the same processor carries on.
        midi.clear();
        EXPECT_EQ (buffer.getMagnitude (2, 0, 256), 0.0f);
        EXPECT_EQ (buffer.getMagnitude (3, 0, 256), 0.0f);
    }
}
}
namespace
{
TEST_F (ZelvaneAudioProcessorTest, BuiltOnAHostThreadItStartsUnmodified)
{
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    std::unique_ptr<ZelvaneAudioProcessor> processor;
    std::atomic<bool> built { false };
    // The flag is set last, after prepareToPlay, so once it reads true the processor is complete.
    // The test thread pumps messages meanwhile instead of going straight to join, which would
    // leave them unserved while the processor is being built.
    std::thread host ([&] { processor = std::make_unique<ZelvaneAudioProcessor>(); processor->prepareToPlay (48000.0, 512); built = true; });
    zelvtest::pumpUntil ([&] { return built.load(); }, 10000);
    host.join();
    // Gives messages still queued from construction time to arrive before the modified flag is
    // read, so a late change would be seen.
    zelvtest::pumpMessages (200);
    auto* modified = processor->getContext().getParameterRegistry()->getBoolParameter (ZelvIds::PRESET_MODIFIED);
    EXPECT_FALSE (modified->getBoolValue());
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Skips the eight bytes of magic and length to reach the XML text. The saved document has to
    // agree with the parameter checked above.
    EXPECT_FALSE (juce::String::fromUTF8 ((const char*) state.getData() + 8).contains ("Modified=\"1\""));
    // Destroys the processor away from the test thread as well, with the same flag now cleared to
    // signal the end. The modified pointer belongs to the processor's registry and must not be
    // used from here on.
    std::thread closer ([&] { processor.reset(); built = false; });
    zelvtest::pumpUntil ([&] { return ! built.load(); }, 10000);
    closer.join();
}
}
namespace
{
// A play head whose only information is whether the host is playing; tempo, time and the other
// optional fields stay unset.
class Transport final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool playing = false;
};

TEST_F (ZelvaneAudioProcessorTest, TheHostTransportDrivesTheDroneSwitches)
{
    const ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    ZelvaneAudioProcessor processor;
    Transport transport;
    processor.setPlayHead (&transport);
    processor.prepareToPlay (48000.0, 512);
    auto* registry = processor.getContext().getParameterRegistry();
    auto& droneOn = *registry->getBoolParameter (ZelvIds::DRONE_ON);
    auto& dronesSound = *registry->getBoolParameter (ZelvIds::DRONE_ON_GEN);
    auto& automation = *registry->getBoolParameter (ZelvIds::AUTOMATION_ON);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Runs one block with an empty MIDI buffer, so whatever changes between calls comes from the
    // switch or the transport. A single block must be enough for each transport change to show.
    auto block = [&] { buffer.clear(); processor.processBlock (buffer, midi); };

    // Set once and left on: the later changes of DRONE_ON_GEN follow the transport, not this
    // switch.
    droneOn.setBoolValue (true, false, false);
    block();
    EXPECT_FALSE (dronesSound.getBoolValue()) << "a stopped host: the switch waits";

    transport.playing = true;
    block();
    EXPECT_TRUE (automation.getBoolValue());
    EXPECT_TRUE (dronesSound.getBoolValue()) << "the transport starts the drones";

    transport.playing = false;
    block();
    EXPECT_FALSE (automation.getBoolValue());
    EXPECT_FALSE (dronesSound.getBoolValue()) << "stopping the transport stops them";
    // The transport is declared after the processor and is destroyed first, so the processor must
    // let go of it here.
    processor.setPlayHead (nullptr);
}
}
