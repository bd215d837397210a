#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// One group of the preset list: a name and its PRESET entries, as read from a preset list file
// ("*.PST", root ZELV_PRESET_LIST) or made by a save. Factory groups are the loose entries of a
// list inside a library archive; their order is the number of the factory list they came from.
class PresetGroup
{
public:
    PresetGroup (juce::String name, bool isFactory, int order);

    using GroupList = juce::OwnedArray<PresetGroup>;

    juce::String name;
    bool isFactory = false;
    juce::int32 order = 0;
    juce::OwnedArray<juce::XmlElement> entries;

    // The group owns the element from now on.
    void addEntry (juce::XmlElement* entry);
    // Below 0: nothing (the element is deleted); inside: replaces and deletes the old entry (unless
    // it is the same element); at or past the end: appends.
    void replaceEntry (int index, juce::XmlElement* entry);
    // Takes the entry out; deletes it when asked, otherwise hands it to the caller.
    std::unique_ptr<juce::XmlElement> removeEntry (int index, bool deleteEntry);

    // The groups of a list text: the LIST_GROUPs in document order, then the group of the loose
    // entries (named after the root, "USER" without a name) when it holds any. Null when the text
    // is not a well-formed preset list or its root has no child. Entries of a factory list are marked FACTORY
    // and READONLY.
    static std::unique_ptr<GroupList> readFromStream (juce::InputStream& stream, bool factory);
    static std::unique_ptr<GroupList> readFromText (const juce::String& text, bool factory);

    // The first group of the file, or null.
    static std::unique_ptr<PresetGroup> readFile (const juce::File& file);

    // Writes a one-preset list file holding the entry at index (below 0: every entry, root without
    // NAME). The file is replaced atomically; false when nothing was written.
    static bool exportEntry (const PresetGroup& group, const juce::File& file, int index);

    // Moves the source's entries to the end of this group, then removes duplicate names: a
    // read-only entry followed by one of the same name, or the last later duplicate of a writable
    // one, goes to the shadowed group.
    void mergeInto (PresetGroup& source, PresetGroup& shadowed);

    // The entry's NAME, "DEFAULT" when it has none.
    static juce::String entryName (const juce::XmlElement& entry);
    static bool isReadOnly (const juce::XmlElement& entry);
    static bool isFactoryEntry (const juce::XmlElement& entry);

    // What keeps the file from being read as a preset list (damaged, or a document of another
    // kind); empty when it holds a ZELV_PRESET_LIST document, with or without entries.
    static juce::String problemWithList (const juce::File& file);

    // The text every preset list file is written in.
    static juce::String toFileText (const juce::XmlElement& list);

    // Counts the factory lists read that had at least one child; never reset.
    static std::atomic<int> factoryListCounter;

    static constexpr const char* listTag = "ZELV_PRESET_LIST";
    static constexpr const char* groupTag = "LIST_GROUP";
    static constexpr const char* presetTag = "PRESET";

private:
    JUCE_DECLARE_NON_COPYABLE (PresetGroup)
};
