/*
 * Keeps the process-wide settings as parameters and mirrors them in one XML file. Construction
 * creates the parameters, applies the file to them and then asks for the newest version, in that
 * order, since each step uses the result of the one before. Afterwards a change arrives as a
 * change message or an owner call and ends in saveToFile, while a timer brings changes of the file
 * back through loadFromFile and applyDocument. Both directions share prefsStamp and prefsText,
 * which tell this process's own writes from foreign ones and stop saves that would change nothing.
 * While needInit is true, saveToFile writes nothing.
 */
#include "params/ZelvCommonParameterManager.h"

#include "midi/MidiParameterDescriptions.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "platform/ZelvOwnFiles.h"
#include "platform/ZelvXmlReader.h"
#include "params/ZelvBoolParameter.h"
#include "platform/ZelvClock.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvMidiConfigurationWriter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "platform/ZelvSharedInstance.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvVersionSource.h"

namespace
{
using Shared = ZelvSharedInstance<ZelvCommonParameterManager>;

// The settings manager's own version: major, minor, patch and build, two digits each.
constexpr int versionMajor = 4, versionMinor = 1, versionPatch = 5, versionBuild = 99;

constexpr bool standardPopup = true;
// Written by createDocument and required by isPreferencesDocument: with another tag, files saved
// until now would count as foreign and be set aside.
constexpr const char* preferencesTag = "ZELV_CONFIG";
constexpr const char* preferencesWhat = "preferences file";
constexpr bool chooserPanel = false;

// Fixed length and digits only make plain string comparison order the codes as numbers. The length
// test also rules out an empty answer, which containsOnly would accept.
bool isVersionCode (const juce::String& text)
{
    return text.length() == 8 && text.containsOnly ("0123456789");
}
}

ZelvCommonParameterManager* ZelvCommonParameterManager::getInstance (const juce::File& folder,
                                                                     Translation* translationService,
                                                                     NotationManager* notationService)
{
    // The lambda captures the arguments by reference, so it must run before this call returns.
    // Being written in a member function, it may use the private constructor.
    return Shared::acquire ([&] { return new ZelvCommonParameterManager (folder, translationService, notationService); });
}

void ZelvCommonParameterManager::releaseInstance()
{
    Shared::release();
}

ZelvCommonParameterManager* ZelvCommonParameterManager::instance()
{
    return Shared::get();
}

int ZelvCommonParameterManager::getReferenceCount()
{
    return Shared::references();
}

ZelvCommonParameterManager::ZelvCommonParameterManager (const juce::File& folder, Translation* translationService,
                                                        NotationManager* notationService)
    : ZelvAbstractParameterManager (translationService, notationService),
      userFolder (folder)
{
    // Comes first because loadFromFile uses the parameter pointers without testing them for null.
    createParameters();

    // Starting values for when there is no readable file; without a code here, checkForNewVersion
    // would take the running version itself for a newer one.
    latestVersion = getCurrentVersionCode();
    skipVersion = false;
    remindDate = 0;

    loadFromFile();
    // Needs the stored latestVersion and skipVersion, so it follows the load; run earlier, its
    // result would be overwritten by applyDocument.
    checkForNewVersion();
    startTimer (watchIntervalMilliseconds);
}

ZelvCommonParameterManager::~ZelvCommonParameterManager()
{
    stopTimer();

    if (auto* t = getTranslation())
        t->removeChangeListener (this);

    if (auto* n = getNotation())
        n->removeChangeListener (this);

    // The same nine parameters that createParameters passes through listen; a parameter added
    // there belongs here too.
    for (auto* p : std::initializer_list<ZelvParameter*> { metronomeBeat, metronomeMeasure, metronomeSync,
                                                           metronomeTempo, metronomeVolume, playerArticulation,
                                                           playerLastFile, playerDetune, recorderLastFolder })
        p->removeChangeListener (this);
}

// A change reaches saveToFile by one of three routes: the parameters passed through listen send
// change messages, those given an owner call parameterChanged, and language and notation are
// handed to their services, whose change messages this manager listens to. The parameters whose
// pointers are not kept, such as the device lists and the MIDI mapping fields, have no route set
// up here and no place in the file.
void ZelvCommonParameterManager::createParameters()
{
    using namespace ZelvIds;

    const auto listen = [this] (auto* parameter)
    {
        parameter->addChangeListener (this);
        return parameter;
    };

    createStringEnum (AUDIO_DRIVER_LIST, "_audio", "_audio_driver_list", standardPopup);
    createStringEnum (AUDIO_DEVICE_LIST, "_audio", "_audio_device_list", standardPopup);
    createStringEnum (SAMPLE_RATE_LIST, "_audio", "_sample_rate_list", standardPopup);
    createStringEnum (BUFFER_SIZE_LIST, "_audio", "_buffer_size_list", chooserPanel);
    createStringEnum (MIDI_OUTPUT_LIST, "_audio", "_midi_output_list", chooserPanel);
    createStringEnum (AUDIO_CHANNEL_LIST, "_audio", "_audio_channel_list", standardPopup);
    metronomeTempo = listen (createDouble (METRONOME_TEMPO, "_metronome", "_metronome_tempo", 1, 360, 1, 60, 0, 10, "bpm"));
    createBool (METRONOME_ON, "_metronome", "_metronome_on", false);
    // In decibel mode the step 0.01 sets the display floor, 20 × log10 (0.01) = -40 dB; the value
    // grid itself then becomes 0.000001.
    metronomeVolume = listen (createDouble (METRONOME_VOLUME, "_metronome", "_metronome_volume", 0, 8, 0.01, 1, 2, 10,
                                            "dB", true));
    metronomeSync = listen (createStringEnum (METRONOME_SYNC, "_metronome", "_metronome_sync", standardPopup));
    metronomeBeat = listen (createDouble (METRONOME_BEAT, "_metronome", "_metronome_beat", 0, 16, 1, 16, 0, 1, ""));
    metronomeMeasure = listen (createStringEnum (METRONOME_MEASURE, "_metronome", "_metronome_measure", standardPopup));
    playerArticulation = listen (createDouble (PLAYER_ARTICULATION, "_player", "_player_articulation", 32, 128, 0.1, 90,
                                               1, 10, ""));
    playerLastFile = listen (createString (PLAYER_LAST_FILE, "_player", "_player_last_file", {}));
    playerDetune = listen (createDouble (PLAYER_DETUNE, "_player", "_player_detune", -36, 36, 1, 0, 0, 2, "_1/2_tone"));
    createDouble (PLAYER_TEMPO, "_player", "_player_tempo", 1, 360, 1, 60, 0, 10, "bpm");
    recorderLastFolder = listen (createString (AUDIO_RECORDER_LAST_FOLDER, "_recorder", "_recorder_last_folder", {}));
    language = createStringEnum (LANGUAGE, "_pref", "_language", standardPopup);
    notationChoice = createStringEnum (NOTATION, "_pref", "_notation", standardPopup);
    backgroundAllowed = createBool (BACKGROUND_ALLOWED, "_audio", "_background_allowed", true);
    audioOutputType = createStringEnum (AUDIO_OUTPUT_TYPE, "_audio", "_audio_output_type", standardPopup);
    needInit = createBool (NEED_INIT, "_general", "_need_init", true);
    touchScreen = createBool (TOUCH_SCREEN, "_general", "_touch_screen", false);
    lastPresetFile = createString (PRESET_LAST_IMPORT_EXPORT, "_preset", "_preset_last_import_export", {});

    // The values start at 2, there is no item 1, and the file stores them as they are;
    // applyDocument lifts anything lower to 2.
    metronomeSync->addItem (2, "X 1");
    metronomeSync->addItem (3, "X 2");
    metronomeSync->addItem (4, "X 1/2");
    metronomeSync->setSelectedValue (2, true);
    metronomeSync->notifyItemsChanged();

    const char* const measures[] = { "click", "2:4", "3:4", "4:4", "6:8" };
    for (int i = 0; i < 5; ++i)
        metronomeMeasure->addItem (i + 1, measures[i]);
    // Value 4 is "4:4": the loop numbers the items from 1, so index 3 has value 4.
    metronomeMeasure->setSelectedValue (4, true);
    metronomeMeasure->notifyItemsChanged();

    audioOutputType->addItem (1, "_stereo");
    audioOutputType->addItem (2, "_chanter_left_drone_right");
    audioOutputType->addItem (3, "_mono");
    audioOutputType->setSelectedValue (1, true);
    audioOutputType->notifyItemsChanged();

    if (auto* t = getTranslation())
    {
        t->attachLanguageParameter (language);
        t->addChangeListener (this);
    }

    if (auto* n = getNotation())
    {
        n->attachNotationParameter (notationChoice);
        n->addChangeListener (this);
    }

    // The owner call passes the parameter along, which handleChange needs to recognise needInit; a
    // change message would not tell it. Set after the default item is chosen above, so that choice
    // does not reach this manager.
    for (auto* p : std::initializer_list<ZelvParameter*> { backgroundAllowed, audioOutputType, needInit, touchScreen,
                                                           lastPresetFile })
        p->setOwner (this);

    // The suffixes "_1" to "_10" keep the ten sets of descriptions apart in one registry.
    for (int n = 1; n <= 10; ++n)
        addMidiParameterDescriptions ("_" + juce::String (n), *this, getTranslation(), getNotation());

    createStringEnum (MIDI_CONTROL_SWITCH_TYPE, "_midi", "_midi_control_switch_type", standardPopup);
    createBool (MIDI_CONTROL_INVERSED, "_midi", "_midi_control_inversed", false);
    createStringEnum (MIDI_CONTROL_PARAMETER, "_midi", "_midi_control_parameter", chooserPanel);
    createNote (MIDI_CONTROL_VALUE, "_midi", "_midi_control_value", 1);
    createStringEnum (MIDI_CONTROL_CC_NOTE, "_midi", "_midi_control_cc_note", standardPopup);
    createBool (MIDI_CONTROL_LEARN, "_midi", "_midi_control_learn", false);
    createStringEnum (MIDI_CONTROL_CHANNEL, "_midi", "_midi_control_channel", chooserPanel);
}

void ZelvCommonParameterManager::parameterChanged (ZelvParameter* parameter)
{
    // On the message thread (ZelvParameterOwner): a change made elsewhere is written from there.
    handleChange (parameter);
}

void ZelvCommonParameterManager::handleChange (ZelvParameter* parameter)
{
    // When needInit has just turned false, this is the first save that gets past the test in
    // saveToFile, so it creates the preferences file.
    saveToFile();

    // The end of the first run writes the MIDI files too, each once: the configuration writes a
    // missing program-change list itself, so the list goes first.
    if (parameter == needInit && ! needInit->getBoolValue() && midiWriter != nullptr)
    {
        midiWriter->writeProgramChangeList();
        midiWriter->writeConfig();
    }
}

void ZelvCommonParameterManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The source does not matter: the whole document is built each time, and saveToFile drops it
    // when its text is unchanged.
    saveToFile();
}

juce::File ZelvCommonParameterManager::getPreferencesFile() const
{
    // Without a user folder the result is an empty File, which loadFromFile treats as absent and
    // saveToFile refuses, so the settings live in memory only.
    return userFolder == juce::File() ? juce::File() : userFolder.getChildFile (preferencesFileName);
}

void ZelvCommonParameterManager::timerCallback()
{
    // Saves made here refresh prefsStamp and so cause no reading back. A file that has been
    // deleted is passed over, and the settings in use stay.
    const auto file = getPreferencesFile();

    if (file.existsAsFile() && ZelvFileStamp::of (file) != prefsStamp)
        loadFromFile();
}

void ZelvCommonParameterManager::loadFromFile()
{
    const auto file = getPreferencesFile();

    // Only tells the user; existsAsFile is false for a folder, so the next test treats it as an
    // absent file.
    if (file.isDirectory())
        ZelvOwnFiles::tellFolderInTheWay (file, preferencesWhat);

    if (! file.existsAsFile())
    {
        // A missing file is what marks a first run. Saving stays off until needInit turns false.
        needInit->setBoolValue (true, true, false);
        return;
    }

    // Any existing file ends the first run, even one that turns out to be unreadable, so later
    // saves can replace it.
    needInit->setBoolValue (false, true, false);
    // Taken before the content: if another process writes in between, the stamp is already out of
    // date and the next timer call reads again. The other way round, that change would go
    // unnoticed.
    prefsStamp = ZelvFileStamp::of (file);
    const auto text = file.loadFileAsString();
    auto read = ZelvXmlReader::parse (text);

    if (read.document != nullptr && ! isPreferencesDocument (*read.document))
        read = { nullptr, "it is not a preferences file" };

    if (read.document == nullptr)
    {
        keepUnreadableFileAside (file, read.problem);
        return;
    }

    // If createDocument would word the same settings differently, for instance with another
    // currentVersion, the texts differ and the next save rewrites the file.
    prefsText = text;
    applyDocument (*read.document);
}

bool ZelvCommonParameterManager::isPreferencesDocument (const juce::XmlElement& document)
{
    return document.getTagName() == preferencesTag;
}

void ZelvCommonParameterManager::keepUnreadableFileAside (const juce::File& file, const juce::String& problem)
{
    ZelvOwnFiles::setAside (file, preferencesWhat, problem, "the settings start from their defaults.");
    // Noted after the attempt, so a file that could not be moved is not reported again at every
    // timer call. With prefsText empty, the next save cannot be mistaken for an unchanged one.
    prefsStamp = ZelvFileStamp::of (file);
    prefsText = {};
}

namespace
{
// An enum stored as its value minus one; an absent value, or one that names no item, takes the
// default item.
void readChoice (ZelvStringEnumParameter& parameter, const juce::XmlElement& element, const char* name,
                 int defaultValue, bool silent)
{
    // The default is lowered by one so that adding one restores it: with default 1, an absent
    // attribute gives 0 + 1 = 1, a stored 2 gives item 3, and a stored 7 gives 8, which falls back
    // to 1 if there is no such item.
    const auto value = element.getIntAttribute (name, defaultValue - 1) + 1;
    parameter.setSelectedValue (parameter.getValues().contains (value) ? value : defaultValue, silent);
}
}

void ZelvCommonParameterManager::applyDocument (const juce::XmlElement& root)
{
    latestVersion = root.getStringAttribute ("latestVersion", getCurrentVersionCode());
    skipVersion = root.getIntAttribute ("skipVersion", 0) != 0;
    remindDate = root.getIntAttribute ("remindDate", 0);

    readChoice (*notationChoice, root, "notation", 1, false);
    // Silent, because this manager owns the parameter: telling the owner leads to saveToFile,
    // which could then store settings only partly applied.
    readChoice (*audioOutputType, root, "audioChannelSplit", 1, true);
    lastPresetFile->setValue (root.getStringAttribute ("lastPresetFile"), true);

    const juce::XmlElement* languageChild = nullptr;
    const juce::XmlElement* metronome = nullptr;
    const juce::XmlElement* reader = nullptr;

    // The children may come in any order; of several with the same tag the first counts.
    for (auto* child : root.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag == "LANGUAGE" && languageChild == nullptr)
            languageChild = child;
        else if (tag == "METRONOME" && metronome == nullptr)
            metronome = child;
        else if (tag == "MUSICREADER" && reader == nullptr)
            reader = child;
    }

    // English when the file names no language there is.
    const auto english = getTranslation() != nullptr ? getTranslation()->indexOfLanguage ("english") : 1;

    // A LANGUAGE child gives the language by name and goes before the root's number, which is the
    // form createDocument writes. Turning a name into a value needs the translation service.
    if (languageChild != nullptr && getTranslation() != nullptr)
        language->setSelectedValue (getTranslation()->indexOfLanguage (languageChild->getStringAttribute ("language")),
                                    false);
    else
        readChoice (*language, root, "language", english, false);

    // Without this element the metronome parameters keep the values they have.
    if (metronome != nullptr)
    {
        metronomeVolume->setSnappedValue (ZelvXmlReader::getFiniteDouble (*metronome, "volume", 1.0), false, false);
        // Snapping puts the number on the grid and then limits it to the range: 72.4 becomes 72,
        // and 500 becomes 360.
        metronomeTempo->setSnappedValue (ZelvXmlReader::getFiniteDouble (*metronome, "tempo", 60.0), false, false);
        const auto sync = juce::jmax (2, metronome->getIntAttribute ("sync", 2));
        metronomeSync->setSelectedValue (metronomeSync->getValues().contains (sync) ? sync : 2, false);
        const auto measure = metronome->getIntAttribute ("mesure", 1);
        metronomeMeasure->setSelectedValue (metronomeMeasure->getValues().contains (measure) ? measure : 1, false);
    }

    if (reader != nullptr)
    {
        playerArticulation->setSnappedValue (reader->getIntAttribute ("articulation", 64), false, false);
        playerDetune->setSnappedValue (reader->getIntAttribute ("transposition", 0), false, false);
        playerLastFile->setValue (reader->getStringAttribute ("LastFile"), true);
    }

    recorderLastFolder->setValue (root.getStringAttribute ("audioLastFolder"), true);
    touchScreen->setBoolValue (root.getIntAttribute ("touchScreen", 0) != 0, true, false);
}

// Names and offsets must match applyDocument: choices read by readChoice are stored minus one,
// while "sync" and "mesure" are stored as they are. "currentVersion" and "source" are written but
// not read back there. The output must depend on the settings alone, since saveToFile compares it
// as text.
std::unique_ptr<juce::XmlElement> ZelvCommonParameterManager::createDocument() const
{
    auto root = std::make_unique<juce::XmlElement> (preferencesTag);
    root->setAttribute ("currentVersion", getCurrentVersionCode());
    root->setAttribute ("latestVersion", latestVersion);
    root->setAttribute ("skipVersion", skipVersion ? 1 : 0);
    root->setAttribute ("remindDate", remindDate);
    root->setAttribute ("language", language->getSelectedValue() - 1);
    root->setAttribute ("source", "pc_mac");
    root->setAttribute ("notation", notationChoice->getSelectedValue() - 1);
    root->setAttribute ("audioChannelSplit", audioOutputType->getSelectedValue() - 1);
    root->setAttribute ("touchScreen", touchScreen->getBoolValue() ? 1 : 0);
    root->setAttribute ("lastPresetFile", lastPresetFile->getText());

    auto* metronome = root->createNewChildElement ("METRONOME");
    metronome->setAttribute ("volume", metronomeVolume->getDoubleValue());
    metronome->setAttribute ("tempo", metronomeTempo->getDoubleValue());
    metronome->setAttribute ("sync", metronomeSync->getSelectedValue());
    metronome->setAttribute ("mesure", metronomeMeasure->getSelectedValue());

    auto* reader = root->createNewChildElement ("MUSICREADER");
    reader->setAttribute ("articulation", playerArticulation->getDoubleValue());
    reader->setAttribute ("transposition", playerDetune->getDoubleValue());
    reader->setAttribute ("LastFile", playerLastFile->getText());

    root->setAttribute ("audioLastFolder", recorderLastFolder->getText());
    return root;
}

void ZelvCommonParameterManager::saveToFile()
{
    if (needInit->getBoolValue())
        return;

    const auto file = getPreferencesFile();

    if (file == juce::File())
        return;

    const auto text = createDocument()->toString();

    const auto stamp = ZelvFileStamp::of (file);

    // Nothing changed since the file was read or written here (a metronome beat, a repeated message).
    if (text == prefsText && stamp == prefsStamp)
        return;

    // What another program left there since and this one cannot read is kept, never written over.
    if (stamp.exists && stamp != prefsStamp)
    {
        // The file has changed since it was last read or written here. If it is readable, the
        // settings in use replace it; otherwise it must first be moved away, and if that fails
        // nothing is written.
        auto read = ZelvXmlReader::parseFile (file);

        if (read.document != nullptr && ! isPreferencesDocument (*read.document))
            read = { nullptr, "it is not a preferences file" };

        if (read.document == nullptr
            && ! ZelvOwnFiles::setAside (file, preferencesWhat, read.problem, "your settings in use are saved in its place."))
            return;
    }

    // prefsText changes only on success, so after a failed write the text still differs and the
    // next call tries again.
    if (ZelvOwnFiles::write (file, text, preferencesWhat))
        prefsText = text;

    // Refreshed after the write, otherwise timerCallback would take this save for a foreign change
    // and load it.
    prefsStamp = ZelvFileStamp::of (file);
}

juce::String ZelvCommonParameterManager::getCurrentVersionCode()
{
    // Zero padding keeps string order equal to number order: 4.10 gives "0410…", after "0409…" for
    // 4.9. Each part must stay below 100, or the code grows past the eight digits isVersionCode
    // accepts.
    return juce::String::formatted ("%02d%02d%02d%02d", versionMajor, versionMinor, versionPatch, versionBuild);
}

juce::String ZelvCommonParameterManager::getCurrentVersionText()
{
    auto text = juce::String (versionMajor) + "." + juce::String (versionMinor) + "." + juce::String (versionPatch);

    // A build below 99 is shown, so 98 would give "4.1.5b98", while 99 gives "4.1.5".
    if (versionBuild < 99)
        text << "b" << versionBuild;

    return text;
}

int ZelvCommonParameterManager::dayNumber (juce::Time time)
{
    // A year has at most 366 days, so 370 keeps the numbers rising: the last day of leap year y is
    // 370y + 365, and the next day is 370y + 370. They serve for comparison only; a difference
    // across a new year is not a count of days.
    return time.getYear() * 370 + time.getDayOfYear();
}

void ZelvCommonParameterManager::checkForNewVersion()
{
    const auto answer = ZelvVersionSource::get().readVersionText();

    // Only a version code counts (an error page of eight characters does not).
    if (isVersionCode (answer) && answer.compare (latestVersion) > 0)
    {
        // A code above the highest one known ends an earlier skip, which applied to the older
        // version. The change stays in memory until the next save.
        skipVersion = false;
        latestVersion = answer;
    }
}

bool ZelvCommonParameterManager::shouldShowNewVersion() const
{
    // A reminder put off today stays quiet for the rest of the day and may return tomorrow; the
    // starting value 0 lies before any current day.
    if (skipVersion || remindDate >= dayNumber (ZelvClock::now()))
        return false;

    // Once the program has caught up with or passed latestVersion, there is nothing to show, even
    // if the file still holds the older code.
    return getCurrentVersionCode().compare (latestVersion) < 0;
}

void ZelvCommonParameterManager::remindLater()
{
    remindDate = dayNumber (ZelvClock::now());
    saveToFile();
}

void ZelvCommonParameterManager::skipThisVersion()
{
    // Holds until checkForNewVersion finds a code higher than latestVersion.
    skipVersion = true;
    saveToFile();
}
