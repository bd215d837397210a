/*
 * Sets up the surroundings a voice needs, namely a context, shared text services, settings and a
 * registry, and takes them down again in a fixed order. Tests then look parameters up by id and
 * type, and collect what a voice renders as two long runs of samples.
 */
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
VoiceTestBed::VoiceTestBed()
{
    instance = ZelvContext::createForTest ({});
    // Translation and notation come before the global settings, which are given both.
    instance->translation = Translation::getInstance (folders.factoryLibrary());
    instance->notation = NotationManager::getInstance();
    instance->globalSettings = ZelvCommonParameterManager::getInstance (folders.userData(), instance->translation,
                                                                        instance->notation);
    instance->uiHub = &hub;

    // The voices under test get a registry of their own; the context's goes back before it is deleted.
    parameters = std::make_unique<ZelvInstanceParameterManager> (instance->translation, instance->notation);
    // Kept only to be put back by the destructor; the context's own registry is not used in
    // between.
    contextRegistry = instance->parameterRegistry;
    instance->parameterRegistry = parameters.get();
}

VoiceTestBed::~VoiceTestBed()
{
    instance->parameterRegistry = contextRegistry;
    // The hub is a member of this object, so the context must not go on pointing to it.
    instance->uiHub = nullptr;
    parameters.reset();
    // The shared services are released in the reverse of the order they were obtained, the
    // settings before the two services they were given.
    ZelvCommonParameterManager::releaseInstance();
    NotationManager::releaseInstance();
    Translation::releaseInstance();
    instance.reset();
}

// The cast gives null both for an unknown id and for another type, so an id held by the instance
// registry under a different type is still looked for in the global one. One of them must have it,
// since the result is dereferenced.
template <typename ParameterType>
ParameterType& VoiceTestBed::get (const juce::String& id)
{
    auto* parameter = dynamic_cast<ParameterType*> (parameters->findParameter (id));

    if (parameter == nullptr)
        parameter = dynamic_cast<ParameterType*> (globals().findParameter (id));

    jassert (parameter != nullptr);
    return *parameter;
}

// The template's body is visible only in this source file, so each type used by tests needs a line
// here; without one, the test fails to link.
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
        // Each block is appended, so 3 blocks of 64 give 192 samples a side, and block b starts at
        // b * blockSize.
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
    }

    return out;
}
}
