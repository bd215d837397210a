#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The folders the program reads and writes:
//  - the factory library: "Library" beside the deliverable (the standalone program's folder,
//    or the VST3 bundle's Contents/Resources);
//  - the user folder: ~/.config/Zelvane;
//  - the temporary folder: the system's;
//  - the user's music folder, where the tune and recording browsers start (none when the desktop
//    names none that exists).
// The first three can be moved with an environment variable (ZELVANE_FACTORY_LIBRARY,
// ZELVANE_USER_DIR, ZELVANE_TEMP_DIR), and tests replace all four with a ScopedOverride.
class ZelvFolders
{
public:
    static juce::File factoryLibrary();
    static juce::File userData();
    static juce::File temp();
    static juce::File music();

    // The folder where the running deliverable's own files lie.
    static juce::File deliverableFolder();

    struct Set
    {
        juce::File factoryLibrary, userData, temp;
        juce::File music = {};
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
