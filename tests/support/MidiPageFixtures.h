#pragma once

// Instances of the instrument for the tests of the MIDI and hardware pages: processors made as
// the deliverable's wrapper makes them (VST3 in the plug-in, standalone otherwise), over the
// factory library the build makes (dictionaries, MIDI controllers, instruments) and user folders
// of the test's own; pages built on them without a window, the message loop pumped.

#include "engine/ZelvContext.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "midi/MidiMapper.h"
#include "midi/MidiMapperCore.h"
#include "params/Translation.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvDeliverable.h"
#include "ui/MidiConfRenameDialogCallbackHandler.h"
#include "ui/ZelvUiHub.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "PageChecks.h"
#include "TempFolders.h"
#include "TestDoubles.h"
#include "WidgetFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelvtest
{
// One processor instance of the deliverable being forced.
class PageInstance
{
public:
    PageInstance()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (ZelvDeliverable::isPlugin()
                                                          ? juce::AudioProcessor::wrapperType_VST3
                                                          : juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<ZelvaneAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    ZelvContext& context() const { return processor->getContext(); }
    ZelvInstanceParameterManager& presets() const { return *context().parameterRegistry; }
    ZelvCommonParameterManager& global() const { return *context().globalSettings; }
    MidiMapper& mapper() const { return *context().midiMapper; }

    juce::String translate (const juce::String& key) const { return context().getTranslation()->translate (key); }

    // Runs the message through the instance's MIDI event path as the render does; true when the
    // engine is to play it.
    bool play (juce::MidiMessage message) const { return mapper().processMidiMessage (message); }

private:
    std::unique_ptr<ZelvaneAudioProcessor> processor;
};

// The folders, notices and first instance of a page test, in one deliverable.
class MidiPageTest : public ::testing::Test
{
protected:
    explicit MidiPageTest (ZelvDeliverable::Kind kind = ZelvDeliverable::Kind::plugin)
        : deliverable (kind)
    {
        instance = std::make_unique<PageInstance>();
        pumpMessages (5);
    }

    ~MidiPageTest() override { instance.reset(); }

    ZelvContext& context() const { return instance->context(); }
    ZelvInstanceParameterManager& presets() const { return instance->presets(); }
    ZelvCommonParameterManager& global() const { return instance->global(); }
    juce::String translate (const juce::String& key) const { return instance->translate (key); }

    // 1 english, 2 español, 3 français, as the dictionaries load.
    void setLanguage (int language)
    {
        global().getStringEnumParameter (ZelvIds::LANGUAGE)->setSelectedValue (language, false);
        pumpMessages (5);
    }

    ZelvDeliverable::ScopedForce deliverable;
    TempFolders folders { builtFactoryLibrary() };
    RecordingNotices notices;
    std::unique_ptr<PageInstance> instance;
};
}
