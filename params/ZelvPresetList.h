#pragma once

#include "params/PresetGroup.h"
#include "platform/ZelvFileStamp.h"

class ZelvLibrary;

// The merged preset list: every preset list of the library catalogue merged by group name, the
// presets displaced by name clashes, the user's own list file ("zelv_preset.PST" in the user
// folder) and the candidate of an import.
//
// A preset id is (group + 1) × 1000 + (entry + 1), group and entry counted from 0; a group header
// is (group + 1) × 1000 and names no preset.
//
// Message thread only: nothing else may walk the list.
class ZelvPresetList
{
public:
    explicit ZelvPresetList (juce::File userFolder);

    static constexpr const char* userListFileName = "zelv_preset.PST";
    juce::File getUserListFile() const;

    // Rebuilds the list from every package of the catalogue, in catalogue order, and sorts it.
    // A user list file that cannot be read is moved aside first (the user is told); one that
    // cannot be moved, or a folder in its place, is left unread.
    void readPresetLists (const ZelvLibrary& library);
    // User groups first by name (any case), then factory groups by the order their lists were read.
    void sortPresetGroups();
    // Writes the writable entries to the user's list file (replaced atomically; an unreadable file
    // there is moved aside first, and one that cannot be moved is not written over). False when it
    // could not be written (the user is told once).
    bool writePresetList();

    // The stamp of the user's list file when this list last read or wrote it.
    const ZelvFileStamp& getUserListStamp() const { return userListStamp; }
    void setUserListStamp (const ZelvFileStamp& stamp) { userListStamp = stamp; }

    // The ids give a group room for 999 entries: a larger group's further entries stay in the
    // list and its file but have no id (nothing lists, finds or loads them).
    static constexpr int maxEntriesPerGroup = 999;
    static int numAddressable (const PresetGroup& group);

    static int makeId (int group, int entry) { return (group + 1) * 1000 + entry + 1; }
    static int groupOf (int id) { return id / 1000 - 1; }
    static int entryOf (int id) { return id % 1000 - 1; }
    static bool isHeaderId (int id) { return id % 1000 == 0; }

    // The entry the id names, or null.
    juce::XmlElement* getEntry (int id) const;
    PresetGroup* getGroup (int index) const { return groups[index]; }
    int getNumGroups() const { return groups.size(); }
    int addGroup (PresetGroup* group);  // appends; returns its index
    int indexOfGroup (const PresetGroup* group) const { return groups.indexOf (group); }

    // Lookups by id; an id that names no entry gives the empty answer.
    juce::String getPresetName (int id) const;
    bool isPresetFactory (int id) const;
    bool isPresetReadOnly (int id) const;
    // The first entry of that exact name, in group and then entry order; -1 when none.
    int findPresetIdByName (const juce::String& name) const;
    bool isPresetNameInGroup (const juce::String& name, int group) const;
    bool isPresetNameFreeOutsideGroup (const juce::String& name, int group) const;
    bool isPresetNameFreeOutsideGroupOrCurrent (const juce::String& name, int group, int currentGroup) const;
    // The first entry of the first group that holds any; -1 when every group is empty.
    int firstPresetId() const;

    PresetGroup& getShadowedPresets() { return shadowed; }

    // Export of one listed preset as a one-preset list file; false when nothing was written.
    bool exportPreset (int id, const juce::File& file) const;

    // Import: -2 when the file holds no preset list of exactly one preset (the list is unchanged);
    // otherwise the preset becomes the candidate and the result is the id of the listed preset of
    // the same name, or -1.
    int checkPresetFileToImport (const juce::File& file);
    juce::String getImportPresetName() const;
    std::unique_ptr<juce::XmlElement> takeImportCandidate() { return std::move (importCandidate); }
    bool hasImportCandidate() const { return importCandidate != nullptr; }

private:
    void mergeGroup (PresetGroup* group);
    // True when the file is there but may not be read or written: it was unreadable and could not
    // be moved aside, or it is a folder. An unreadable file that could be moved is gone after it.
    static bool keepsUnreadableFile (const juce::File& file);

    juce::OwnedArray<PresetGroup> groups;
    PresetGroup shadowed { "", false, 0 };
    std::unique_ptr<juce::XmlElement> importCandidate;
    ZelvFileStamp userListStamp;
    const juce::File userFolder;

    JUCE_DECLARE_NON_COPYABLE (ZelvPresetList)
};
