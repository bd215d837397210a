#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// The standalone program's settings ("Zelvane.settings" in the user folder): window position,
// device set-up and processor state, as JUCE properties XML (a "PROPERTIES" root holding one
// "VALUE" per key, XML values nested as elements). A change is saved after a delay or by
// saveIfNeeded; the file is replaced atomically. A file that cannot be read is kept aside and
// the user is told once; the settings then start empty.
//
// Message thread only.
class StandaloneSettingsFile : public juce::PropertySet,
                               private juce::Timer
{
public:
    static constexpr const char* fileName = "Zelvane.settings";

    StandaloneSettingsFile (juce::File file, int millisecondsBeforeSaving);
    ~StandaloneSettingsFile() override;

    // The settings, read from the file the first time.
    juce::PropertySet* getUserSettings();

    // Writes the file when something changed since it was read or written; false when that failed.
    bool saveIfNeeded();
    // Saves what is pending and forgets the settings.
    void close();

    const juce::File& getFile() const noexcept { return file; }
    bool needsToBeSaved() const noexcept { return changed; }

private:
    void load();
    bool save();
    std::unique_ptr<juce::XmlElement> createDocument();
    void keepUnreadableFileAside();

    void propertyChanged() override;
    void timerCallback() override;

    const juce::File file;
    const int saveDelay;
    bool loaded = false;
    bool changed = false;
    bool loading = false;
    bool writable = true;  // false when an unreadable file could not be moved out of the way

    JUCE_DECLARE_NON_COPYABLE (StandaloneSettingsFile)
};
