#pragma once

#include "engine/ZelvContext.h"
#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "ui/ZelvUiHub.h"

#include "TempFolders.h"
#include "TestDoubles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

class ZelvVoiceSource;

// What the voice tests need around a voice: an instance context over temporary folders with the
// shared text services, an instance registry holding the parameters the voices bind to, a global
// registry with the metronome's settings, and a UI hub and notices that record what the user
// would be shown.
namespace zelvtest
{
// The parameters of the instance catalogue that the voices use, created as the catalogue
// creates them unless the registry already holds them.
void addVoiceParameters (ZelvAbstractParameterManager& registry);
// The global settings the metronome uses, filled and selected as the settings manager does.
void addMetronomeSettings (ZelvAbstractParameterManager& registry);

class RecordingHub final : public ZelvUiHub
{
public:
    void showConfirmation (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                           ConfirmationDialogCallbackHandler*) override {}
    void showMessage (const juce::String& title, const juce::String& text) override { messages.push_back (title + ": " + text); }
    void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler*, const juce::String&) override {}

    std::vector<juce::String> messages;
};

class VoiceTestBed
{
public:
    VoiceTestBed();
    ~VoiceTestBed();

    ZelvContext& context() { return *instance; }
    ZelvInstanceParameterManager& registry() { return *parameters; }
    ZelvAbstractParameterManager& globals() { return *globalSettings; }

    template <typename ParameterType>
    ParameterType& get (const juce::String& id);

    RecordingHub hub;
    RecordingNotices notices;

private:
    TempFolders folders;
    std::unique_ptr<ZelvContext> instance;
    std::unique_ptr<ZelvInstanceParameterManager> parameters;
    std::unique_ptr<ZelvAbstractParameterManager> globalSettings;
};

// Renders blocks of the row into a two-channel buffer: the first and second channels of all
// the blocks, one after the other.
struct Rendered
{
    std::vector<float> left, right;
};

Rendered renderBlocks (ZelvVoiceSource& voice, int row, int blocks, int blockSize);
}
