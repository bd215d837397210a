#pragma once

#include "params/ZelvParameterOwner.h"

#include <juce_events/juce_events.h>

#include <unordered_map>

class ZelvStringEnumParameter;

// The dictionaries of every language ("*.ZVD" files in the factory library's "Dictionnaries"
// folder) and the current language. Every text on screen is a key translated here; a key that
// the current language lacks stands for itself. Listeners hear of a language change through a
// change message.
//
// One instance per process, shared with a reference count: getInstance / releaseInstance.
class Translation : public ZelvParameterOwner,
                    public juce::ChangeBroadcaster
{
public:
    static Translation* getInstance (const juce::File& libraryFolder);
    static void releaseInstance();

    // The key's text in the current language, or the key itself. Safe on any thread.
    juce::String translate (const juce::String& key) const;

    // Becomes the owner of the global language choice, lists the loaded languages (value i + 1
    // for the language loaded i-th) and selects the first.
    void attachLanguageParameter (ZelvStringEnumParameter* parameter);
    void parameterChanged (ZelvParameter* parameter) override;

    // 1-based position of the language with that name; 1 when there is none.
    int indexOfLanguage (const juce::String& name) const;

    const juce::StringArray& getLanguages() const { return languages; }
    juce::String getCurrentLanguage() const;
    int getCurrentIndex() const { return currentIndex.load (std::memory_order_relaxed); }

    // The current language's user manual: the library folder, "/" and the manual's relative path
    // (empty when the language gives none, or gives one that leads out of the library folder).
    juce::String getUserManualPath() const;
    // The current language's tutorials page; empty when there is none.
    juce::String getTutorialLink() const;
    const juce::StringArray& getTutorialLinks() const { return tutorialLinks; }

private:
    template <typename> friend class ZelvSharedInstance;

    explicit Translation (const juce::File& libraryFolder);
    ~Translation() override;

    void loadDictionary (const juce::File& file);
    void setCurrentLanguage (const juce::String& language);

    juce::StringArray languages;
    juce::StringArray keys;   // language + " - " + label, in load order
    juce::StringArray texts;  // parallel to keys
    juce::StringArray manuals;
    juce::StringArray tutorialLinks;
    std::unordered_map<juce::String, int> firstIndexOfKey;  // the first loaded entry wins
    juce::File libraryFolder;
    juce::String currentLanguage;
    mutable juce::SpinLock languageLock;  // guards currentLanguage
    std::atomic<int> currentIndex { -1 };
    ZelvStringEnumParameter* languageParameter = nullptr;

    // Widgets that show texts hold weak references (message thread): one that outlives the last
    // instance never reaches the deleted translation.
    JUCE_DECLARE_WEAK_REFERENCEABLE (Translation)
    JUCE_DECLARE_NON_COPYABLE (Translation)
};
