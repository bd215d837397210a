#pragma once

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "platform/ZelvVersionSource.h"
#include "ui/ZelvUiHub.h"

#include "TempFolders.h"
#include "TestDoubles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

class ZelvVoiceSource;

// What the voice tests need around a voice: an instance context over temporary folders with the
// shared text services, the instance's parameter catalogue, the shared global settings, and a UI
// hub and notices that record what the user would be shown.
namespace zelvtest
{
class RecordingHub final : public ZelvUiHub
{
public:
    void showConfirmation (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                           ConfirmationDialogCallbackHandler*) override {}
    void showMessage (const juce::String& title, const juce::String& text) override { messages.push_back (title + ": " + text); }
    void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler*, const juce::String&) override {}
    void showPresetChooser (int) override {}

    std::vector<juce::String> messages;
};

class VoiceTestBed
{
public:
    VoiceTestBed();
    ~VoiceTestBed();

    ZelvContext& context() { return *instance; }
    ZelvInstanceParameterManager& registry() { return *parameters; }
    ZelvCommonParameterManager& globals() { return *instance->globalSettings; }

    // The parameter of that id and type, from the instance registry or else the global one.
    template <typename ParameterType>
    ParameterType& get (const juce::String& id);

    RecordingHub hub;
    RecordingNotices notices;

private:
    struct NoVersion final : public ZelvVersionSource
    {
        juce::String readVersionText() override { return {}; }
    };

    TempFolders folders;
    NoVersion noVersion;
    ZelvVersionSource::ScopedOverride versionOverride { noVersion };
    std::unique_ptr<ZelvContext> instance;
    ZelvInstanceParameterManager* contextRegistry = nullptr;
    std::unique_ptr<ZelvInstanceParameterManager> parameters;
};

// Renders blocks of the row into a two-channel buffer: the first and second channels of all
// the blocks, one after the other.
struct Rendered
{
    std::vector<float> left, right;
};

Rendered renderBlocks (ZelvVoiceSource& voice, int row, int blocks, int blockSize);
}
