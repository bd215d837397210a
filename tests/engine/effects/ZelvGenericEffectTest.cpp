/*
 * Holds the effects of an EffectChain to the rules they share: how they store presets, reset,
 * switch on and off, stay free of allocations and locks, and sound together. Many tests run on the
 * customSettings table, where apply writes a row into a chain and valueOf reads it back. Preset
 * tests pass values from one chain to another through writePreset and readPreset; sound tests
 * process noise in place and inspect it. Later tests rely on sweptEffects, whose rows follow chain
 * order, and on ReferenceChain, which computes the whole chain a second time and must be built
 * after the settings are made.
 */
#include "EffectChain.h"
#include "RealTimeCheck.h"
#include "ReferenceEffects.h"


#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace zelvtest;
using namespace ZelvIds;

namespace
{
enum class Kind { real, flag, list };

// One parameter and the value to give it. All kinds share a double so that one table and one
// comparison serve them: a flag is 1 or 0, and a list holds the id of its selected entry.
struct Setting
{
    const char* id;
    Kind kind;
    double value;
};

// Values away from every default, on each parameter's grid.
const std::vector<Setting> customSettings {
    { REV_CHT_ON, Kind::flag, 1 }, { REV_CHT_QTY, Kind::real, 0.33 }, { REV_CHT_WIDTH, Kind::real, 1.2 },
    { REV_CHT_SIZE, Kind::real, 0.45 },
    { REV_DRO_ON, Kind::flag, 1 }, { REV_DRO_QTY, Kind::real, 0.61 }, { REV_DRO_WIDTH, Kind::real, 0.4 },
    { REV_DRO_SIZE, Kind::real, 0.9 },
    { EQ_CHT_ON, Kind::flag, 1 }, { EQ_CHT_BASS, Kind::real, 1.5 }, { EQ_CHT_MID, Kind::real, 0.4 },
    { EQ_CHT_TREB, Kind::real, 1.9 },
    { EQ_DRO_ON, Kind::flag, 1 }, { EQ_DRO_BASS, Kind::real, 0.2 }, { EQ_DRO_MID, Kind::real, 1.1 },
    { EQ_DRO_TREB, Kind::real, 1.7 },
    { SPREAD_ON, Kind::flag, 1 }, { SPREAD_VOLUME, Kind::real, 1.45 },
    { DELAY_ON, Kind::flag, 1 }, { DELAY_MIX, Kind::real, 33.3 }, { DELAY_TIME, Kind::real, 0.25 },
    { DELAY_FEEDBACK, Kind::flag, 0 }, { DELAY_SYNC_LIST, Kind::list, 3 }, { DELAY_TEMPO, Kind::real, 97 },
    { FLANGER_ON, Kind::flag, 1 }, { FLANGER_MIX, Kind::real, 12.5 }, { FLANGER_DELAY, Kind::real, 2.2 },
    { FLANGER_FREQ, Kind::real, 0.37 }, { FLANGER_REGEN, Kind::real, 44.4 },
    { VIBRATO_ON, Kind::flag, 1 }, { VIBRATO_DELAY, Kind::real, 1.75 }, { VIBRATO_FREQ, Kind::real, 5.5 },
    { VIBRATO_REGEN, Kind::real, 33.3 }, { VIBRATO_SHAPE, Kind::list, 1 },
    { HUMANIZE_ON, Kind::flag, 1 }, { HUMANIZE_TONE, Kind::real, 12.3 }, { HUMANIZE_VOLUME, Kind::real, 45.6 },
    { HUMANIZE_RATE, Kind::real, 78.9 },
};

// The type lists stay out of customSettings because choosing a type can overwrite an effect's
// other parameters. Entry 4 is the custom type, which leaves them as they are.
const char* const typeLists[] { REV_CHT_LIST, REV_DRO_LIST, DELAY_LIST, FLANGER_LIST, VIBRATO_LIST, HUMANIZE_LIST };

void apply (const EffectChain& chain, const Setting& s)
{
    switch (s.kind)
    {
        case Kind::real: chain.set (s.id, s.value); break;
        case Kind::flag: chain.setOn (s.id, s.value != 0); break;
        case Kind::list: chain.choose (s.id, (int) s.value); break;
    }
}

// The counterpart of apply, on the same scale, so a value that was applied can be compared
// directly with the one read. A list with nothing selected gives -1.
double valueOf (const EffectChain& chain, const Setting& s)
{
    switch (s.kind)
    {
        case Kind::real: return chain.real (s.id).getDoubleValue();
        case Kind::flag: return chain.flag (s.id).getBoolValue() ? 1 : 0;
        case Kind::list: return chain.list (s.id).getSelectedValue();
    }
    return 0;
}

// A preset as the engine writes it: every effect's element in chain order.
std::unique_ptr<juce::XmlElement> writePreset (const EffectChain& chain)
{
    auto preset = std::make_unique<juce::XmlElement> ("PRESET");
    for (auto* effect : chain.effects)
        effect->writeXml (*preset);
    return preset;
}

// Every child offered to every effect, as the engine reads a preset.
void readPreset (const EffectChain& chain, const juce::XmlElement& preset, int version)
{
    // With nine elements and nine effects this makes 81 calls, of which nine should have an
    // effect. It works only because readXml ignores an element whose tag belongs to another
    // effect.
    for (auto* child : preset.getChildIterator())
        for (auto* effect : chain.effects)
            effect->readXml (*child, version);
}

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    return names;
}
}

TEST (ZelvGenericEffect, EveryElementIsWrittenInChainOrderWithItsAttributesInOrder)
{
    EffectChain chain;
    const auto preset = writePreset (chain);

    const std::vector<std::pair<const char*, const char*>> expected {
        { "REVERB_CHANTER", "ACTIVE ROOMSIZE DRY WIDTH TYPE" },
        { "REVERB_DRONE", "ACTIVE ROOMSIZE DRY WIDTH TYPE" },
        { "EQ_CHANTER", "ACTIVE Gain0 Gain1 Gain2" },
        { "EQ_DRONE", "ACTIVE Gain0 Gain1 Gain2" },
        { "SPREADER", "ACTIVE GAIN" },
        { "DELAY", "ACTIVE MIX TIME FEEDBACK TYPE SYNC TEMPO" },
        { "FLANGER", "ACTIVE MIX TIME VCOFREQ REGEN TYPE" },
        { "VIBRATO", "ACTIVE TIME VCOFREQ REGEN SHAPE TYPE" },
        { "HUMANIZE", "HUMANIZEPITCH HUMANIZEVOLUME HUMANIZERATE HUMANIZEON HUMANIZETYPE" },
    };

    // Stops the test here if the count is wrong, because the loop below dereferences a child for
    // each expected row.
    ASSERT_EQ (preset->getNumChildElements(), (int) expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto* element = preset->getChildElement ((int) i);
        EXPECT_EQ (element->getTagName(), expected[i].first);
        EXPECT_EQ (attributeNames (*element).joinIntoString (" "), expected[i].second) << expected[i].first;
    }

    // Switches are written as integers, the vibrato's as a real.
    EXPECT_EQ (preset->getChildByName ("DELAY")->getStringAttribute ("ACTIVE"), "0");
    EXPECT_EQ (preset->getChildByName ("DELAY")->getStringAttribute ("FEEDBACK"), "1");
    EXPECT_EQ (preset->getChildByName ("VIBRATO")->getStringAttribute ("ACTIVE"), "0.0");
    chain.setOn (VIBRATO_ON, true);
    EXPECT_EQ (writePreset (chain)->getChildByName ("VIBRATO")->getStringAttribute ("ACTIVE"), "1.0");
}

// Carries the custom values from one chain to another through the XML elements. The reading chain
// starts from defaults, and the table avoids these, so a value that was not stored or not read
// shows up as a difference.
TEST (ZelvGenericEffect, EveryElementReadsBackToTheSameValues)
{
    EffectChain written;
    for (const auto& s : customSettings)
        apply (written, s);
    const auto preset = writePreset (written);

    EffectChain read;
    readPreset (read, *preset, 3);
    for (const auto& s : customSettings)
        EXPECT_NEAR (valueOf (read, s), s.value, 1.0e-9) << s.id;
    // No type is chosen in this test, yet the lists must read back as 4: the values are custom
    // ones, and a fixed type would replace them on reading.
    for (const auto* id : typeLists)
        EXPECT_EQ (read.list (id).getSelectedValue(), 4) << id;
}

// Compares text rather than numbers, so a value that changes its spelling or rounding on the way
// through a chain fails even when it is numerically close. Attribute order and the type lists are
// covered by the same comparison.
TEST (ZelvGenericEffect, APresetReadAndWrittenAgainIsTheSameText)
{
    // The defaults (room size 0.7, a flanger at 0.1 Hz) and values away from them.
    for (const bool custom : { false, true })
    {
        SCOPED_TRACE (custom ? "custom" : "defaults");
        EffectChain written;
        if (custom)
            for (const auto& s : customSettings)
                apply (written, s);
        for (const auto* id : typeLists)
            written.choose (id, 4);  // the custom types: every value is written and read
        const auto text = writePreset (written)->toString();

        EffectChain read;
        // The parsed document is a temporary that lives until the end of this statement, which is
        // long enough because readPreset finishes with it before returning.
        readPreset (read, *juce::parseXML (text), 3);
        EXPECT_EQ (writePreset (read)->toString(), text);
    }
}

TEST (ZelvGenericEffect, AnElementIsReadOnlyByItsOwnEffect)
{
    EffectChain source;
    for (const auto& s : customSettings)
        apply (source, s);
    const auto preset = writePreset (source);

    // Each round gives one effect the eight foreign elements and its own under a lower-case tag,
    // for instance "delay" for "DELAY". None of them may be accepted, so tag matching has to be
    // case-sensitive.
    for (size_t e = 0; e < source.effects.size(); ++e)
    {
        EffectChain chain;
        // Everything but the effect's own element, and its own element under a tag of another case.
        for (auto* child : preset->getChildIterator())
        {
            // Finds the effect's own element by position, which relies on writePreset storing the
            // elements in the order of chain.effects.
            if (child == preset->getChildElement ((int) e))
            {
                // Renames a copy, since the same preset serves the later rounds and needs its
                // original tags.
                juce::XmlElement lowerCase (*child);
                lowerCase.setTagName (child->getTagName().toLowerCase());
                chain.effects[e]->readXml (lowerCase, 3);
            }
            else
                chain.effects[e]->readXml (*child, 3);
        }

        // Exact equality is right here: nothing should have been written, so no rounding can have
        // taken place.
        EffectChain untouched;
        for (const auto& s : customSettings)
            EXPECT_EQ (valueOf (chain, s), valueOf (untouched, s)) << "effect " << e << ", " << s.id;
    }
}

// The chain first gets values away from the defaults, so reading has to put the defaults back
// actively. An effect that skipped absent attributes would keep its custom values and fail.
TEST (ZelvGenericEffect, MissingAttributesTakeTheirDefaults)
{
    EffectChain chain;
    for (const auto& s : customSettings)
        apply (chain, s);

    juce::XmlElement preset ("PRESET");
    for (const char* tag : { "REVERB_CHANTER", "REVERB_DRONE", "EQ_CHANTER", "EQ_DRONE", "SPREADER", "DELAY", "FLANGER",
                             "VIBRATO", "HUMANIZE" })
        preset.createNewChildElement (tag);
    readPreset (chain, preset, 3);

    for (const auto& s : customSettings)
    {
        if (s.kind == Kind::real)
        {
            EXPECT_NEAR (chain.real (s.id).getDoubleValue(), chain.real (s.id).getDefault(), 1.0e-9) << s.id;
        }
        else if (s.kind == Kind::flag)
        {
            EXPECT_EQ (chain.flag (s.id).getBoolValue(), chain.flag (s.id).getDefault()) << s.id;
        }
    }
    // Lists have no default to ask for in this test, so the expected entries are spelled out. Sync
    // has to go from 3 back to 1 and the vibrato shape from 1 back to 2.
    EXPECT_EQ (chain.list (DELAY_SYNC_LIST).getSelectedValue(), 1);
    EXPECT_EQ (chain.list (VIBRATO_SHAPE).getSelectedValue(), 2);
    for (const auto* id : typeLists)
        EXPECT_EQ (chain.list (id).getSelectedValue(), 4) << id;
}

// The ways of being unreadable end differently. The text nan and inf fall back to 1.0 and 50.0, a
// word counts as the number 0 and is then clamped, and a list id without an entry clears the
// selection.
TEST (ZelvGenericEffect, UnreadableValuesAreTakenAsMissing)
{
    EffectChain chain;
    juce::XmlElement delay ("DELAY");
    delay.setAttribute ("TIME", "nan");
    delay.setAttribute ("MIX", "inf");
    delay.setAttribute ("TEMPO", "lots");
    delay.setAttribute ("SYNC", 99);
    chain.delay->readXml (delay, 3);
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TIME).getDoubleValue(), 1.0);
    EXPECT_DOUBLE_EQ (chain.real (DELAY_MIX).getDoubleValue(), 50.0);
    EXPECT_DOUBLE_EQ (chain.real (DELAY_TEMPO).getDoubleValue(), 1.0);  // no number: 0, clamped to the minimum
    EXPECT_EQ (chain.list (DELAY_SYNC_LIST).getSelectedValue(), -1);
    EXPECT_EQ (chain.delay->getDelaySamples(), 44000);  // no note value: one second
}

// Changes everything, resets every effect and then expects two outcomes: reverb and equaliser keep
// the custom values, the others return to their defaults.
TEST (ZelvGenericEffect, ResetReturnsEveryResettingEffectToItsDefaultsAndLeavesReverbAndEqualiser)
{
    EffectChain chain;
    for (const auto& s : customSettings)
        apply (chain, s);
    for (auto* effect : chain.effects)
        effect->resetToDefaults();

    for (const auto& s : customSettings)
    {
        const juce::String id (s.id);
        // Tells the two groups apart by the prefix of the parameter id, so a new effect that keeps
        // its values on reset has to be added here.
        const bool kept = id.startsWith ("REV_") || id.startsWith ("EQ_");
        double fallback = 0;
        if (s.kind == Kind::real)
            fallback = chain.real (s.id).getDefault();
        else if (s.kind == Kind::flag)
            fallback = chain.flag (s.id).getDefault() ? 1 : 0;
        else
            fallback = id == DELAY_SYNC_LIST ? 1 : 2;
        EXPECT_NEAR (valueOf (chain, s), kept ? s.value : fallback, 1.0e-9) << s.id;
    }
    // The factors that humanize hands to the engine must go back to 1 as well, or the last pitch
    // and volume deviation would stay in force after the reset.
    EXPECT_EQ (chain.engineFactors.pitch.load(), 1.0);
    EXPECT_EQ (chain.engineFactors.volume.load(), 1.0f);
}

TEST (ZelvGenericEffect, EveryChangeMarksThePresetModified)
{
    EffectChain chain;
    auto& modified = chain.flag (PRESET_MODIFIED);
    for (const auto& s : customSettings)
    {
        // Cleared before each row, so that the flag can only have been raised by this one change
        // and not by an earlier one.
        modified.setBoolValue (false, true, true);
        apply (chain, s);
        EXPECT_TRUE (modified.getBoolValue()) << s.id;
    }
}

TEST (ZelvGenericEffect, EffectsThatAreOffLeaveTheSignalBitIdentical)
{
    EffectChain chain;
    // Flags are left out so that the effects stay off, while the other parameters sit away from
    // their defaults. A parameter that leaked into the sound of a switched-off effect would alter
    // the signal.
    for (const auto& s : customSettings)
        if (s.kind != Kind::flag)
            apply (chain, s);
    chain.prepare (48000.0, 256);

    for (auto* effect : chain.effects)
    {
        auto signal = stereoNoise (2048, 0.7f, 41);
        const auto in = signal;
        runBlocks (EffectChain::processOf (*effect), signal, 256);
        EXPECT_TRUE (bitIdentical (signal.left, in.left) && bitIdentical (signal.right, in.right));
    }
}

// Proves that the check can count before the next test relies on it reading zero. The two
// allocations are the vector object and its buffer of ten ints; the two locks are the mutex and
// the critical section. Freeing and unlocking add nothing to either count.
TEST (ZelvGenericEffect, TheRealTimeCheckSeesAllocationsAndLocks)
{
    ASSERT_TRUE (ScopedRealTimeCheck::isAvailable());
    ScopedRealTimeCheck check;
    auto* allocated = new std::vector<int> (10);
    delete allocated;
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    juce::CriticalSection section;
    const juce::ScopedLock lock (section);
    EXPECT_EQ (check.getAllocations(), 2);
    EXPECT_EQ (check.getLocks(), 2);
}

// Counts what the effects do while they process: at first with everything on, then through
// switching off and on, and last while parameters move. Allocations, locks and waits must all stay
// at zero.
TEST (ZelvGenericEffect, ProcessingNeitherAllocatesNorLocks)
{
    if (! ScopedRealTimeCheck::isAvailable())
        GTEST_SKIP() << "not in sanitizer builds";

    EffectChain chain;
    for (const auto& s : customSettings)
        apply (chain, s);
    chain.choose (DELAY_SYNC_LIST, 4);
    chain.prepare (48000.0, 512);
    // Switching on requests a clear of the lines: the first block carries it out.
    auto signal = stereoNoise (48000, 0.5f, 42);

    RealTimeCount total { 0, 0, 0 };
    // Each call opens a check of its own around the given steps and adds its counts to the total.
    // Work between the calls, such as changing parameters or building strings, stays outside. The
    // std::function is also built before the check begins, so wrapping a lambda is not counted.
    const auto counted = [&total] (const std::function<void()>& steps)
    {
        ScopedRealTimeCheck check;
        steps();
        total.allocations += check.getAllocations();
        total.locks += check.getLocks();
        total.waits += check.getWaits();
    };

    counted ([&]
    {
        for (auto* effect : chain.effects)
            runBlocks (EffectChain::processOf (*effect), signal, 512);
        // Runs 3000 samples in one call although prepare announced 512. An effect that works in
        // buffers of the announced size has to split the block, because growing a buffer here
        // would count as an allocation.
        chain.delay->process (signal.left.data(), signal.right.data(), 3000);  // longer than announced
        chain.chanterEq->process (signal.left.data(), signal.right.data(), 3000);
        chain.spreader->process (signal.left.data(), signal.right.data(), 3000);
    });

    // Switched off and on again, and moved, between blocks: the fades and glides take nothing either.
    const auto runAll = [&]
    {
        for (auto* effect : chain.effects)
            effect->process (signal.left.data(), signal.right.data(), 512);
    };
    for (const bool on : { false, true })
    {
        // DELAY_FEEDBACK is a flag too, but not the switch of an effect; the ending of the id
        // keeps it out of the switching.
        for (const auto& s : customSettings)
            if (s.kind == Kind::flag && juce::String (s.id).endsWith ("_ON"))
                chain.flag (s.id).setBoolValue (on, true, false);
        // Two blocks, so that both states are measured: the 5 ms fade-out is 240 samples at 48 kHz
        // and ends within the first 512, and the second block runs after it.
        counted ([&] { runAll(); runAll(); });
    }
    // Jumps one parameter of each of six effects to its minimum after they have been running, so
    // the following block has to move from the old value to the new one.
    for (const char* id : { REV_CHT_QTY, EQ_CHT_TREB, SPREAD_VOLUME, DELAY_MIX, FLANGER_MIX, VIBRATO_DELAY })
        chain.real (id).setDoubleValue (chain.real (id).getMinimum(), false, false);
    counted (runAll);

    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.locks, 0);
    EXPECT_EQ (total.waits, 0);
}

namespace
{
// Each effect with its switch and the parameters its sound depends on.
struct SweptEffect
{
    size_t index;  // in chain order
    const char* on;
    std::vector<const char*> reals;
    // Each list id comes with the entry ids to try; the last of them is also the one in force
    // while the reals are swept.
    std::vector<std::pair<const char*, std::vector<int>>> lists;
};

// Rows have to stay in chain order, with index equal to the row's position: later tests use one
// number both for a row here and for an entry of chain.effects.
const std::vector<SweptEffect> sweptEffects {
    { 0, REV_CHT_ON, { REV_CHT_QTY, REV_CHT_WIDTH, REV_CHT_SIZE }, {} },
    { 1, REV_DRO_ON, { REV_DRO_QTY, REV_DRO_WIDTH, REV_DRO_SIZE }, {} },
    { 2, EQ_CHT_ON, { EQ_CHT_BASS, EQ_CHT_MID, EQ_CHT_TREB }, {} },
    { 3, EQ_DRO_ON, { EQ_DRO_BASS, EQ_DRO_MID, EQ_DRO_TREB }, {} },
    { 4, SPREAD_ON, { SPREAD_VOLUME }, {} },
    { 5, DELAY_ON, { DELAY_MIX, DELAY_TIME, DELAY_TEMPO }, { { DELAY_SYNC_LIST, { 1, 2, 3, 4, 5 } } } },
    { 6, FLANGER_ON, { FLANGER_MIX, FLANGER_DELAY, FLANGER_FREQ, FLANGER_REGEN }, {} },
    { 7, VIBRATO_ON, { VIBRATO_DELAY, VIBRATO_FREQ, VIBRATO_REGEN }, { { VIBRATO_SHAPE, { 1, 2 } } } },
    { 8, HUMANIZE_ON, { HUMANIZE_TONE, HUMANIZE_VOLUME, HUMANIZE_RATE }, {} },
};

constexpr double sweepRate = 48000.0;

// A loud burst, then silence: every sample stays finite, free of denormals and bounded.
void expectCleanAndBounded (EffectChain& chain, ZelvGenericEffect& effect, const juce::String& what)
{
    // The burst and the silence go through the same effect without a reset between them, so the
    // second run carries the tail of the first. Denormals and slowly growing feedback appear in
    // such a tail rather than under a loud input.
    const auto process = EffectChain::processOf (effect);
    auto burst = stereoNoise ((size_t) (0.2 * sweepRate), 1.0f, 43);
    runBlocks (process, burst, 512);
    // A failed ASSERT leaves only this function, so the calling sweep carries on with its next
    // value; the text in `what` says which one failed.
    ASSERT_TRUE (allClean (burst)) << what;

    Stereo silence ((size_t) (1.5 * sweepRate));
    runBlocks (process, silence, 512);
    ASSERT_TRUE (allClean (silence)) << what;
    // The ceiling of 40 is far above the level of the burst: it leaves room for gain and resonance
    // and is there to catch runaway output, not to judge loudness.
    EXPECT_LT (std::max (peak (burst.left.data(), burst.size()), peak (burst.right.data(), burst.size())), 40.0) << what;
    EXPECT_LT (std::max (peak (silence.left.data(), silence.size()), peak (silence.right.data(), silence.size())), 40.0)
        << what;
    // Humanize acts through these two factors instead of the samples, so for its parameters this
    // is the line that tests something.
    EXPECT_TRUE (std::isfinite (chain.engineFactors.pitch.load()) && std::isfinite (chain.engineFactors.volume.load()));
}
}

// Sweeps one parameter at a time, with a fresh chain for each value so that no tail or setting
// carries over. The 26 reals at three points and the 7 list entries come to 85 runs.
TEST (ZelvGenericEffect, EveryParameterValueInRangeGivesCleanBoundedOutput)
{
    for (const auto& swept : sweptEffects)
    {
        for (const auto* id : swept.reals)
        {
            for (int point = 0; point < 3; ++point)
            {
                EffectChain chain;
                chain.prepare (sweepRate, 512);
                auto& parameter = chain.real (id);
                // Points 0, 1 and 2 give the minimum, the middle and the maximum; a range of 0 to
                // 100 is tried at 0, 50 and 100.
                const double value = parameter.getMinimum() + point * 0.5 * (parameter.getMaximum() - parameter.getMinimum());
                chain.setOn (swept.on, true);
                parameter.setDoubleValue (value, false, false);
                for (const auto& [list, values] : swept.lists)
                    chain.choose (list, values.back());
                expectCleanAndBounded (chain, *chain.effects[swept.index], juce::String (id) + " = " + juce::String (value));
            }
        }

        for (const auto& [list, values] : swept.lists)
            for (const int value : values)
            {
                EffectChain chain;
                chain.prepare (sweepRate, 512);
                chain.setOn (swept.on, true);
                chain.choose (list, value);
                expectCleanAndBounded (chain, *chain.effects[swept.index], juce::String (list) + " = " + juce::String (value));
            }
    }
}

// Plays half a second of noise through each effect and measures how long its tail takes to sink
// below -120 dB. Two cases share index 5, the delay at its defaults and again with a high mix and
// a short time.
TEST (ZelvGenericEffect, EveryEffectFallsSilentAfterALoudBurst)
{
    // Defaults, and each effect's strongest lasting settings short of endless repetition.
    const std::vector<std::pair<size_t, std::vector<Setting>>> cases {
        { 0, { { REV_CHT_SIZE, Kind::real, 1 }, { REV_CHT_QTY, Kind::real, 1 } } },
        { 1, { { REV_DRO_SIZE, Kind::real, 1 }, { REV_DRO_QTY, Kind::real, 1 } } },
        { 2, { { EQ_CHT_TREB, Kind::real, 2 }, { EQ_CHT_BASS, Kind::real, 2 } } },
        { 3, { { EQ_DRO_BASS, Kind::real, 0.1 } } },
        { 4, { { SPREAD_VOLUME, Kind::real, 1.6 } } },
        { 5, {} },
        { 5, { { DELAY_MIX, Kind::real, 90 }, { DELAY_TIME, Kind::real, 0.1 } } },
        { 6, { { FLANGER_REGEN, Kind::real, 100 }, { FLANGER_MIX, Kind::real, 90 } } },
        { 7, { { VIBRATO_REGEN, Kind::real, 90 } } },
        { 8, { { HUMANIZE_VOLUME, Kind::real, 100 }, { HUMANIZE_RATE, Kind::real, 100 } } },
    };

    for (const auto& [index, settings] : cases)
    {
        EffectChain chain;
        chain.prepare (sweepRate, 512);
        chain.setOn (sweptEffects[index].on, true);
        for (const auto& s : settings)
            apply (chain, s);

        auto& effect = *chain.effects[index];
        auto burst = stereoNoise ((size_t) (0.5 * sweepRate), 1.0f, 44);
        runBlocks (EffectChain::processOf (effect), burst, 512);
        // The search runs for up to 120 seconds while the limit below is 60. A tail that is merely
        // too long therefore fails differently from one that never ends, which is reported as a
        // negative time.
        const double seconds = secondsUntilBelow (EffectChain::processOf (effect), sweepRate, -120.0, 120.0);
        EXPECT_GE (seconds, 0.0) << "effect " << index << " never fell silent";
        EXPECT_LT (seconds, 60.0) << "effect " << index;
    }
}

// Shows the order in which an element is read. The flanger's mix is taken before its type and
// survives, while the time is read for the custom type alone, so 2.5 is ignored and the delay
// stays at 1.0 and hidden.
TEST (ZelvGenericEffect, AnUnknownTypeSelectsNothingAndReadsNoCustomValues)
{
    EffectChain chain;
    juce::XmlElement flanger ("FLANGER");
    flanger.setAttribute ("TYPE", 7);
    flanger.setAttribute ("MIX", 20.0);
    flanger.setAttribute ("TIME", 2.5);
    chain.flanger->readXml (flanger, 3);
    EXPECT_EQ (chain.list (FLANGER_LIST).getSelectedValue(), -1);
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_MIX).getDoubleValue(), 20.0);  // read before the type
    EXPECT_DOUBLE_EQ (chain.real (FLANGER_DELAY).getDoubleValue(), 1.0);
    EXPECT_TRUE (chain.real (FLANGER_DELAY).isHidden());

    juce::XmlElement humanize ("HUMANIZE");
    // Zero is as unknown as 7: ids outside the list clear the selection, and the pitch of 50 is
    // not taken over.
    humanize.setAttribute ("HUMANIZETYPE", 0);
    humanize.setAttribute ("HUMANIZEPITCH", 50.0);
    chain.humanize->readXml (humanize, 3);
    EXPECT_EQ (chain.list (HUMANIZE_LIST).getSelectedValue(), -1);
    EXPECT_DOUBLE_EQ (chain.real (HUMANIZE_TONE).getDoubleValue(), 0.0);
}

// The registry owns the parameters and outlives the effects, so each effect has to withdraw itself
// as owner when it is destroyed. A stale owner pointer would be followed by the next change of a
// parameter.
TEST (ZelvGenericEffect, ParametersOutliveTheirEffectsSafely)
{
    ZelvInstanceParameterManager registry { nullptr, nullptr };
    {
        // Declared before humanize, which receives a reference to it, so that it is destroyed
        // after humanize.
        ZelvHumanizeFactors factors;
        ZelvDelay delay (registry);
        ZelvHumanize humanize (registry, factors);
        EXPECT_EQ (registry.getDoubleParameter (DELAY_TIME)->getOwner(), &delay);
    }
    EXPECT_EQ (registry.getDoubleParameter (DELAY_TIME)->getOwner(), nullptr);
    EXPECT_EQ (registry.getBoolParameter (HUMANIZE_ON)->getOwner(), nullptr);
    registry.getDoubleParameter (DELAY_TIME)->setDoubleValue (0.2, false, false);  // reaches no deleted effect
    registry.getBoolParameter (HUMANIZE_ON)->setBoolValue (true, false, false);
}

namespace
{
constexpr double chainRate = 48000.0;

// The chain as the render runs it: humanize and vibrato, delay, reverb and equaliser on the
// chanter; reverb and equaliser on the drones; the two mixed half and half; flanger and
// spreader on the mix.
void runChain (EffectChain& chain, Stereo& chanter, Stereo& drones, Stereo& mix, int blockSize)
{
    // The length of the mix drives the loop, so chanter and drones must be at least as long. All
    // three are changed in place, and the last block may be shorter than blockSize.
    for (size_t start = 0; start < mix.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, mix.size() - start);
        float* cl = chanter.left.data() + start; float* cr = chanter.right.data() + start;
        float* dl = drones.left.data() + start; float* dr = drones.right.data() + start;
        float* ml = mix.left.data() + start; float* mr = mix.right.data() + start;
        // Effects are called whether on or off, since one that is off passes its signal through.
        // The order counts: the reverb, for example, has to receive the delay's repeats.
        for (auto* effect : std::initializer_list<ZelvGenericEffect*> { chain.humanize.get(), chain.vibrato.get(), chain.delay.get(),
                                                                        chain.chanterReverb.get(), chain.chanterEq.get() })
            effect->process (cl, cr, n);
        chain.droneReverb->process (dl, dr, n);
        chain.droneEq->process (dl, dr, n);
        // The mix is formed after both voices have been through their own effects and before the
        // flanger and spreader, which work on the sum.
        for (int i = 0; i < n; ++i)
        {
            ml[i] = 0.5f * (cl[i] + dl[i]);
            mr[i] = 0.5f * (cr[i] + dr[i]);
        }
        chain.flanger->process (ml, mr, n);
        chain.spreader->process (ml, mr, n);
    }
}

// The same chain, one sample and one filter at a time, set from the parameters of `settings`.
struct ReferenceChain
{
    // Takes the equaliser gains, spreader volume, echo time and reverb settings once, at
    // construction, so the chain has to be fully set up by then. The echo time comes from
    // ZelvDelay::delaySeconds, which gives both chains the same delay.
    explicit ReferenceChain (const EffectChain& s)
        : settings (s),
          chanterEq (chainRate, true, gains (EQ_CHT_BASS, EQ_CHT_MID, EQ_CHT_TREB)),
          droneEq (chainRate, false, gains (EQ_DRO_BASS, EQ_DRO_MID, EQ_DRO_TREB)),
          spreader (chainRate, value (SPREAD_VOLUME)),
          echo (chainRate, ZelvDelay::delaySeconds (s.list (DELAY_SYNC_LIST).getSelectedValue(),
                                                    s.real (DELAY_TIME).getDoubleValue(), s.real (DELAY_TEMPO).getDoubleValue())),
          flanger (chainRate), vibrato (chainRate)
    {
        chanterReverb->configure (value (REV_CHT_QTY), value (REV_CHT_WIDTH), value (REV_CHT_SIZE));
        droneReverb->configure (value (REV_DRO_QTY), value (REV_DRO_WIDTH), value (REV_DRO_SIZE));
    }

    float value (const char* id) const { return (float) settings.real (id).getDoubleValue(); }
    bool on (const char* id) const { return settings.flag (id).getBoolValue(); }
    std::vector<float> gains (const char* bass, const char* mid, const char* treble) const
    {
        return { value (bass), value (mid), value (treble) };
    }

    void run (Stereo& chanter, Stereo& drones, Stereo& mix, int blockSize)
    {
        // Parameters in milliseconds and percent become seconds and fractions: with the custom
        // values a delay of 1.75 becomes 0.00175 and a regen of 33.3 becomes 0.333.
        const reference::SweptDelay::Settings vibratoSettings { value (VIBRATO_DELAY) / 1000.0f, value (VIBRATO_FREQ),
                                                                value (VIBRATO_REGEN) / 100.0f, 1.0f, 0.0f,
                                                                settings.list (VIBRATO_SHAPE).getSelectedValue() == 2 };
        const reference::SweptDelay::Settings flangerSettings { value (FLANGER_DELAY) / 1000.0f, value (FLANGER_FREQ),
                                                                value (FLANGER_REGEN) / 100.0f, value (FLANGER_MIX) / 100.0f,
                                                                1.0f, false };
        // Below 0.1 ms of depth or 0.0001 Hz the vibrato counts as standing still and is left out,
        // even when it is switched on.
        const bool vibratoMoves = vibratoSettings.depthSeconds >= 0.0001f && vibratoSettings.frequency >= 0.0001f;

        for (size_t start = 0; start < mix.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, mix.size() - start);
            float* cl = chanter.left.data() + start; float* cr = chanter.right.data() + start;
            float* dl = drones.left.data() + start; float* dr = drones.right.data() + start;
            float* ml = mix.left.data() + start; float* mr = mix.right.data() + start;
            // Must keep the order of runChain. Switches are tested here because the reference
            // filters have no off state of their own in this code; humanize is absent because it
            // does not touch the samples.
            if (on (VIBRATO_ON) && vibratoMoves) vibrato.process (cl, cr, n, vibratoSettings);
            if (on (DELAY_ON)) echo.process (cl, cr, n, value (DELAY_MIX), on (DELAY_FEEDBACK));
            if (on (REV_CHT_ON)) chanterReverb->process (cl, cr, n);
            if (on (EQ_CHT_ON)) chanterEq.process (cl, cr, n);
            if (on (REV_DRO_ON)) droneReverb->process (dl, dr, n);
            if (on (EQ_DRO_ON)) droneEq.process (dl, dr, n);
            for (int i = 0; i < n; ++i)
            {
                ml[i] = 0.5f * (cl[i] + dl[i]);
                mr[i] = 0.5f * (cr[i] + dr[i]);
            }
            if (on (FLANGER_ON)) flanger.process (ml, mr, n, flangerSettings);
            if (on (SPREAD_ON)) spreader.process (ml, mr, n);
        }
    }

    // Has to remain the first member. Members are initialised in order of declaration, and value()
    // and gains() read this reference while the equalisers, spreader and echo are being built. The
    // chain must outlive this object.
    const EffectChain& settings;
    std::unique_ptr<reference::Reverb> chanterReverb = std::make_unique<reference::Reverb>();
    std::unique_ptr<reference::Reverb> droneReverb = std::make_unique<reference::Reverb>();
    reference::Equaliser chanterEq, droneEq;
    reference::Spreader spreader;
    reference::Echo echo;
    reference::SweptDelay flanger, vibrato;
};

}

// Runs each set of settings through the real chain and through ReferenceChain on equal input and
// compares the two mixes. The cases are the custom table and each factory preset.
TEST (ZelvGenericEffect, TheWholeChainSoundsAsThePerSampleChainWithItsSettingsHeldStill)
{
    struct Case
    {
        juce::String name;
        std::function<void (const EffectChain&)> setUp;
    };
    std::vector<Case> cases { { "every effect on", [] (const EffectChain& chain)
    {
        for (const auto& s : customSettings)
            apply (chain, s);
        // Overrides two rows of the table, which turns feedback off and selects shape 1, so that
        // this case runs with feedback on and shape 2.
        chain.setOn (DELAY_FEEDBACK, true);
        chain.choose (VIBRATO_SHAPE, 2);
    } } };
    // The set-up is captured by value because the function runs in the loop below, after this
    // loop's variable is gone.
    for (const auto& setUp : ZelvFactoryPresets::setUps())
        cases.push_back ({ setUp.name, [setUp] (const EffectChain& chain)
        {
            chain.applyColour (setUp.chanterColour, true);
            chain.applyColour (setUp.droneColour, false);
        } });

    for (const auto& c : cases)
    {
        EffectChain chain;
        chain.prepare (chainRate, 512);
        c.setUp (chain);
        ReferenceChain expectedChain (chain);

        auto chanter = burstThenSilence (chainRate, 1.5, 2.5, 91);
        auto drones = stereoNoise (chanter.size(), 0.3f, 92);
        // Copied before runChain, which overwrites its inputs; the reference needs the untouched
        // noise.
        auto referenceChanter = chanter, referenceDrones = drones;
        Stereo mix (chanter.size()), expected (chanter.size());
        runChain (chain, chanter, drones, mix, 512);
        expectedChain.run (referenceChanter, referenceDrones, expected, 512);

        // Guards the comparison that follows: two silent outputs would agree without proving
        // anything.
        EXPECT_GT (rms (expected.left.data(), expected.size()), 0.01) << c.name;
        // -90 dB is an amplitude ratio of about 0.00003, which allows for rounding differences
        // between block and per-sample arithmetic.
        EXPECT_LT (reference::residualDb (mix, expected), -90.0) << c.name;
    }
}

TEST (ZelvGenericEffect, AnEffectSwitchedOffWhilePlayingFadesOutAndThenLeavesTheSignalUntouched)
{
    for (size_t e = 0; e + 1 < sweptEffects.size(); ++e)  // all but humanize, which makes no sound
    {
        SCOPED_TRACE (juce::String (sweptEffects[e].on).toStdString());
        // Both chains get equal settings and input. The twin shows what the effect would have
        // produced without the switch, which is needed to work out how far the fade has gone.
        EffectChain chain, twin;  // the twin stays on
        for (auto* c : { &chain, &twin })
        {
            c->prepare (chainRate, 64);
            for (const auto& s : customSettings)
                apply (*c, s);
        }
        const auto in = stereoNoise ((size_t) (0.5 * chainRate), 0.5f, 45);
        auto ours = in, theirs = in;
        // Sample 19200 is 300 blocks of 64. It has to fall on a block boundary, because the loop
        // compares it with block starts and would otherwise never switch.
        const auto switchAt = (size_t) (0.4 * chainRate);

        for (size_t start = 0; start < in.size(); start += 64)
        {
            if (start == switchAt)
                chain.setOn (sweptEffects[e].on, false);
            chain.effects[e]->process (ours.left.data() + start, ours.right.data() + start, 64);
            twin.effects[e]->process (theirs.left.data() + start, theirs.right.data() + start, 64);
        }

        // Before the switch both are the same; after it the output moves from the twin's to the
        // input, the share of the twin falling steadily over 5 ms.
        for (size_t i = 0; i < switchAt; ++i)
            ASSERT_EQ (ours.left[i], theirs.left[i]) << i;
        float previous = 1.0f;
        int measured = 0;
        for (size_t i = switchAt; i < switchAt + 240; ++i)
        {
            const float wetMinusDry = theirs.left[i] - in.left[i];
            // The share is a quotient, so samples where the effect hardly changes the input are
            // skipped; dividing by such a small difference would mostly measure rounding.
            if (std::abs (wetMinusDry) < 0.01f)
                continue;
            // The part of the effect still heard, from 1 down to 0. With an input of 0.2, a twin
            // at 0.6 and our output at 0.5 it is 0.3 / 0.4 = 0.75.
            const float share = (ours.left[i] - in.left[i]) / wetMinusDry;
            EXPECT_LE (share, previous + 1.0e-3f) << i - switchAt;
            EXPECT_GE (share, -1.0e-3f) << i - switchAt;
            // Only the first usable sample is held to 0.9. It may lie a little after the switch,
            // where the fade has already begun, so exactly 1 cannot be demanded.
            if (measured++ == 0)
            {
                EXPECT_GT (share, 0.9f) << "no step at the switch";
            }
            previous = share;
        }
        // Makes sure that enough of the 240 samples were usable; with too few, the checks inside
        // the loop would pass without having looked at the fade.
        EXPECT_GT (measured, 40);
        // From 240 samples after the switch, which is 5 ms at 48 kHz, both channels must equal the
        // input exactly, with no remainder of the effect left in.
        for (size_t i = switchAt + 240; i < in.size(); ++i)
            ASSERT_TRUE (ours.left[i] == in.left[i] && ours.right[i] == in.right[i]) << i - switchAt;
    }
}
