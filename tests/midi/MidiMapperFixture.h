#pragma once

// One instance's MIDI mapper over a real context (preset registry, global settings, a library
// holding two controller definitions), with a recording stand-in for its engine.

#include "midi/MidiAssignment.h"
#include "midi/MidiChanterConfiguration.h"
#include "midi/MidiChanterMapping.h"
#include "midi/MidiMapper.h"
#include "midi/MidiMapperCore.h"
#include "midi/MidiMapperEngine.h"
#include "engine/ZelvContext.h"
#include "platform/ZelvDeliverable.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "ParameterTestSupport.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace zelvtest
{
struct RecordingEngine : MidiMapperEngine
{
    std::vector<MidiProgramChangeList::PresetGroup> getPresetGroups() const override { return groups; }
    void stopChanter() override { ++chanterStops; }
    void setDronesOn (bool on, bool shortStart) override { droneCalls.push_back ({ on, shortStart }); }

    int findPresetIdByName (const juce::String& name) const override
    {
        const auto found = presetIds.find (name);
        return found != presetIds.end() ? found->second : -1;
    }

    int getCurrentPresetId() const override { return currentPresetId; }
    void setPendingPresetId (int id) override { pendingPresetId = id; }

    std::vector<MidiProgramChangeList::PresetGroup> groups;
    std::map<juce::String, int> presetIds;
    int currentPresetId = 1001;
    std::atomic<int> pendingPresetId { -1 };
    std::atomic<int> chanterStops { 0 };
    std::vector<std::pair<bool, bool>> droneCalls;
};

// Two controllers: "Chanter" (id 2, fundamental 70, fingerings 68, 70, 72) and "Pipe" (id 5,
// fundamental 62, chanter channel 3, a drone note 40 on any channel).
inline juce::String pipeControllerText()
{
    return "<CONTROLLER name=\"Pipe\" id=\"5\" fondamental=\"62\" chanterchannel=\"3\" controlchannel=\"-2\" "
           "bourdon=\"40\"><NOTE midi=\"60\"/><NOTE midi=\"62\"/></CONTROLLER>";
}

class MidiMapperTest : public TempFoldersTest
{
protected:
    // In the plug-in the mapper's parameters become host parameters.
    explicit MidiMapperTest (ZelvDeliverable::Kind kind = ZelvDeliverable::Kind::plugin)
        : deliverable (std::make_unique<ZelvDeliverable::ScopedForce> (kind))
    {
        writeBytes (folders.factoryLibrary().getChildFile ("Controllers.ZVL"),
                    zipBytes ({ { "chanter.CTM", textBytes ("<CONTROLLER name=\"Chanter\" id=\"2\" fondamental=\"70\">"
                                                            "<NOTE midi=\"68\"/><NOTE midi=\"70\"/><NOTE midi=\"72\"/>"
                                                            "</CONTROLLER>") },
                                { "pipe.CTM", textBytes (pipeControllerText()) } }));

        context = ZelvContext::createForTest ({});

        // The context's own mapper and engine give way to the test's: the engine goes through
        // the interface it registered with its mapper.
        if (auto* own = context->midiMapper)
        {
            if (MidiCorePresetSource* ownEngine = own->getSource())
            {
                context->source = nullptr;
                delete ownEngine;
            }

            context->midiMapper = nullptr;
            delete own;
        }

        mapper = std::make_unique<MidiMapper> (*context, &processor);
        context->midiMapper = mapper.get();
        mapper->setSource (&engine);

        registry = context->getParameterRegistry();
        configuration = mapper->getCurrentConfiguration();
        pumpMessages (30);
    }

    ~MidiMapperTest() override
    {
        context->midiMapper = nullptr;
        mapper.reset();
        context.reset();
    }

    ZelvBoolParameter& flag (const char* id) const { return *registry->getBoolParameter (id); }
    ZelvDoubleParameter& real (const char* id) const { return *registry->getDoubleParameter (id); }
    ZelvNoteParameter& note (const char* id) const { return *registry->getNoteParameter (id); }
    ZelvStringEnumParameter& choice (const char* id) const { return *registry->getStringEnumParameter (id); }
    ZelvStringParameter& text (const char* id) const { return *registry->getStringParameter (id); }
    ZelvAbstractParameterManager& global() const { return *context->globalSettings; }

    // Channels: chanter on MIDI channel 1, keyboard on 2, drones on 3, control on 15 (selector = channel + 1).
    void useChannels (int chanter = 2, int keyboard = 3, int control = 16)
    {
        configuration->chanterChannel->setSelectedValue (chanter, true);
        configuration->keyboardChannel->setSelectedValue (keyboard, true);
        global().getStringEnumParameter (ZelvIds::MIDI_CONTROL_CHANNEL)->setSelectedValue (control, true);
        configuration->chanterOn->setBoolValue (true, true, true);
        configuration->keyboardOn->setBoolValue (true, true, true);
    }

    int assignmentIndex (const juce::String& id) const
    {
        auto* core = MidiMapperCore::instance();

        for (int i = 0; i < core->getNumMidiAssignments(); ++i)
            if (core->getMidiAssignment (i)->id == id)
                return i;

        return -1;
    }

    MidiAssignment& assignment (const juce::String& id) const
    {
        return *MidiMapperCore::instance()->getMidiAssignment (assignmentIndex (id));
    }

    // Runs the message through the event path; false when the engine is not to act on it.
    bool send (juce::MidiMessage message, juce::MidiMessage* result = nullptr)
    {
        const bool forEngine = mapper->processMidiMessage (message);

        if (result != nullptr)
            *result = message;

        return forEngine;
    }

    // What the audio thread and other threads handed over: the parameters' reactions, then the
    // event path's work, then the reactions that work caused elsewhere.
    void runDeferredWork()
    {
        parameterPump->sendPending();
        mapper->handleDeferredWork();
        parameterPump->sendPending();
    }

    juce::SharedResourcePointer<ZelvChangeMessagePump> parameterPump;

    std::unique_ptr<ZelvDeliverable::ScopedForce> deliverable;
    RecordingNotices notices;
    BareProcessor processor;
    std::unique_ptr<ZelvContext> context;
    std::unique_ptr<MidiMapper> mapper;
    RecordingEngine engine;
    ZelvInstanceParameterManager* registry = nullptr;
    MidiChanterConfiguration* configuration = nullptr;
};
}
