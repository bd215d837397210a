/*
 * Builds a complete set of effects for a test and gives short ways to set their parameters and run
 * audio through them. All effects are constructed on one registry, so a value set through the
 * helpers is meant for whichever effect uses that id. A test typically constructs the chain, calls
 * prepare, sets values, and then runs a single effect through processOf or walks the effects
 * vector in order. The chain itself has no method that processes all of them.
 */
#pragma once

// The nine effects of the engine in chain order over one instance registry, for the tests.

#include "engine/effects/ZelvDelay.h"
#include "engine/effects/ZelvEQ.h"
#include "engine/effects/ZelvFlanger.h"
#include "engine/effects/ZelvHumanize.h"
#include "engine/effects/ZelvReverb.h"
#include "engine/effects/ZelvSpreader.h"
#include "engine/effects/ZelvVibrato.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

#include "tools/zelvpresets/ZelvFactoryPresets.h"

#include "EffectTestSignals.h"

#include <memory>
#include <vector>

namespace zelvtest
{
struct EffectChain
{
    // The member initialisers have already built every effect when this body runs, so the raw
    // pointers are valid. Their order here is the processing order for a test that walks the
    // vector.
    EffectChain()
    {
        effects = { chanterReverb.get(), droneReverb.get(), chanterEq.get(), droneEq.get(), spreader.get(),
                    delay.get(), flanger.get(), vibrato.get(), humanize.get() };
    }

    // The constructor does not call this, so a test has to choose the rate and block size itself.
    void prepare (double rate, int blockSize)
    {
        for (auto* effect : effects)
        {
            effect->setSampleRate (rate);
            effect->setBlockSize (blockSize);
        }
    }

    // The id must name a parameter of the matching type in the registry, as the pointer found is
    // dereferenced at once. The same holds for flag and list.
    ZelvDoubleParameter& real (const char* id) const { return *registry.getDoubleParameter (id); }
    ZelvBoolParameter& flag (const char* id) const { return *registry.getBoolParameter (id); }
    ZelvStringEnumParameter& list (const char* id) const { return *registry.getStringEnumParameter (id); }

    // Sets a value as a widget does: the owner is told.
    void set (const char* id, double value) const { real (id).setDoubleValue (value, false, false); }
    void setOn (const char* id, bool on) const { flag (id).setBoolValue (on, false, false); }
    void choose (const char* id, int value) const { list (id).setSelectedValue (value, false); }

    // The reverb and equaliser of a factory preset's chanter or drones.
    void applyColour (const ZelvFactoryPresets::Colour& c, bool chanter) const
    {
        using namespace ZelvIds;
        // Each value goes to one side only: with chanter false, c.mid is written to EQ_DRO_MID and
        // EQ_CHT_MID keeps what it had.
        setOn (chanter ? REV_CHT_ON : REV_DRO_ON, c.reverbOn);
        set (chanter ? REV_CHT_QTY : REV_DRO_QTY, c.reverbAmount);
        set (chanter ? REV_CHT_WIDTH : REV_DRO_WIDTH, c.reverbWidth);
        set (chanter ? REV_CHT_SIZE : REV_DRO_SIZE, c.reverbSize);
        setOn (chanter ? EQ_CHT_ON : EQ_DRO_ON, c.eqOn);
        set (chanter ? EQ_CHT_BASS : EQ_DRO_BASS, c.bass);
        set (chanter ? EQ_CHT_MID : EQ_DRO_MID, c.mid);
        set (chanter ? EQ_CHT_TREB : EQ_DRO_TREB, c.treble);
    }

    // The returned function holds a reference to the effect, which must outlive it.
    static StereoProcess processOf (ZelvGenericEffect& effect)
    {
        return [&effect] (float* l, float* r, int n) { effect.process (l, r, n); };
    }

    // True when one block of n samples through `whole` sounds exactly as blocks of shortBlock
    // samples through `pieces` (two effects set up alike).
    static bool longBlockSoundsAsShortOnes (ZelvGenericEffect& whole, ZelvGenericEffect& pieces, int n, int shortBlock)
    {
        // Processing works in place, so the input is copied before either run. With n = 1000 and
        // shortBlock = 256 the pieces are 256, 256, 256 and 232 samples. The two effects must be
        // separate objects, or the second run would start from the state the first left behind,
        // and shortBlock must be above zero for runBlocks to advance.
        auto longBlock = stereoNoise ((size_t) n, 0.5f, 71);
        auto shortBlocks = longBlock;
        whole.process (longBlock.left.data(), longBlock.right.data(), n);
        runBlocks (processOf (pieces), shortBlocks, shortBlock);
        return bitIdentical (longBlock.left, shortBlocks.left) && bitIdentical (longBlock.right, shortBlocks.right);
    }

    // Declared ahead of the effects because members are built in this order and destroyed in
    // reverse: the registry and engineFactors exist before any effect takes them and outlast them
    // all.
    ZelvInstanceParameterManager registry { nullptr, nullptr };
    ZelvHumanizeFactors engineFactors;
    // The second argument picks the side, true for the chanter and false for the drones, here and
    // for the equalisers.
    std::unique_ptr<ZelvReverb> chanterReverb = std::make_unique<ZelvReverb> (registry, true);
    std::unique_ptr<ZelvReverb> droneReverb = std::make_unique<ZelvReverb> (registry, false);
    std::unique_ptr<ZelvEQ> chanterEq = std::make_unique<ZelvEQ> (registry, true);
    std::unique_ptr<ZelvEQ> droneEq = std::make_unique<ZelvEQ> (registry, false);
    std::unique_ptr<ZelvSpreader> spreader = std::make_unique<ZelvSpreader> (registry);
    std::unique_ptr<ZelvDelay> delay = std::make_unique<ZelvDelay> (registry);
    std::unique_ptr<ZelvFlanger> flanger = std::make_unique<ZelvFlanger> (registry);
    std::unique_ptr<ZelvVibrato> vibrato = std::make_unique<ZelvVibrato> (registry);
    std::unique_ptr<ZelvHumanize> humanize = std::make_unique<ZelvHumanize> (registry, engineFactors);
    // Does not own the effects; the unique_ptr members above do.
    std::vector<ZelvGenericEffect*> effects;
};
}
