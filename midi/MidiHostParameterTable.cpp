/*
 * Lists the parameters offered to the host and registers them in a fixed order. The rows are kept
 * in groups, which are joined in one order for VST3 and in another for the remaining plugin
 * formats. Registration walks the chosen list, looks each row up in the registry, obtains its MIDI
 * assignment and passes that on to the host registration.
 */
#include "midi/MidiHostParameterTable.h"

#include "midi/MidiMapperCore.h"
#include "params/ZelvAbstractParameterManager.h"

namespace
{
using Row = MidiHostParameterTable::Row;
using Rows = std::vector<Row>;

// Row order is registration order, so a row inserted here moves all the rows after it, in both
// lists.
const Rows head {
    { "VOLUME", "VOLUME", false, false },
    { "GAIN", "GAIN", false, false },
    { "BALANCE", "BALANCE", false, false },
    { "DRONE_ON", "DRO_ON", false, false },
    { "DRONE_ON_SHORT", "DRO_SHT", false, false },
    { "LA3_FREQUENCY", "TUNING", false, false },
    { "TONE", "KEY", false, false },
    { "TEMPERED", "TEMPERD", false, false },
    { "OVERRIDE", "FORCEA3", false, false },
    { "LA440", "A3440HZ", true, false },
    { "PITCHBENDUP", "PITCHUP", false, false },
    { "PITCHBENDDOWN", "PITCHDW", false, false },
    { "CHT_MUTE", "CHTMUTE", false, false },
    { "MIDI_CHANTER_ALTERATION", "CHTSCAL", false, false },
};

const Rows secondVoice {
    { "CHANTER_SECOND_ACTIVE", "2NDV_ON", false, false },
    { "CHANTER_SECOND_PRESENCE", "2NDVVOL", false, false },
};

const Rows effects {
    { "EQ_DRO_ON", "EQDROON", false, false },
    { "EQ_DRO_BASS", "EQDRO_B", false, false },
    { "EQ_DRO_MID", "EQDRO_M", false, false },
    { "EQ_DRO_TREB", "EQDRO_T", false, false },
    { "EQ_CHT_ON", "EQCHTON", false, false },
    { "EQ_CHT_BASS", "EQCHT_B", false, false },
    { "EQ_CHT_MID", "EQCHT_M", false, false },
    { "EQ_CHT_TREB", "EQCHT_T", false, false },
    { "REV_DRO_ON", "RVDROON", false, false },
    { "REV_DRO_QTY", "RVDROQT", false, false },
    { "REV_DRO_WIDTH", "RVDROWI", false, false },
    { "REV_DRO_SIZE", "RVDROSZ", false, false },
    { "REV_CHT_ON", "RVCHTON", false, false },
    { "REV_CHT_QTY", "RVCHTQT", false, false },
    { "REV_CHT_WIDTH", "RVCHTWD", false, false },
    { "REV_CHT_SIZE", "RVCHTSZ", false, false },
    { "HUMANIZE_ON", "HUM_ON", false, false },
    { "HUMANIZE_RATE", "HUMRATE", false, false },
    { "HUMANIZE_TONE", "HUMTONE", false, false },
    { "HUMANIZE_VOLUME", "HUM_VOL", false, false },
    { "VALVE_ON", "VALVON", false, false },
    { "VALVE_VOLUME", "VALVVOL", false, false },
    { "SPREAD_ON", "SPRD_ON", false, false },
    { "SPREAD_VOLUME", "SPRD_VL", false, false },
};

const Rows delayAndModulation {
    { "DELAY_ON", "DEL_ON", false, false },
    { "DELAY_FEEDBACK", "DELFBCK", false, false },
    { "DELAY_MIX", "DEL_MIX", false, false },
    { "DELAY_TIME", "DELTIME", false, false },
    { "DELAY_TEMPO", "DELTMPO", false, false },
    { "FLANGER_ON", "FLNG_ON", false, false },
    { "FLANGER_MIX", "FLNGMIX", false, false },
    { "FLANGER_DELAY", "FLNGDEL", false, false },
    { "FLANGER_FREQ", "FLNGFRQ", false, false },
    { "FLANGER_REGEN", "FLNGREG", false, false },
    { "VIBRATO_ON", "VIB_ON", false, false },
    { "VIBRATO_DELAY", "VIB_DEL", false, false },
    { "VIBRATO_FREQ", "VIB_FRQ", false, false },
    { "VIBRATO_REGEN", "VIB_REG", false, false },
};

// Copies the groups in the order given, which lets the same group stand at different positions in
// the two lists.
Rows join (std::initializer_list<const Rows*> parts)
{
    Rows rows;

    for (const auto* part : parts)
        rows.insert (rows.end(), part->begin(), part->end());

    return rows;
}

// The three placeholders share a code but have different ids, since rows are looked up by id.
const Rows placeholder1 { { "UNUSED1", "UNUSED", false, true } };
const Rows placeholder2 { { "UNUSED2", "UNUSED", false, true } };
const Rows placeholder3 { { "UNUSED3", "UNUSED", false, true } };
}

const std::vector<MidiHostParameterTable::Row>& MidiHostParameterTable::rows (bool forVst3)
{
    // Each list is built on the first call and then kept, so the returned reference stays valid.
    // That first call must come after the groups above are initialised. The second voice follows
    // the 14 head rows directly for VST3, at positions 14 and 15; in the other list a placeholder
    // and the 24 effects rows come between, and it lands at 40 and 41.
    static const Rows vst3 = join ({ &head, &secondVoice, &effects, &delayAndModulation });
    static const Rows other = join ({ &head, &placeholder1, &effects, &placeholder2, &secondVoice, &placeholder3,
                                      &delayAndModulation });
    return forVst3 ? vst3 : other;
}

void MidiHostParameterTable::registerMidiParameters (MidiMapperCore& core, ZelvAbstractParameterManager& registry,
                                                     juce::AudioProcessor& processor)
{
    // The wrapper type must already be set on the processor, because it decides which list is
    // used.
    for (const auto& row : rows (processor.wrapperType == juce::AudioProcessor::wrapperType_VST3))
        registerMidiParameter (core, registry, processor, row);

    // Runs once, after the loop, when the assignments for all registered rows exist.
    core.fillParameterList();
}

void MidiHostParameterTable::registerMidiParameter (MidiMapperCore& core, ZelvAbstractParameterManager& registry,
                                                    juce::AudioProcessor& processor, const Row& row)
{
    auto* parameter = registry.findParameter (row.id);

    // A row whose id the registry does not hold is skipped without a message, and the rows after
    // it are registered one place earlier. This applies to the placeholders too: they fill a
    // position only if the registry has parameters with their ids.
    if (parameter == nullptr)
        return;

    // The assignment has to be obtained first because the host registration takes it as an
    // argument. The last value is true only for parameters of the double type.
    auto* assignment = core.getOrCreateMidiAssignment (row.id, parameter->getLabelKey(), parameter->getGroupKey(),
                                                       row.hiddenList, parameter->getType() == zelvDoubleType);
    parameter->registerForHost (assignment, row.code, row.meta, processor);
}
