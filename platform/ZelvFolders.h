#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The three folders the program reads and writes:
//  - the factory library: "Library" beside the deliverable (the standalone program's folder,
//    or the VST3 bundle's Contents/Resources);
//  - the user folder: ~/.config/Zelvane;
//  - the temporary folder: the system's.
// Each can be moved with an environment variable (ZELVANE_FACTORY_LIBRARY, ZELVANE_USER_DIR,
// ZELVANE_TEMP_DIR), and tests replace all three with a ScopedOverride.
class ZelvFolders
{
public:
    static juce::File factoryLibrary();
    static juce::File userData();
    static juce::File temp();

    // The folder where the running deliverable's own files lie.
    static juce::File deliverableFolder();

    struct Set
    {
        juce::File factoryLibrary, userData, temp;
    };

    class ScopedOverride
    {
    public:
        explicit ScopedOverride (Set folders);
        ~ScopedOverride();

        ScopedOverride (const ScopedOverride&) = delete;
        ScopedOverride& operator= (const ScopedOverride&) = delete;

    private:
        std::optional<Set> previous;
    };
};
