#pragma once

#include "platform/ZelvSeam.h"

#include <juce_core/juce_core.h>

// Opens a web link, a mail address, or a file or folder with the desktop's default program.
// Only http, https and mailto links whose characters are plain URL characters are opened, and
// only files or folders that exist; everything else is refused. Nothing goes through a shell.
// Real: xdg-open with an argument list. Test double: records each target it is asked to launch.
class ZelvLauncher : public ZelvSeam<ZelvLauncher>
{
public:
    virtual ~ZelvLauncher() = default;

    static bool openLink (const juce::String& link);
    static bool openFile (const juce::File& fileOrFolder);

    static bool isAllowedLink (const juce::String& link);
    static bool isAllowedFile (const juce::File& fileOrFolder);

    // Hands an already checked link or absolute path to the desktop.
    virtual bool launch (const juce::String& target) = 0;

    static ZelvLauncher& defaultInstance();
};
