#pragma once

#include <juce_core/juce_core.h>

// What happens to the program's own files when they cannot be read or written, and what the
// user is told: a file that cannot be read is kept aside, never written over; a file that
// cannot be written leaves the old one as it was; each problem is told once (not on every
// save) until it goes away. `what` names the kind of file for the user ("preset list").
//
// Message thread (the notices are posted to it from any other).
struct ZelvOwnFiles
{
    // Replaces the file atomically with the text. On failure the user is told once per folder
    // that cannot be written (or once for a folder standing where the file should be).
    static bool write (const juce::File& file, const juce::String& text, const juce::String& what);

    // A file that exists but cannot be read: moved aside ("<name>.bad-<timestamp>") and the user
    // told why and what follows (`consequence`). False when it could not be moved: then it is
    // left as it is, told once, and nothing may be written over it.
    static bool setAside (const juce::File& file, const juce::String& what, const juce::String& problem,
                          const juce::String& consequence);

    // A folder stands where the file should be: told once; it is neither read nor replaced.
    static void tellFolderInTheWay (const juce::File& file, const juce::String& what);

    // A file of the instrument library that is damaged (a package, a definition, a sample),
    // named by its full path: told once for each file and problem.
    static void tellDamaged (const juce::String& path, const juce::String& problem);
};
