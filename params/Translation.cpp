/*
 * Loads the dictionary files of a library folder once, in the constructor, and answers text
 * look-ups for the current language. Texts go into two parallel arrays, and a map from a combined
 * language and label key gives the position in them. A choice made on the attached language
 * parameter arrives in parameterChanged, which stores the new index and name and then tells the
 * listeners. The loaded lists stay unchanged after construction, so only the current language name
 * needs the lock.
 */
#include "params/Translation.h"

#include "params/ZelvStringEnumParameter.h"

#include "platform/ZelvSharedInstance.h"

#include <algorithm>

namespace
{
// Joins language and label both when loading and when looking up, so an entry "Gain" of the
// language "French" is stored and found as "French - Gain".
const juce::String keySeparator (" - ");
}

// The folder is used only when a new instance is built.
Translation* Translation::getInstance (const juce::File& libraryFolder)
{
    return ZelvSharedInstance<Translation>::acquire ([&] { return new Translation (libraryFolder); });
}

void Translation::releaseInstance()
{
    ZelvSharedInstance<Translation>::release();
}

Translation::Translation (const juce::File& folder)
    : libraryFolder (folder)
{
    auto candidates = folder.getChildFile ("Dictionnaries").findChildFiles (juce::File::findFiles, false, "*");

    // hasFileExtension ignores case, so "A.ZVD" and "a.zvd" are both kept.
    candidates.removeIf ([] (const juce::File& f) { return ! f.hasFileExtension ("zvd"); });

    // Load order decides the first language and the number of each language in the parameter, so
    // it must not depend on the order the file system reports. Natural comparison puts "2" before
    // "10".
    std::stable_sort (candidates.begin(), candidates.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareNatural (b.getFullPathName()) < 0; });

    for (const auto& file : candidates)
        loadDictionary (file);
}

Translation::~Translation() = default;

void Translation::loadDictionary (const juce::File& file)
{
    const auto root = juce::parseXML (file);

    if (root == nullptr)
        return;

    const auto language = root->getStringAttribute ("language");

    // Leaving before the first add keeps languages, manuals and tutorialLinks the same length; one
    // index serves all three, and a missing attribute still adds an empty string.
    if (language.isEmpty())
        return;

    languages.add (language);
    manuals.add (root->getStringAttribute ("user_manual"));
    tutorialLinks.add (root->getStringAttribute ("tutorials_web"));

    // The first language loaded is current at once, so translate works before a parameter is
    // attached; currentIndex stays -1 until a selection arrives.
    if (getCurrentLanguage().isEmpty())
        setCurrentLanguage (language);

    for (auto* entry : root->getChildIterator())
    {
        const auto label = entry->getStringAttribute ("label");
        const auto text = entry->getStringAttribute ("translation");

        if (label.isEmpty() || text.isEmpty())
            continue;

        const auto key = language + keySeparator + label;
        // The size is taken before the add, so it is the position the entry is about to get.
        // emplace leaves an existing key alone, so a repeated label keeps its first text.
        firstIndexOfKey.emplace (key, keys.size());
        keys.add (key);
        texts.add (text);
    }
}

juce::String Translation::translate (const juce::String& key) const
{
    const auto found = firstIndexOfKey.find (getCurrentLanguage() + keySeparator + key);
    return found != firstIndexOfKey.end() ? texts[found->second] : key;
}

juce::String Translation::getCurrentLanguage() const
{
    const juce::SpinLock::ScopedLockType lock (languageLock);
    return currentLanguage;
}

void Translation::setCurrentLanguage (const juce::String& language)
{
    const juce::SpinLock::ScopedLockType lock (languageLock);
    currentLanguage = language;
}

void Translation::attachLanguageParameter (ZelvStringEnumParameter* parameter)
{
    languageParameter = parameter;
    parameter->setOwner (this);

    // Values start at 1, and parameterChanged subtracts that 1 again. The pointer is stored before
    // the selection because parameterChanged ignores any other parameter.
    for (int i = 0; i < languages.size(); ++i)
        parameter->addItem (i + 1, languages[i]);

    parameter->setSelectedValue (1, false);
}

void Translation::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == nullptr || parameter != languageParameter)
        return;

    const int index = languageParameter->getSelectedValue() - 1;

    if (! juce::isPositiveAndBelow (index, languages.size()))
        return;

    // The first language is already current after loading, so choosing it would look like no
    // change; the -1 test lets that first selection through.
    if (languages[index] != getCurrentLanguage() || currentIndex.load() == -1)
    {
        currentIndex.store (index);
        setCurrentLanguage (languages[index]);
        sendChangeMessage();
    }
}

int Translation::indexOfLanguage (const juce::String& name) const
{
    const int index = languages.indexOf (name);
    return index >= 0 ? index + 1 : 1;
}

juce::String Translation::getUserManualPath() const
{
    // Before any selection the index is -1, for which StringArray returns an empty string, so the
    // result is the bare folder.
    const auto manual = manuals[getCurrentIndex()];
    const auto folderPath = libraryFolder.getFullPathName();

    if (manual.isEmpty())
        return folderPath + "/";

    // getChildFile resolves ".." and absolute paths, so the result can lie outside the folder and
    // is tested before use.
    const auto file = libraryFolder.getChildFile (manual);

    if (! file.isAChildOf (libraryFolder))
        return folderPath + "/";

    return file.getFullPathName();
}

juce::String Translation::getTutorialLink() const
{
    return tutorialLinks[getCurrentIndex()];
}
