/*
 * Merges the library's preset lists into one list of groups, answers lookups by id or name, and
 * saves the writable presets to the user's file. Reading empties the groups, merges by group name
 * and sorts the result. Ids are computed from positions, so they hold only until groups or entries
 * move. The stamp of the user's file is renewed on reading and writing, so that the program's own
 * writes can be told from changes made elsewhere.
 */
#include "params/ZelvPresetList.h"

#include "engine/ZelvLibrary.h"
#include "platform/ZelvOwnFiles.h"

namespace
{
constexpr const char* listWhat = "preset list";
}

ZelvPresetList::ZelvPresetList (juce::File folder) : userFolder (std::move (folder)) {}

juce::File ZelvPresetList::getUserListFile() const
{
    return userFolder.getFullPathName().isEmpty() ? juce::File() : userFolder.getChildFile (userListFileName);
}

bool ZelvPresetList::keepsUnreadableFile (const juce::File& file)
{
    if (file.isDirectory())
    {
        ZelvOwnFiles::tellFolderInTheWay (file, listWhat);
        return true;
    }

    // An empty file holds nothing to keep; a list without entries is readable.
    if (! file.existsAsFile() || file.getSize() == 0)
        return false;

    const auto problem = PresetGroup::problemWithList (file);

    if (problem.isEmpty())
        return false;

    // A file that was moved away no longer stands in the way and gives false; one that stayed put
    // gives true, which blocks both reading and writing.
    return ! ZelvOwnFiles::setAside (file, listWhat, problem,
                                     "your presets from it are not in the program; a new list will be written in its place.");
}

void ZelvPresetList::readPresetLists (const ZelvLibrary& library)
{
    groups.clear();

    const auto userList = getUserListFile();
    const bool keptUnreadable = keepsUnreadableFile (userList);
    // Taken after a possible move, so a file set aside counts as absent, and before the reading,
    // so a change made meanwhile still differs from this stamp.
    userListStamp = ZelvFileStamp::of (userList);

    for (int p = 0; p < library.getNumPackages(); ++p)
    {
        const auto* package = library.getPackage (p);

        for (const auto& entryName : package->presetListFiles)
        {
            // The user's list was just set aside when it could not be read (it is gone now), or it
            // could not be moved and stays unread.
            if (package->isFolder && juce::File (package->path).getChildFile (entryName) == userList
                && (keptUnreadable || ! userList.existsAsFile()))
                continue;

            auto stream = package->createInputStream (entryName);

            if (stream == nullptr)
                continue;

            auto read = PresetGroup::readFromStream (*stream, ! package->isFolder);

            if (read == nullptr)
                continue;

            while (! read->isEmpty())
                mergeGroup (read->removeAndReturn (0));
        }
    }

    sortPresetGroups();
}

// Takes ownership: a group with a new name joins the list, one whose name is already there is
// merged into the existing group and deleted on return. Names must match exactly, case included.
void ZelvPresetList::mergeGroup (PresetGroup* newGroup)
{
    std::unique_ptr<PresetGroup> owned (newGroup);

    for (auto* existing : groups)
    {
        if (existing->name == newGroup->name)
        {
            existing->mergeInto (*newGroup, shadowed);

            // One factory list makes the merged group a factory group, and the last one merged
            // sets its place: orders 2 and then 5 leave 5.
            if (newGroup->isFactory)
            {
                existing->isFactory = true;
                existing->order = newGroup->order;
            }

            return;
        }
    }

    groups.add (owned.release());
}

void ZelvPresetList::sortPresetGroups()
{
    const auto belongsBefore = [] (const PresetGroup& a, const PresetGroup& b)
    {
        if (a.isFactory != b.isFactory)
            return ! a.isFactory;

        if (! a.isFactory)
            return a.name.compareIgnoreCase (b.name) < 0;

        return a.order <= b.order;  // of two equal orders the later group moves in front
    };

    // Insertion sort between neighbours. The swap exchanges pointers only, so a PresetGroup
    // pointer stays valid while its index, and with it the ids, may change.
    for (int i = 1; i < groups.size(); ++i)
        for (int j = i; j > 0 && belongsBefore (*groups[j], *groups[j - 1]); --j)
            groups.swap (j, j - 1);
}

bool ZelvPresetList::writePresetList()
{
    const auto file = getUserListFile();

    if (file == juce::File())
        return false;

    juce::XmlElement list (PresetGroup::listTag);

    for (const auto* group : groups)
    {
        juce::XmlElement* listGroup = nullptr;

        for (const auto* entry : group->entries)
        {
            if (PresetGroup::isReadOnly (*entry))
                continue;

            // The group element is made at the first writable entry, so a group with none leaves
            // no empty element in the file.
            if (listGroup == nullptr)
            {
                listGroup = list.createNewChildElement (PresetGroup::groupTag);
                listGroup->setAttribute ("NAME", group->name);
            }

            listGroup->addChildElement (new juce::XmlElement (*entry));
        }
    }

    // What another program left there and this one cannot read is kept, never overwritten.
    if (keepsUnreadableFile (file))
        return false;

    const bool written = ZelvOwnFiles::write (file, PresetGroup::toFileText (list), listWhat);
    // Renewed whether or not the write succeeded, so that this write is not later announced as a
    // change from outside.
    userListStamp = ZelvFileStamp::of (file);
    return written;
}

// A 1000th entry (index 999) of group 0 would get the id 1000 + 999 + 1 = 2000, which is the
// header of group 1.
int ZelvPresetList::numAddressable (const PresetGroup& group)
{
    return juce::jmin (group.entries.size(), maxEntriesPerGroup);
}

juce::XmlElement* ZelvPresetList::getEntry (int id) const
{
    // Id 2003 gives group 1, entry 2. Ids 1 to 999 give group -1, for which OwnedArray answers
    // null, so they name nothing either.
    if (id <= 0 || isHeaderId (id))
        return nullptr;

    const auto* group = groups[groupOf (id)];
    return group != nullptr ? group->entries[entryOf (id)] : nullptr;
}

int ZelvPresetList::addGroup (PresetGroup* group)
{
    groups.add (group);
    return groups.size() - 1;
}

juce::String ZelvPresetList::getPresetName (int id) const
{
    const auto* entry = getEntry (id);
    return entry != nullptr ? PresetGroup::entryName (*entry) : juce::String();
}

bool ZelvPresetList::isPresetFactory (int id) const
{
    const auto* entry = getEntry (id);
    return entry != nullptr && PresetGroup::isFactoryEntry (*entry);
}

bool ZelvPresetList::isPresetReadOnly (int id) const
{
    const auto* entry = getEntry (id);
    return entry != nullptr && PresetGroup::isReadOnly (*entry);
}

int ZelvPresetList::findPresetIdByName (const juce::String& name) const
{
    for (int g = 0; g < groups.size(); ++g)
        for (int e = 0; e < numAddressable (*groups[g]); ++e)
            if (PresetGroup::entryName (*groups[g]->entries[e]) == name)
                return makeId (g, e);

    return -1;
}

bool ZelvPresetList::isPresetNameInGroup (const juce::String& name, int group) const
{
    const auto id = findPresetIdByName (name);
    return id >= 0 && groupOf (id) == group;
}

bool ZelvPresetList::isPresetNameFreeOutsideGroup (const juce::String& name, int group) const
{
    const auto id = findPresetIdByName (name);
    return id < 0 || groupOf (id) == group;
}

bool ZelvPresetList::isPresetNameFreeOutsideGroupOrCurrent (const juce::String& name, int group, int currentGroup) const
{
    const auto id = findPresetIdByName (name);
    return id < 0 || groupOf (id) == group || groupOf (id) == currentGroup;
}

int ZelvPresetList::firstPresetId() const
{
    for (int g = 0; g < groups.size(); ++g)
        if (! groups[g]->entries.isEmpty())
            return makeId (g, 0);

    return -1;
}

bool ZelvPresetList::exportPreset (int id, const juce::File& file) const
{
    if (getEntry (id) == nullptr)
        return false;

    return PresetGroup::exportEntry (*groups[groupOf (id)], file, entryOf (id));
}

int ZelvPresetList::checkPresetFileToImport (const juce::File& file)
{
    const auto group = PresetGroup::readFile (file);

    if (group == nullptr || group->entries.size() != 1)
        return -2;

    // The entry is detached without being deleted and outlives the temporary group; it replaces an
    // earlier candidate that was not taken.
    importCandidate = group->removeEntry (0, false);
    return findPresetIdByName (getImportPresetName());
}

juce::String ZelvPresetList::getImportPresetName() const
{
    return importCandidate != nullptr ? PresetGroup::entryName (*importCandidate) : juce::String();
}
