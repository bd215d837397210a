/*
 * Reads preset lists from XML into groups, writes groups or single presets to files, and merges
 * one group into another. A group owns its entries as XML elements. Reading and exporting copy the
 * elements, because a document deletes its own children, while merging and removing move them, so
 * that an entry has one owner at a time. An entry's name and its read-only and factory marks are
 * attributes of the element itself.
 */
#include "params/PresetGroup.h"

#include "platform/ZelvAtomicFile.h"
#include "platform/ZelvXmlReader.h"

std::atomic<int> PresetGroup::factoryListCounter { 0 };

namespace
{
constexpr const char* defaultGroupName = "USER";

bool hasTag (const juce::XmlElement& element, const char* tag) { return element.getTagName() == tag; }

juce::XmlElement* copyEntry (const juce::XmlElement& entry, bool factory)
{
    auto* copy = new juce::XmlElement (entry);

    if (factory)
    {
        // The marks go on the copy, not the parsed document. READONLY makes an entry give way in
        // mergeInto to a later one of the same name.
        copy->setAttribute ("FACTORY", 1);
        copy->setAttribute ("READONLY", 1);
    }

    return copy;
}
}

PresetGroup::PresetGroup (juce::String groupName, bool factory, int listOrder)
    : name (std::move (groupName)), isFactory (factory), order (listOrder)
{
}

void PresetGroup::addEntry (juce::XmlElement* entry)
{
    if (entry != nullptr)
        entries.add (entry);
}

void PresetGroup::replaceEntry (int index, juce::XmlElement* entry)
{
    // The entry is handed over even when the index gives it no place, so it is deleted here,
    // unless the group already holds it.
    if (index < 0)
    {
        if (! entries.contains (entry))
            delete entry;
        return;
    }

    if (index >= entries.size())
        addEntry (entry);
    else if (entries[index] != entry)
        entries.set (index, entry, true);
}

std::unique_ptr<juce::XmlElement> PresetGroup::removeEntry (int index, bool deleteEntry)
{
    if (! juce::isPositiveAndBelow (index, entries.size()))
        return {};

    // The array gives up ownership here. With deleteEntry the caller gets null, just as for an
    // index out of range.
    std::unique_ptr<juce::XmlElement> removed (entries.removeAndReturn (index));

    if (deleteEntry)
        removed.reset();

    return removed;
}

std::unique_ptr<PresetGroup::GroupList> PresetGroup::readFromStream (juce::InputStream& stream, bool factory)
{
    return readFromText (stream.readEntireStreamAsString(), factory);
}

std::unique_ptr<PresetGroup::GroupList> PresetGroup::readFromText (const juce::String& text, bool factory)
{
    const auto root = ZelvXmlReader::parseDocument (text);

    // A document of another kind is not a preset list, even when it parses.
    if (root == nullptr || ! hasTag (*root, listTag) || root->getNumChildElements() == 0)
        return {};

    // Counted after the checks, so a rejected text uses up no order number.
    if (factory)
        ++factoryListCounter;

    auto result = std::make_unique<GroupList>();
    auto loose = std::make_unique<PresetGroup> (root->getStringAttribute ("NAME", defaultGroupName), factory,
                                                factoryListCounter.load());

    for (auto* child : root->getChildIterator())
    {
        if (hasTag (*child, presetTag))
        {
            loose->addEntry (copyEntry (*child, factory));
        }
        else if (hasTag (*child, groupTag))
        {
            auto* group = result->add (new PresetGroup (child->getStringAttribute ("NAME", defaultGroupName), false, 0));

            // JUCE's iterator matches tag names regardless of case, so the exact test inside still
            // has work to do.
            for (auto* entry : child->getChildWithTagNameIterator (presetTag))
                if (hasTag (*entry, presetTag))
                    group->addEntry (copyEntry (*entry, factory));
        }
    }

    // Loose presets form the last group, wherever they stood among the group elements; without
    // any, their group is deleted.
    if (! loose->entries.isEmpty())
        result->add (loose.release());

    return result;
}

std::unique_ptr<PresetGroup> PresetGroup::readFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    auto groups = readFromText (file.loadFileAsString(), false);

    if (groups == nullptr || groups->isEmpty())
        return {};

    // Only the first group is handed out; the others are deleted with the list.
    return std::unique_ptr<PresetGroup> (groups->removeAndReturn (0));
}

bool PresetGroup::exportEntry (const PresetGroup& group, const juce::File& file, int index)
{
    juce::XmlElement list (listTag);

    if (index >= 0)
    {
        const auto* entry = group.entries[index];

        if (entry == nullptr)
            return false;

        // readFromText names the group of loose presets after the root's NAME. A preset exported
        // alone therefore comes back in a group of its own name, while a whole group, written
        // without NAME, comes back as USER.
        list.setAttribute ("NAME", entryName (*entry));
        list.addChildElement (new juce::XmlElement (*entry));
    }
    else
    {
        for (const auto* entry : group.entries)
            list.addChildElement (new juce::XmlElement (*entry));
    }

    return ZelvAtomicFile::writeText (file, toFileText (list));
}

void PresetGroup::mergeInto (PresetGroup& source, PresetGroup& shadowed)
{
    // The group's own entries stay in front and the source's follow in their order; the source
    // ends up empty.
    while (! source.entries.isEmpty())
        entries.add (source.entries.removeAndReturn (0));

    for (int i = 0; i + 1 < entries.size();)
    {
        const auto entryNameHere = entryName (*entries[i]);
        int lastDuplicate = -1;

        for (int j = entries.size() - 1; j > i; --j)
        {
            if (entryName (*entries[j]) == entryNameHere)
            {
                lastDuplicate = j;
                break;
            }
        }

        if (lastDuplicate < 0)
        {
            ++i;
        }
        else if (isReadOnly (*entries[i]))
        {
            // The next entry slides into place i, so i does not advance. With a read-only A at 0
            // and the source's A at 1, the source's A ends at 0 and the read-only one goes to
            // shadowed.
            shadowed.entries.add (entries.removeAndReturn (i));
        }
        else
        {
            // A writable entry keeps its place and the last later entry of its name gives way.
            shadowed.entries.add (entries.removeAndReturn (lastDuplicate));
            ++i;
        }
    }
}

juce::String PresetGroup::problemWithList (const juce::File& file)
{
    const auto read = ZelvXmlReader::parseFile (file);

    if (read.document == nullptr)
        return read.problem;

    // An empty string means that no problem was found.
    return hasTag (*read.document, listTag) ? juce::String() : juce::String ("it is not a preset list");
}

juce::String PresetGroup::entryName (const juce::XmlElement& entry)
{
    // Entries without a NAME share this default, so mergeInto treats them as having the same name.
    return entry.getStringAttribute ("NAME", "DEFAULT");
}

bool PresetGroup::isReadOnly (const juce::XmlElement& entry) { return entry.getBoolAttribute ("READONLY", false); }

bool PresetGroup::isFactoryEntry (const juce::XmlElement& entry) { return entry.getBoolAttribute ("FACTORY", false); }

juce::String PresetGroup::toFileText (const juce::XmlElement& list)
{
    // Declaration, UTF-8, lines wrapped after 60 characters, CR LF line ends.
    return list.toString();
}
