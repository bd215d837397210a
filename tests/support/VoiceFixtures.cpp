#include "VoiceFixtures.h"

#include "engine/ZelvVoiceSource.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

namespace zelvtest
{
namespace
{
struct DoubleSpec
{
    const char* id;
    double minimum, maximum, step, defaultValue;
    int decimals;
    double drag;
    const char* unit;
    bool decibels;
    double scale;
};

template <typename ParameterType, typename... Args>
void addUnlessPresent (ZelvAbstractParameterManager& registry, const juce::String& id, Args&&... args)
{
    if (registry.findParameter (id) == nullptr)
        registry.addParameter (new ParameterType (id, "_" + id.toLowerCase(), "_test", registry.getTranslation(),
                                                  std::forward<Args> (args)...));
}

void addDouble (ZelvAbstractParameterManager& registry, const DoubleSpec& spec)
{
    addUnlessPresent<ZelvDoubleParameter> (registry, spec.id, spec.minimum, spec.maximum, spec.step, spec.defaultValue,
                                           spec.decimals, spec.drag, juce::String (spec.unit), spec.decibels, spec.scale, 0.0);
}
}

void addVoiceParameters (ZelvAbstractParameterManager& registry)
{
    auto* notation = registry.getNotation();

    for (const char* id : { "FONDAMENTAL", "INSTBB3CORRESPONDANCE" })
        addUnlessPresent<ZelvNoteParameter> (registry, id, 70, notation);

    for (const char* id : { "PRESET_MODIFIED", "CHANTER_SECOND_ACTIVE", "VALVE_ON" })
        addUnlessPresent<ZelvBoolParameter> (registry, id, false);

    for (const char* id : { "CHANTER_NOTE", "CHANTER_SECOND_NOTE" })
        addUnlessPresent<ZelvNoteEnumParameter> (registry, id, notation);

    for (const char* id : { "CHANTER_SAMPLE", "CHANTER_LIST", "CHANTER_SECOND_HARMONY" })
        addUnlessPresent<ZelvStringEnumParameter> (registry, id, false);

    addUnlessPresent<ZelvStringParameter> (registry, "CHANTER_TUNING_CENT", juce::String ("A3 +0 ct"));

    const DoubleSpec doubles[] = {
        { "FOND_TUNING", 1, 3000, 0.01, 440, 2, 100, "Hz", false, 1 },
        { "CHANTER_TUNING", 430, 470, 0.01, 440, 2, 100, "Hz", false, 1 },
        { "CHANTER_GAIN", 0, 1, 0.01, 1, 2, 10, "%", false, 100 },
        { "CHANTER_SIDE", -100, 100, 0.1, 0, 1, 10, "%", false, 1 },
        { "CHANTER_ATTACK", 3, 50, 0.1, 4.6, 1, 10, "ms", false, 1 },
        { "CHANTER_RELEASE", 3, 1000, 0.1, 4.6, 1, 10, "ms", false, 1 },
        { "CHANTER_SECOND_DETUNE", -12, 12, 1, 0, 0, 2, "_1/2_tone", false, 1 },
        { "CHANTER_SECOND_PRESENCE", 0.1, 3, 0.01, 0.316228, 1, 10, "dB", true, 1 },
        { "VALVE_VOLUME", 0, 1, 0.01, 0, 2, 10, "dB", true, 1 },
    };

    for (const auto& spec : doubles)
        addDouble (registry, spec);

    for (int n = 1; n <= 3; ++n)
    {
        const juce::String suffix (n);
        addUnlessPresent<ZelvBoolParameter> (registry, "DRONE_ON_DR_" + suffix, false);
        addUnlessPresent<ZelvDoubleParameter> (registry, "DRONE_PAN_" + suffix, -1.0, 1.0, 0.01, 0.0, 2, 10.0,
                                               juce::String ("%"), false, 100.0, 0.0);
        addUnlessPresent<ZelvDoubleParameter> (registry, "DRONE_DETUNE_" + suffix, -12.0, 12.0, 1.0, 0.0, 0, 2.0,
                                               juce::String ("_1/2_tone"), false, 1.0, 0.0);
        addUnlessPresent<ZelvNoteParameter> (registry, "DRONE_NOTE_" + suffix, 69, notation);
        addUnlessPresent<ZelvDoubleParameter> (registry, "DRONE_GAIN_" + suffix, 0.0, 1.0, 0.01, 1.0, 2, 10.0,
                                               juce::String ("%"), false, 100.0, 0.0);
        addUnlessPresent<ZelvDoubleParameter> (registry, "DRONE_TUNING_" + suffix, 430.0, 470.0, 0.01, 440.0, 2, 100.0,
                                               juce::String ("Hz"), false, 1.0, 0.0);
        addUnlessPresent<ZelvStringParameter> (registry, "DRONE_TUNING_CENT_" + suffix, juce::String ("A3 +0 ct"));
        addUnlessPresent<ZelvStringEnumParameter> (registry, "DRONE_SAMPLE_" + suffix, false);
    }
}

void addMetronomeSettings (ZelvAbstractParameterManager& registry)
{
    const DoubleSpec doubles[] = {
        { "METRONOME_TEMPO", 1, 360, 1, 60, 0, 10, "bpm", false, 1 },
        { "METRONOME_VOLUME", 0, 8, 0.01, 1, 2, 10, "dB", true, 1 },
        { "METRONOME_BEAT", 0, 16, 1, 16, 0, 1, "", false, 1 },
        { "PLAYER_TEMPO", 1, 360, 1, 60, 0, 10, "bpm", false, 1 },
    };

    for (const auto& spec : doubles)
        addDouble (registry, spec);

    addUnlessPresent<ZelvBoolParameter> (registry, "METRONOME_ON", false);

    const std::pair<const char*, std::vector<std::pair<int, const char*>>> enums[] = {
        { "METRONOME_SYNC", { { 2, "X 1" }, { 3, "X 2" }, { 4, "X 1/2" } } },
        { "METRONOME_MEASURE", { { 1, "click" }, { 2, "2:4" }, { 3, "3:4" }, { 4, "4:4" }, { 5, "6:8" } } },
    };

    for (const auto& [id, items] : enums)
    {
        if (registry.findParameter (id) != nullptr)
            continue;

        addUnlessPresent<ZelvStringEnumParameter> (registry, id, true);
        auto* parameter = registry.getStringEnumParameter (id);

        for (const auto& [value, label] : items)
            parameter->addItem (value, label);

        parameter->setSelectedValue (juce::String (id) == "METRONOME_SYNC" ? 2 : 4, true);
        parameter->notifyItemsChanged();
    }
}

//==============================================================================
VoiceTestBed::VoiceTestBed()
{
    instance = ZelvContext::createForTest ({});
    instance->translation = Translation::getInstance (folders.factoryLibrary());
    instance->notation = NotationManager::getInstance();
    instance->uiHub = &hub;

    parameters = std::make_unique<ZelvInstanceParameterManager> (instance->translation, instance->notation);
    addVoiceParameters (*parameters);
    instance->parameterRegistry = parameters.get();

    globalSettings = std::make_unique<ZelvAbstractParameterManager> (instance->translation, instance->notation);
    addMetronomeSettings (*globalSettings);
}

VoiceTestBed::~VoiceTestBed()
{
    instance->parameterRegistry = nullptr;
    instance->uiHub = nullptr;
    globalSettings.reset();
    parameters.reset();
    instance.reset();
    NotationManager::releaseInstance();
    Translation::releaseInstance();
}

template <typename ParameterType>
ParameterType& VoiceTestBed::get (const juce::String& id)
{
    auto* parameter = dynamic_cast<ParameterType*> (parameters->findParameter (id));

    if (parameter == nullptr)
        parameter = dynamic_cast<ParameterType*> (globalSettings->findParameter (id));

    jassert (parameter != nullptr);
    return *parameter;
}

template ZelvDoubleParameter& VoiceTestBed::get<ZelvDoubleParameter> (const juce::String&);
template ZelvBoolParameter& VoiceTestBed::get<ZelvBoolParameter> (const juce::String&);
template ZelvNoteParameter& VoiceTestBed::get<ZelvNoteParameter> (const juce::String&);
template ZelvStringParameter& VoiceTestBed::get<ZelvStringParameter> (const juce::String&);
template ZelvStringEnumParameter& VoiceTestBed::get<ZelvStringEnumParameter> (const juce::String&);
template ZelvNoteEnumParameter& VoiceTestBed::get<ZelvNoteEnumParameter> (const juce::String&);

Rendered renderBlocks (ZelvVoiceSource& voice, int row, int blocks, int blockSize)
{
    Rendered out;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        voice.renderRow (buffer, 0, blockSize, row);
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
    }

    return out;
}
}
