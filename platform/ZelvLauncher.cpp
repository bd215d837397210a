#include "platform/ZelvLauncher.h"

namespace
{
class XdgOpenLauncher final : public ZelvLauncher
{
public:
    bool launch (const juce::String& target) override
    {
        // The argument list goes straight to exec: no shell parses the target.
        juce::ChildProcess process;
        return process.start (juce::StringArray { "xdg-open", target }, 0);
    }
};

bool isUrlCharacter (juce::juce_wchar c)
{
    // RFC 3986 unreserved and reserved characters, and '%' for escapes.
    if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
        return true;

    return juce::String ("-._~:/?#[]@!&()*+,=%").containsChar (c);
}
}

ZelvLauncher& ZelvLauncher::defaultInstance()
{
    static XdgOpenLauncher launcher;
    return launcher;
}

bool ZelvLauncher::isAllowedLink (const juce::String& link)
{
    const auto lower = link.toLowerCase();

    if (! (lower.startsWith ("http://") || lower.startsWith ("https://") || lower.startsWith ("mailto:")))
        return false;

    if (lower == "http://" || lower == "https://" || lower == "mailto:")
        return false;

    // Besides what URLs may not hold (spaces, quotes, backslashes, '|', '<', '>', '`', controls),
    // '$', ';' and '\'' are refused too: no link the program opens needs them.
    for (auto c : link)
        if (! isUrlCharacter (c))
            return false;

    return true;
}

bool ZelvLauncher::isAllowedFile (const juce::File& fileOrFolder)
{
    const auto path = fileOrFolder.getFullPathName();
    return juce::File::isAbsolutePath (path) && (fileOrFolder.existsAsFile() || fileOrFolder.isDirectory());
}

bool ZelvLauncher::openLink (const juce::String& link)
{
    return isAllowedLink (link) && get().launch (link);
}

bool ZelvLauncher::openFile (const juce::File& fileOrFolder)
{
    return isAllowedFile (fileOrFolder) && get().launch (fileOrFolder.getFullPathName());
}
