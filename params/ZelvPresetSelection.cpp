/*
 * Decides which preset plays and keeps the engine, the parameters and the list in step with it. A
 * request only stores an id or a name; the next render block arms it, and tick() runs the load
 * once a delay has passed. The load reads the preset's XML into the engine and then sets the
 * parameters that describe it. Saving and deleting change the list, write the user's file and
 * rebuild the selection parameters. Because ids are positions in the list, the current group and
 * entry must be found again whenever groups or entries move.
 */
#include "params/ZelvPresetSelection.h"

#include "platform/ZelvDeliverable.h"
#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "platform/ZelvClock.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetEngine.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvNotices.h"

#include <vector>

namespace
{
juce::int64 nowMilliseconds() { return ZelvClock::now().toMilliseconds(); }

// Puts each item in front of the first one whose key compares greater (any case), so equal keys
// keep their order.
template <typename Item, typename KeyOf>
std::vector<Item> orderedByName (const std::vector<Item>& items, KeyOf keyOf)
{
    std::vector<Item> ordered;

    for (const auto& item : items)
    {
        auto position = ordered.begin();

        while (position != ordered.end() && keyOf (*position).compareIgnoreCase (keyOf (item)) <= 0)
            ++position;

        ordered.insert (position, item);
    }

    return ordered;
}
}

ZelvPresetSelection::ZelvPresetSelection (ZelvAbstractParameterManager& registry, ZelvPresetEngine& presetEngine,
                                          juce::File userFolder)
    : engine (presetEngine),
      list (userFolder),
      presetXml (registry, presetEngine),
      hostState (registry, presetEngine, *this, userFolder),
      presetName (registry.getStringParameter (ZelvIds::PRESET_NAME)),
      presetFolder (registry.getStringParameter (ZelvIds::PRESET_FOLDER)),
      presetFactory (registry.getBoolParameter (ZelvIds::PRESET_FACTORY)),
      presetUser (registry.getBoolParameter (ZelvIds::PRESET_USER)),
      presetListParameter (registry.getStringEnumParameter (ZelvIds::PRESET_LIST)),
      presetListPlug (registry.getStringEnumParameter (ZelvIds::PRESET_LIST_PLUG)),
      folderChooserList (registry.getStringEnumParameter (ZelvIds::PRESET_FOLDER_CHOOSER_LIST)),
      chooserList (registry.getStringEnumParameter (ZelvIds::PRESET_CHOOSER_LIST))
{
    // jassert checks in debug builds only, and the methods below use these pointers without a null
    // check, so the registry must already hold all of these parameters with the matching types.
    jassert (presetName != nullptr && presetFolder != nullptr && presetFactory != nullptr && presetUser != nullptr
             && presetListParameter != nullptr && presetListPlug != nullptr && folderChooserList != nullptr
             && chooserList != nullptr);
}

// Stopped here because the members are destroyed before the base class, and a timer callback must
// not meet them half gone.
ZelvPresetSelection::~ZelvPresetSelection() { stopTimer(); }

//==============================================================================
void ZelvPresetSelection::requestPreset (int id, bool force, bool force2)
{
    // Without a force flag, asking for the current preset does nothing, which keeps unsaved
    // adjustments. There is one slot, so a later request replaces an earlier one that has not run
    // yet.
    if (id != getCurrentPresetId() || force || force2)
        pendingPresetId = id;
}

void ZelvPresetSelection::requestCurrentPresetReload() { pendingPresetId = getCurrentPresetId(); }

void ZelvPresetSelection::requestPresetByName (const juce::String& name)
{
    {
        const juce::SpinLock::ScopedLockType lock (pendingNameLock);
        pendingName = name;
    }

    // Set after the name is stored, so that whoever sees the flag finds the name in place. The
    // lookup waits for tick(), because the list may be walked on the message thread only.
    pendingNameSet = true;
}

void ZelvPresetSelection::requestIfDifferent (int id)
{
    if (id != getCurrentPresetId())
        pendingPresetId = id;
}

void ZelvPresetSelection::selectPreviousPreset()
{
    const auto& values = presetListParameter->getValues();
    const auto n = values.size();

    if (n == 0)
        return;

    // The values hold group headers too. With 1000, 1001, 1002, 2000, 2001 and 2001 current, the
    // step lands on header 2000 and moves on to 1002; from 1001 it lands on 1000, falls below 0
    // and wraps to 2001. One extra step is enough because empty groups are not listed, so two
    // headers never follow each other. A current id that is not listed starts at the end.
    const auto p = values.indexOf (getCurrentPresetId());
    auto taken = p > 0 ? p - 1 : n - 1;

    if (ZelvPresetList::isHeaderId (values[taken]) && --taken < 0)
        taken = n - 1;

    requestIfDifferent (values[taken]);
}

void ZelvPresetSelection::selectNextPreset()
{
    const auto& values = presetListParameter->getValues();
    const auto n = values.size();

    if (n == 0)
        return;

    // With the same values, 1002 leads over header 2000 to 2001, and 2001 wraps to header 1000 and
    // so to 1001. An id that is not listed gives -1 + 1 = 0 and starts at the front.
    auto taken = values.indexOf (getCurrentPresetId()) + 1;

    if (taken >= n)
        taken = 0;

    if (ZelvPresetList::isHeaderId (values[taken]) && ++taken >= n)
        taken = 0;

    requestIfDifferent (values[taken]);
}

//==============================================================================
void ZelvPresetSelection::renderBlockStarted()
{
    if ((pendingPresetId.load() != -1 || pendingNameSet.load()) && ! presetArmed.load())
    {
        // The time is stored before the flag, so a tick that sees the flag reads the time that
        // belongs to it. Once armed, later requests change what is loaded but do not restart the
        // delay.
        armedAt = nowMilliseconds();
        presetArmed = true;
    }
}

void ZelvPresetSelection::tick()
{
    hostState.saveIfDue();

    if (chooserRefillPending.exchange (false))
        fillPresetChooserList (true);

    // Must come before the armed check: a name becomes an id here, and an armed request without an
    // id is dropped below.
    resolvePendingName();

    if (! presetArmed.load())
    {
        // The list is watched only while no load is armed, since re-reading it could move the
        // presets and make a waiting id name another one.
        watchUserList();
        return;
    }

    if (pendingPresetId.load() == -1)
        presetArmed = false;  // a request by name that named nothing to load
    else if (nowMilliseconds() - armedAt.load() >= armedDelayMilliseconds)
        runPendingLoad();
}

void ZelvPresetSelection::resolvePendingName()
{
    if (! pendingNameSet.exchange (false))
        return;

    juce::String name;

    {
        const juce::SpinLock::ScopedLockType lock (pendingNameLock);
        name = std::exchange (pendingName, {});
    }

    const auto id = list.findPresetIdByName (name);

    if (id != -1)
        requestIfDifferent (id);
}

void ZelvPresetSelection::runPendingLoad()
{
    // No tick may start while the load runs; the timer starts again once all the flags below are
    // reset.
    stopTimer();

    // A pending host snapshot goes first, then the local adjustments if this is a start that asks
    // for them, and the listed preset only when neither applies. The requested id is not used in
    // the first two cases.
    if (hostState.hasPendingSnapshot())
        hostState.applyPendingSnapshot();
    else if (! (tryLocalAdjustments && hostState.loadLocalAdjustments()))
        loadPreset (pendingPresetId.load());

    pendingPresetId = -1;
    hostState.clearPendingSnapshot();
    presetArmed = false;
    renderMuted = false;
    tryLocalAdjustments = false;

    startTimer (1);
}

void ZelvPresetSelection::watchUserList()
{
    const auto file = list.getUserListFile();

    if (file == juce::File())
        return;

    const auto seen = ZelvFileStamp::of (file);
    const auto& known = list.getUserListStamp();

    // A file that appears or disappears asks for a rescan, because readPresetLists opens only the
    // files the catalogue names. Changed contents under a known name need no rescan. The program's
    // own writes do not get here, as writePresetList renews the stamp.
    if (seen.exists && seen != known)
        reloadAfterListChange (known.exists ? "_zelv_preset_file_modified" : "_zelv_preset_file_added", ! known.exists,
                               seen);
    else if (! seen.exists && known.exists)
        reloadAfterListChange ("_zelv_preset_file_deleted", true, seen);
}

void ZelvPresetSelection::reloadAfterListChange (const char* titleKey, bool rescan, const ZelvFileStamp& seen)
{
    stopTimer();
    engine.showMessage (titleKey, "_instruments_are_reloaded");

    const auto before = list.getUserListStamp();
    engine.reloadInstruments (rescan);

    // The reload re-reads the lists and stores the file's stamp; when it did not, this change is
    // still taken as seen, so that it is announced once.
    if (list.getUserListStamp() == before)
        list.setUserListStamp (seen);

    startTimer (1);
}

//==============================================================================
void ZelvPresetSelection::loadPreset (int id)
{
    // A load that is started from within another load returns at once, so the previous position
    // saved below is not overwritten halfway.
    if (presetLoading.load())
        return;

    // In a plugin, a direct load cancels a waiting request for another preset, which would
    // otherwise replace this one shortly afterwards.
    if (ZelvDeliverable::isPlugin() && id != pendingPresetId.load())
        pendingPresetId = -1;

    const auto previousGroup = getCurrentGroup();
    const auto previousEntry = getCurrentEntry();
    presetLoading = true;

    // Asked before the preset is read, because reading it may silence the chanter. Note 0 is a
    // valid note, hence the later test for >= 0.
    const auto noteToResume = engine.getSoundingNote();

    currentGroup = ZelvPresetList::groupOf (id);
    currentEntry = ZelvPresetList::entryOf (id);

    const auto* entry = list.getEntry (id);

    // A refused preset may already have changed part of the engine, so restoring the position is
    // not enough: the previous preset is read again as well.
    if (entry == nullptr || ! presetXml.readPresetXml (*entry, false))
    {
        currentGroup = previousGroup;
        currentEntry = previousEntry;

        if (const auto* previous = list.getEntry (getCurrentPresetId()))
            presetXml.readPresetXml (*previous, false);
    }

    // Everything below describes the preset now applied.
    const auto appliedId = getCurrentPresetId();

    if (const auto* group = list.getGroup (getCurrentGroup()))
        presetFolder->setValue (group->name, false);

    presetFactory->setBoolValue (list.isPresetFactory (appliedId), false, false);
    presetUser->setBoolValue (! list.isPresetReadOnly (appliedId), false, false);
    presetListParameter->setSelectedValue (appliedId, false);
    chooserList->setSelectedValue (appliedId, false);

    if (noteToResume >= 0)
        engine.resumeNote (noteToResume);

    presetLoading = false;
    hostState.saveLocalAdjustments();
}

bool ZelvPresetSelection::savePreset (const juce::String& name, int groupIndex, const juce::String& groupName,
                                      bool deleteCurrent, bool useImportCandidate)
{
    // These checks come before anything is changed, so a save refused here leaves the list and the
    // import candidate as they were. A negative group index passes and asks for a new group.
    if (groupIndex >= list.getNumGroups() || (useImportCandidate && ! list.hasImportCandidate()))
        return false;

    if (wouldOverfill (name, groupIndex, deleteCurrent))
    {
        ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, "Preset not saved",
                             "The group " + list.getGroup (groupIndex)->name.quoted() + " already holds "
                                 + juce::String (ZelvPresetList::maxEntriesPerGroup)
                                 + " presets, as many as a group can hold. Save the preset in another group, or "
                                   "delete one of this group first.");
        return false;
    }

    // Read now because deleteCurrentPreset clears the program change; it is given to the saved
    // preset further down.
    const auto program = engine.getProgramChange();
    presetName->setValue (name, false);

    // The preset playing now, found again after the list changes below (a new group sorts the
    // groups), so that a load that fails brings back this one.
    auto* playingGroup = list.getGroup (getCurrentGroup());
    const auto* playingEntry = list.getEntry (getCurrentPresetId());

    std::unique_ptr<juce::XmlElement> element;

    if (useImportCandidate)
    {
        element = list.takeImportCandidate();
        element->setAttribute ("FACTORY", 0);
        element->setAttribute ("READONLY", 0);
        element->setAttribute ("NAME", name);
    }
    else
    {
        // Built before the deletion below. The call takes no name, so the parameter must hold the
        // new one by now.
        element = presetXml.createPresetXml();
    }

    if (deleteCurrent)
        deleteCurrentPreset (false);

    if (groupIndex < 0)
    {
        auto* group = new PresetGroup (groupName, false, 0);
        // The list owns the group from here on. Sorting can move it and others: "C" added to "B"
        // and "D" ends at index 1 and pushes "D" from 1 to 2, so its index is looked up by
        // pointer.
        list.addGroup (group);
        list.sortPresetGroups();
        groupIndex = list.indexOfGroup (group);
    }

    if (const auto g = list.indexOfGroup (playingGroup); g >= 0)
    {
        currentGroup = g;

        // If deleteCurrent removed the playing entry, its pointer is only compared, never
        // followed; it is not found and currentEntry keeps its value.
        if (const auto e = playingGroup->entries.indexOf (playingEntry); e >= 0)
            currentEntry = e;
    }

    auto* target = list.getGroup (groupIndex);
    int id;

    if (! list.isPresetNameInGroup (name, groupIndex))
    {
        target->addEntry (element.release());
        // The new entry is the last one: a fifth entry in group 1 gets 2 × 1000 + 4 + 1 = 2005.
        id = ZelvPresetList::makeId (groupIndex, target->entries.size() - 1);
    }
    else
    {
        id = list.findPresetIdByName (name);
        const auto* existing = list.getEntry (id);

        // A factory preset is never changed in place: the user's version replaces it in the list
        // and the factory one is kept for restoring.
        if (PresetGroup::isReadOnly (*existing))
            list.getShadowedPresets().addEntry (new juce::XmlElement (*existing));

        // The mark stays on the user's version so that deleteCurrentPreset knows to look for the
        // shelved factory preset. It is not read-only, so saving it again shelves no second copy.
        if (PresetGroup::isReadOnly (*existing) || PresetGroup::isFactoryEntry (*existing))
            element->setAttribute ("FACTORY", 1);

        target->replaceEntry (ZelvPresetList::entryOf (id), element.release());
    }

    engine.setProgramChange (presetName->getText(), program);

    loadPreset (id);
    // The result tells only whether the file was written; the list in memory has changed and the
    // preset is loaded either way.
    const bool written = list.writePresetList();
    rebuildPresetListParameters();
    hostState.saveLocalAdjustments();
    return written;
}

bool ZelvPresetSelection::wouldOverfill (const juce::String& name, int groupIndex, bool deleteCurrent) const
{
    const auto* group = list.getGroup (groupIndex);

    // At 999 entries one more would get the id of the next group's header. A negative index names
    // no group and cannot be full.
    if (group == nullptr || group->entries.size() < ZelvPresetList::maxEntriesPerGroup)
        return false;

    // A save that replaces an entry of that name, or a rename that takes one out first, adds none.
    return ! list.isPresetNameInGroup (name, groupIndex) && ! (deleteCurrent && getCurrentGroup() == groupIndex);
}

bool ZelvPresetSelection::saveCurrentPreset()
{
    const auto* group = list.getGroup (getCurrentGroup());

    // Without a current group, -1 makes savePreset create a group called USER.
    return savePreset (presetName->getText(), group != nullptr ? getCurrentGroup() : -1,
                       group != nullptr ? group->name : juce::String ("USER"), false, false);
}

void ZelvPresetSelection::deleteCurrentPreset (bool loadAfterwards)
{
    auto* group = list.getGroup (getCurrentGroup());
    const auto* current = group != nullptr ? group->entries[getCurrentEntry()] : nullptr;

    if (current == nullptr)
        return;

    bool restored = false;

    // Deleting the user's version of a factory preset brings the shelved one back at the same
    // position, so the id stays valid. Otherwise the entry is removed and those behind it move up,
    // which changes their ids. A group left empty stays in the list, so group indices hold.
    if (PresetGroup::isFactoryEntry (*current))
    {
        auto& shadowed = list.getShadowedPresets();
        const auto currentName = PresetGroup::entryName (*current);

        for (int i = 0; i < shadowed.entries.size(); ++i)
        {
            if (PresetGroup::entryName (*shadowed.entries[i]) == currentName)
            {
                group->replaceEntry (getCurrentEntry(), shadowed.removeEntry (i, false).release());
                restored = true;
                break;
            }
        }
    }

    if (! restored)
        group->removeEntry (getCurrentEntry(), true);

    list.writePresetList();
    engine.clearProgramChange();

    if (loadAfterwards)
    {
        // A restored preset is loaded under its old id; after a real removal the first preset of
        // the list follows, or nothing if none is left.
        const auto id = restored ? getCurrentPresetId() : list.firstPresetId();

        if (id != -1)
            loadPreset (id);
    }

    rebuildPresetListParameters();
}

void ZelvPresetSelection::applyPresetInstruments (int id)
{
    if (const auto* entry = list.getEntry (id))
        presetXml.applyPresetInstruments (*entry);
}

void ZelvPresetSelection::applyPresetEffects (int id)
{
    if (const auto* entry = list.getEntry (id))
        presetXml.applyPresetEffects (*entry);
}

bool ZelvPresetSelection::exportCurrentPreset (const juce::File& file) const
{
    // Exports the entry as it stands in the list, so adjustments that were not saved are not in
    // the file.
    return list.exportPreset (getCurrentPresetId(), file);
}

//==============================================================================
void ZelvPresetSelection::rebuildPresetListParameters()
{
    // User groups come before factory groups, each set sorted by name for display only. The ids
    // still carry the list positions, so header 3000 may well stand in front of 1000.
    std::vector<int> userGroups, factoryGroups;

    for (int g = 0; g < list.getNumGroups(); ++g)
        if (! list.getGroup (g)->entries.isEmpty())
            (list.getGroup (g)->isFactory ? factoryGroups : userGroups).push_back (g);

    const auto groupName = [this] (int g) { return list.getGroup (g)->name; };

    for (auto* parameter : { presetListParameter, folderChooserList, chooserList })
        parameter->clearItems();

    for (const auto* sequence : { &userGroups, &factoryGroups })
    {
        for (auto g : orderedByName (*sequence, groupName))
        {
            const auto& entries = list.getGroup (g)->entries;
            // Entry -1 gives the header id: for group 1 it is 2 × 1000 - 1 + 1 = 2000.
            presetListParameter->addItem (ZelvPresetList::makeId (g, -1), groupName (g));

            std::vector<int> entryIndices;

            for (int e = 0; e < ZelvPresetList::numAddressable (*list.getGroup (g)); ++e)
                entryIndices.push_back (e);

            const auto entryName = [&entries] (int e) { return PresetGroup::entryName (*entries[e]); };

            for (auto e : orderedByName (entryIndices, entryName))
                presetListParameter->addItem (ZelvPresetList::makeId (g, e), entryName (e));
        }
    }

    presetListParameter->notifyItemsChanged();
    presetListParameter->setSelectedValue (getCurrentPresetId(), true);

    for (auto* parameter : { presetListPlug, folderChooserList, chooserList })
        parameter->clearItems();

    for (int i = 0; i < presetListParameter->getNumItems(); ++i)
    {
        const auto value = presetListParameter->getItemValue (i);
        const auto label = presetListParameter->getItemLabelKey (i);

        if (ZelvPresetList::isHeaderId (value))
        {
            folderChooserList->addItem (value, label);
        }
        else
        {
            presetListPlug->addItem (value, label);
            chooserList->addItem (value, label);
        }
    }

    for (auto* parameter : { folderChooserList, presetListPlug, chooserList })
        parameter->notifyItemsChanged();
}

void ZelvPresetSelection::fillPresetChooserList (bool currentFolderOnly)
{
    chooserList->clearItems();

    for (int i = 0; i < presetListParameter->getNumItems(); ++i)
    {
        const auto value = presetListParameter->getItemValue (i);

        if (ZelvPresetList::isHeaderId (value))
            continue;

        // Integer division turns an id into its header: 2005 / 1000 × 1000 = 2000, which is what
        // the folder chooser holds as its value.
        if (! currentFolderOnly || value / 1000 * 1000 == folderChooserList->getSelectedValue())
            chooserList->addItem (value, presetListParameter->getItemLabelKey (i));
    }

    chooserList->notifyItemsChanged();
}

void ZelvPresetSelection::requestChooserFolderRefill()
{
    // Off the message thread, or when no message manager exists, only a flag is set, and the next
    // tick() fills the list.
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && messages->isThisTheMessageThread())
        fillPresetChooserList (true);
    else
        chooserRefillPending = true;
}

//==============================================================================
void ZelvPresetSelection::readListsAndRequestStartPreset (const ZelvLibrary& library, const juce::String& name)
{
    list.readPresetLists (library);
    rebuildPresetListParameters();

    // The wanted name is tried first, then the default preset, then the first preset of the list.
    // The id is only stored here; the load follows by arming or through runStartupLoad.
    auto id = list.findPresetIdByName (name);

    if (id == -1)
        id = list.findPresetIdByName (defaultPresetName);

    if (id == -1)
        id = list.firstPresetId();

    pendingPresetId = id;
    tryLocalAdjustments = ZelvDeliverable::isStandalone();

    // No preset at all (no factory list, the user's deleted): the engine plays its own defaults,
    // and the render is not held back for a load that will never come.
    if (id == -1)
    {
        // An id of -1 means that nothing is pending, so no render block would arm a load and the
        // end of runPendingLoad, which lifts the mute, would not be reached that way.
        applyBuiltInPreset();
        renderMuted = false;
    }
}

void ZelvPresetSelection::applyBuiltInPreset()
{
    if (const auto preset = engine.createBuiltInPresetXml())
        presetXml.readPresetXml (*preset, false);
}

void ZelvPresetSelection::runStartupLoad()
{
    // Loads at once, without waiting for a render block or for the delay.
    presetArmed = true;
    runPendingLoad();
}
