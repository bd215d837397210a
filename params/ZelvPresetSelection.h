#pragma once

#include "params/ZelvHostState.h"
#include "params/ZelvPresetList.h"
#include "params/ZelvPresetXml.h"

#include <juce_events/juce_events.h>

#include <atomic>

class ZelvBoolParameter;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// The current preset over the merged preset list: the list parameters that the panels and the
// host show, loading (through a pending request that the render releases and the message thread
// carries out), stepping, saving, renaming, deleting, taking over the instrument or effects part
// of a listed preset, the watch of the user's list file, and the host state. The engine source
// owns one and forwards to it.
//
// Message thread, except where a member says otherwise.
class ZelvPresetSelection : private juce::Timer
{
public:
    ZelvPresetSelection (ZelvAbstractParameterManager& registry, ZelvPresetEngine& engine, juce::File userFolder);
    ~ZelvPresetSelection() override;

    ZelvPresetList& getList() { return list; }
    const ZelvPresetList& getList() const { return list; }
    ZelvPresetXml& getPresetXml() { return presetXml; }
    ZelvHostState& getHostState() { return hostState; }

    int getCurrentGroup() const { return currentGroup.load(); }
    int getCurrentEntry() const { return currentEntry.load(); }
    int getCurrentPresetId() const { return ZelvPresetList::makeId (getCurrentGroup(), getCurrentEntry()); }

    // Requests (any thread): the load happens once a block has been rendered.
    void requestPreset (int id, bool force = false, bool force2 = false);
    void requestCurrentPresetReload();
    // A preset asked for by name (a program change on the audio thread): resolved on the message
    // thread, which alone walks the list. Loaded when it is listed and not the current one.
    void requestPresetByName (const juce::String& name);
    void selectPreviousPreset();
    void selectNextPreset();
    int getPendingPresetId() const { return pendingPresetId.load(); }

    // Audio thread, at the start of each block: releases a pending request, which runs 100 ms later.
    void renderBlockStarted();
    // True while the render must be silent (a preset is applied, or the first load has not run).
    bool isRenderSilent() const { return presetLoading.load() || renderMuted.load(); }
    void setRenderMuted (bool muted) { renderMuted = muted; }
    bool isPresetLoading() const { return presetLoading.load(); }

    // Actions.
    void loadPreset (int id);
    // False when the preset could not be stored (no such group, no import candidate, a group that
    // already holds as many presets as it can, which the user is told, or the user's list file
    // could not be written).
    bool savePreset (const juce::String& name, int groupIndex, const juce::String& groupName, bool deleteCurrent,
                     bool useImportCandidate);
    bool saveCurrentPreset();
    void deleteCurrentPreset (bool loadAfterwards);
    void applyPresetInstruments (int id);
    void applyPresetEffects (int id);
    bool exportCurrentPreset (const juce::File& file) const;

    void rebuildPresetListParameters();
    void fillPresetChooserList (bool currentFolderOnly);
    // The chooser's folder changed (any thread): its preset list is refilled for that folder, at
    // once on the message thread, otherwise by the next tick.
    void requestChooserFolderRefill();

    // The instrument initialisation: re-reads the lists, rebuilds the list parameters and sets the
    // pending load to the preset named (or the default one; in the standalone program the local
    // adjustments are tried first).
    void readListsAndRequestStartPreset (const ZelvLibrary& library, const juce::String& presetName);
    // The end of the engine's construction: runs the start-up load at once and starts the timer.
    void runStartupLoad();

    // What the timer does every millisecond; public for the engine and tests.
    void tick();

    static constexpr const char* defaultPresetName = "Highland Pipes";
    static constexpr int armedDelayMilliseconds = 100;

private:
    void timerCallback() override { tick(); }
    void runPendingLoad();
    void resolvePendingName();
    void watchUserList();
    void reloadAfterListChange (const char* titleKey, bool rescan, const ZelvFileStamp& seen);
    void requestIfDifferent (int id);
    // True when the save would add a preset to a group that has no id left for it.
    bool wouldOverfill (const juce::String& name, int groupIndex, bool deleteCurrent) const;
    void applyBuiltInPreset();

    ZelvPresetEngine& engine;
    ZelvPresetList list;
    ZelvPresetXml presetXml;
    ZelvHostState hostState;

    ZelvStringParameter* const presetName;
    ZelvStringParameter* const presetFolder;
    ZelvBoolParameter* const presetFactory;
    ZelvBoolParameter* const presetUser;
    ZelvStringEnumParameter* const presetListParameter;
    ZelvStringEnumParameter* const presetListPlug;
    ZelvStringEnumParameter* const folderChooserList;
    ZelvStringEnumParameter* const chooserList;

    std::atomic<int> currentGroup { 0 }, currentEntry { 0 };
    std::atomic<int> pendingPresetId { -1 };
    std::atomic<bool> presetArmed { false };
    std::atomic<juce::int64> armedAt { 0 };
    std::atomic<bool> presetLoading { false };
    std::atomic<bool> renderMuted { false };
    std::atomic<bool> chooserRefillPending { false };
    bool tryLocalAdjustments = false;

    juce::SpinLock pendingNameLock;  // guards pendingName
    juce::String pendingName;
    std::atomic<bool> pendingNameSet { false };

    JUCE_DECLARE_NON_COPYABLE (ZelvPresetSelection)
};
