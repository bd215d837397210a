/*
 * Finds the manual and passes it, the tutorials and other help links to ZelvLauncher, returning
 * false when there is nothing to open.
 */
#include "ui/panels/ZelvHelpLinks.h"

#include "params/Translation.h"
#include "platform/ZelvLauncher.h"

juce::File ZelvHelpLinks::userManualFile (const Translation& translation, const juce::File& library)
{
    const auto path = translation.getUserManualPath();

    // Tested first because juce::File expects an absolute path; an empty path ends here too.
    if (! juce::File::isAbsolutePath (path))
        return {};

    const juce::File manual (path);

    // Only an existing file below the library folder is accepted, at any depth.
    if (! manual.existsAsFile() || ! manual.isAChildOf (library))
        return {};

    return manual;
}

bool ZelvHelpLinks::openUserManual (const Translation& translation, const juce::File& library)
{
    const auto manual = userManualFile (translation, library);
    return manual != juce::File() && ZelvLauncher::openFile (manual);
}

bool ZelvHelpLinks::openTutorials (const Translation& translation)
{
    return openLink (translation.getTutorialLink());
}

bool ZelvHelpLinks::openTranslatedLink (const Translation& translation, const juce::String& key)
{
    const auto link = translation.translate (key);
    // A translation equal to its key counts as missing, so the key itself is never opened.
    return link != key && openLink (link);
}

bool ZelvHelpLinks::openLink (const juce::String& link)
{
    return link.trim().isNotEmpty() && ZelvLauncher::openLink (link.trim());
}
