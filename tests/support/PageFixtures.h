#pragma once

// The world the editor's pages are tested in: one instance of the plug-in on the built factory
// library (its presets, dictionaries and instrument pictures) with a user folder of its own, a
// clock that moves only when told and the notices recorded.

#include "engine/ZelvaneAudioProcessor.h"
#include "platform/ZelvDeliverable.h"

#include "LibraryFixtures.h"
#include "TestDoubles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class ZelvCommonParameterManager;
class ZelvContext;
class ZelvInstanceParameterManager;
class ZelvPresetSelection;
class ZelvSource;

namespace zelvtest
{
class FactoryWorld
{
public:
    explicit FactoryWorld (const juce::String& name = "zelvpages");
    ~FactoryWorld();

    ZelvContext& context() const { return processor->getContext(); }
    ZelvInstanceParameterManager& presets() const;
    ZelvCommonParameterManager& global() const;
    ZelvSource& engine() const;
    ZelvPresetSelection& selection() const;
    const juce::File& root() const { return folders.root(); }
    juce::File userFolder() const { return folders.root().getChildFile ("user"); }

    // The id of a listed preset by name (-1 when none) and the current one.
    int presetId (const juce::String& name) const;
    int currentPresetId() const;
    juce::String currentPresetName() const;

    // Renders a block (which releases a pending preset), lets the hand-over time pass on the clock
    // and delivers the messages, so that a requested preset is loaded. False when none was pending.
    bool loadPending();

    // Chooses the language (1 english, 2 espanol, 3 francais) and delivers the change messages.
    void setLanguage (int language);
    juce::String translate (const juce::String& key) const;

    // Deletes the instance, as closing the program or the host's project does.
    void closeInstance();
    // A new instance on the same folders, as the next start of the program.
    void startAgain();

    static constexpr int english = 1, spanish = 2, french = 3;

    FixedClock clock { juce::Time (2026, 5, 14, 10, 0) };
    RecordingNotices notices;
    RecordingLauncher launcher;

private:
    void start();

    ZelvDeliverable::ScopedForce plugin { ZelvDeliverable::Kind::plugin };
    FactoryLibraryFolders folders;
    std::unique_ptr<ZelvaneAudioProcessor> processor;
};

// Counts how often each file of a folder is written from now on: closed after writing, or moved
// into place (as an atomic replacement does). Linux only (inotify).
class FolderWrites
{
public:
    explicit FolderWrites (const juce::File& folder);
    ~FolderWrites();

    int count (const juce::String& fileName);

private:
    void drain();

    int descriptor = -1;
    std::map<juce::String, int> counts;

    JUCE_DECLARE_NON_COPYABLE (FolderWrites)
};
}
