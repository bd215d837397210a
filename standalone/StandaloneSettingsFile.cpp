/*
 * Keeps settings in memory and mirrors them to an XML file. The first getUserSettings call reads
 * the file; from then on a change reaches propertyChanged, which marks it and saves at once, after
 * a delay, or not until asked. The loading flag silences that path while values are filled in or
 * cleared. After close, the next getUserSettings reads the file again.
 */
#include "standalone/StandaloneSettingsFile.h"

#include "platform/ZelvAtomicFile.h"
#include "platform/ZelvNotices.h"

namespace
{
constexpr const char* rootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
}

StandaloneSettingsFile::StandaloneSettingsFile (juce::File settingsFile, int millisecondsBeforeSaving)
    : juce::PropertySet (false), file (std::move (settingsFile)), saveDelay (millisecondsBeforeSaving)
{
}

StandaloneSettingsFile::~StandaloneSettingsFile()
{
    // Pending changes are not written here, so saveIfNeeded or close must come first.
    stopTimer();
}

juce::PropertySet* StandaloneSettingsFile::getUserSettings()
{
    if (! loaded)
        load();

    return this;
}

bool StandaloneSettingsFile::saveIfNeeded()
{
    return ! changed || save();
}

void StandaloneSettingsFile::close()
{
    saveIfNeeded();
    stopTimer();
    // clear reports a change; unsilenced, it could save an empty set over the settings just
    // written.
    const juce::ScopedValueSetter<bool> quiet (loading, true);
    clear();
    loaded = false;
    changed = false;
}

//==============================================================================
void StandaloneSettingsFile::load()
{
    // Set before reading, so that a file that fails is not tried again on the next
    // getUserSettings.
    loaded = true;

    // No file, or an empty one (nothing was ever written into it): every key takes its default.
    if (! file.existsAsFile() || file.getSize() == 0)
        return;

    const auto document = juce::parseXML (file);

    if (document == nullptr || document->getTagName() != rootTag)
    {
        keepUnreadableFileAside();
        return;
    }

    const juce::ScopedValueSetter<bool> quiet (loading, true);

    for (auto* value : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = value->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        if (auto* nested = value->getFirstChildElement())
            setValue (name, nested);
        else
            setValue (name, value->getStringAttribute ("val"));
    }
}

void StandaloneSettingsFile::keepUnreadableFileAside()
{
    const auto aside = ZelvAtomicFile::moveAside (file);
    // An empty File means the move failed; save then refuses, so the unreadable file is not
    // overwritten.
    writable = aside != juce::File();

    ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, "Zelvane",
                         "The program's settings \"" + file.getFullPathName() + "\" could not be read"
                             + (writable ? "; they were kept as \"" + aside.getFileName() + "\""
                                         : juce::String ("; they are left as they are and nothing is saved over them"))
                             + ". The window and the audio device start from their defaults.");
}

std::unique_ptr<juce::XmlElement> StandaloneSettingsFile::createDocument()
{
    auto document = std::make_unique<juce::XmlElement> (rootTag);
    const auto& all = getAllProperties();

    for (int i = 0; i < all.size(); ++i)
    {
        auto* value = document->createNewChildElement (valueTag);
        value->setAttribute ("name", all.getAllKeys()[i]);
        const auto& text = all.getAllValues()[i];

        // XML values (the device set-up) are kept as elements, as JUCE's properties files do.
        if (auto nested = text.trimStart().startsWithChar ('<') ? juce::parseXML (text) : nullptr)
            value->addChildElement (nested.release());
        else
            value->setAttribute ("val", text);
    }

    return document;
}

bool StandaloneSettingsFile::save()
{
    // juce::Timer repeats until stopped, so this makes each delay run out once; a direct save also
    // cancels a pending one.
    stopTimer();

    if (! writable)
        return false;

    // On failure changed stays true, so a later saveIfNeeded tries again.
    if (! ZelvAtomicFile::writeText (file, createDocument()->toString()))
        return false;

    changed = false;
    return true;
}

void StandaloneSettingsFile::propertyChanged()
{
    if (loading)
        return;

    changed = true;

    // Restarting the timer gathers quick changes into one write: with a delay of 2000, changes at
    // 0 and 1500 ms are saved at about 3500. A negative delay leaves saving to saveIfNeeded and
    // close.
    if (saveDelay == 0)
        save();
    else if (saveDelay > 0)
        startTimer (saveDelay);
}

void StandaloneSettingsFile::timerCallback()
{
    save();
}
