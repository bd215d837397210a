#pragma once

#include "params/ZelvAbstractParameterManager.h"
#include "platform/ZelvFileStamp.h"

#include <juce_events/juce_events.h>

#include <atomic>

class ZelvMidiConfigurationWriter;

// The settings that belong to the user and the machine rather than to a preset: device lists,
// metronome, tune player, recorder folder, language, notation, output layout, the first-run flag,
// touch-screen mode, the last preset file, ten stored MIDI chanter configurations and the fields
// of the MIDI mapping editor. They live in this global registry and in "zv_local_prefs.xml" in
// the user folder, which is written when they change and read again when another process
// changes it.
//
// One instance per process, shared with a reference count: getInstance / releaseInstance.
// Everything here runs on the message thread.
class ZelvCommonParameterManager : public ZelvAbstractParameterManager,
                                   public ZelvParameterOwner,
                                   public juce::ChangeListener,
                                   private juce::Timer
{
public:
    static constexpr const char* preferencesFileName = "zv_local_prefs.xml";
    static constexpr int watchIntervalMilliseconds = 1500;

    // The first call creates the manager, which reads the preferences and asks for the newest
    // version; later calls' arguments are not used. Translation and notation must exist.
    static ZelvCommonParameterManager* getInstance (const juce::File& userFolder, Translation* translation,
                                                    NotationManager* notation);
    static void releaseInstance();
    // The shared manager without taking a reference; null when there is none.
    static ZelvCommonParameterManager* instance();
    static int getReferenceCount();

    void parameterChanged (ZelvParameter* parameter) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Reads the file. One that is damaged or no preferences file (another root) is kept aside and
    // the user told; a folder in its place is told once. Absent or unknown choices take their
    // default items (English, the first notation), numbers that are not finite their defaults.
    void loadFromFile();
    // Writes the settings (not while the first-run set-up is pending, and not when nothing changed).
    // A file another program left there that cannot be read is kept aside first; a write that
    // fails is told once.
    void saveToFile();
    juce::File getPreferencesFile() const;

    // The running program's version: "04010599" and "4.1.5".
    static juce::String getCurrentVersionCode();
    static juce::String getCurrentVersionText();
    // (year × 370) + the 0-based day of the year, of the local date.
    static int dayNumber (juce::Time time);

    void checkForNewVersion();
    bool shouldShowNewVersion() const;
    void remindLater();
    void skipThisVersion();
    const juce::String& getLatestVersion() const { return latestVersion; }
    bool isSkippingVersion() const { return skipVersion; }
    int getRemindDate() const { return remindDate; }

    // The MIDI state installs its file writers here (null: none yet).
    void setMidiConfigurationWriter (ZelvMidiConfigurationWriter* writer) { midiWriter = writer; }

private:
    template <typename> friend class ZelvSharedInstance;

    ZelvCommonParameterManager (const juce::File& userFolder, Translation* translation, NotationManager* notation);
    ~ZelvCommonParameterManager() override;

    void createParameters();
    void handleChange (ZelvParameter* parameter);
    void applyDocument (const juce::XmlElement& root);
    std::unique_ptr<juce::XmlElement> createDocument() const;
    void keepUnreadableFileAside (const juce::File& file, const juce::String& problem);
    static bool isPreferencesDocument (const juce::XmlElement& document);

    void timerCallback() override;

    const juce::File userFolder;
    ZelvFileStamp prefsStamp;    // the file as last read or written here
    juce::String prefsText;      // its content then
    ZelvBoolParameter* needInit = nullptr;
    ZelvDoubleParameter* metronomeTempo = nullptr;
    ZelvDoubleParameter* metronomeVolume = nullptr;
    ZelvStringEnumParameter* metronomeSync = nullptr;
    ZelvDoubleParameter* metronomeBeat = nullptr;
    ZelvStringEnumParameter* metronomeMeasure = nullptr;
    ZelvDoubleParameter* playerArticulation = nullptr;
    ZelvStringParameter* playerLastFile = nullptr;
    ZelvDoubleParameter* playerDetune = nullptr;
    ZelvStringParameter* recorderLastFolder = nullptr;
    ZelvBoolParameter* backgroundAllowed = nullptr;
    ZelvStringEnumParameter* language = nullptr;
    ZelvStringEnumParameter* notationChoice = nullptr;
    ZelvStringEnumParameter* audioOutputType = nullptr;
    ZelvBoolParameter* touchScreen = nullptr;
    ZelvStringParameter* lastPresetFile = nullptr;
    juce::String latestVersion;
    bool skipVersion = false;
    juce::int32 remindDate = 0;
    ZelvMidiConfigurationWriter* midiWriter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ZelvCommonParameterManager)
};
