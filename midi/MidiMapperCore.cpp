/*
 * Keeps one set of MIDI settings per process and shares it between the registered mappers: stored
 * chanter configurations, controller mappings and the program-change list. The first getInstance
 * builds and fills the core, later calls only join it, and removing the last mapper deletes it. An
 * edit reaches parameterChanged, changes the selected assignment, goes to disk through writeConfig
 * and from there back into the mappers. Changes made to the files from outside come in through a
 * timer that compares file stamps; it starts with the first addSource. The stamp of the last read
 * or write is therefore shared state that each path has to keep up to date.
 */
#include "midi/MidiMapperCore.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvLibrary.h"
#include "params/Translation.h"
#include "params/ZelvAbstractParameterManager.h"
#include "platform/ZelvOwnFiles.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "platform/ZelvNotices.h"
#include "platform/ZelvXmlReader.h"

namespace
{
// Assigned only once initialise has returned, so instance() still gives null while the core is
// being set up. Without locks of its own, it relies on creation and removal staying on the message
// thread.
MidiMapperCore* theCore = nullptr;

// Tags of our own files match exactly.
const juce::XmlElement* childNamed (const juce::XmlElement& parent, const juce::String& tag)
{
    // Looks at direct children only and returns the first match; the result still belongs to the
    // parent document.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName() == tag)
            return child;

    return nullptr;
}

// The configuration document of the file, or null when the file holds none: not XML, or XML
// without the "MIDI" element every configuration file has.
std::unique_ptr<juce::XmlElement> parseConfigFile (const juce::File& file)
{
    auto root = ZelvXmlReader::parseFile (file).document;

    // readConfigDocument dereferences the "MIDI" child without a check and relies on this test
    // having been made.
    if (root == nullptr || childNamed (*root, "MIDI") == nullptr)
        return nullptr;

    return root;
}

bool isProgramListFile (const juce::File& file)
{
    // A file that cannot be loaded counts as not being a list, so writeProgramChangeList tries to
    // set it aside before writing.
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && ! MidiProgramChangeList::isForeign (bytes);
}

constexpr const char* configWhat = "MIDI configuration file";
constexpr const char* programListWhat = "program-change list";

// Moves a file that is not ours out of the way and tells the user. False when it could not be
// moved: then nothing may be written over it.
bool setAside (const juce::File& file, const juce::String& what, const juce::String& problem)
{
    return ZelvOwnFiles::setAside (file, what, problem, "the settings in use stay as they are.");
}

// What keeps the file from being read as a configuration file; empty when it is one.
juce::String problemWithConfigFile (const juce::File& file)
{
    // Parses the file again, because parseConfigFile answers a failure with null and gives no
    // reason for the message to the user.
    const auto read = ZelvXmlReader::parseFile (file);

    if (read.document == nullptr)
        return read.problem;

    return childNamed (*read.document, "MIDI") == nullptr ? juce::String ("it holds no MIDI settings") : juce::String();
}

// Makes the core the owner of an editor parameter, so that its changes arrive in parameterChanged.
// The parameter has to exist: the assertion only speaks up in debug builds, and the next statement
// dereferences the pointer in each build.
template <typename ParameterType>
ParameterType* bindEditor (ParameterType* parameter, ZelvParameterOwner* owner)
{
    jassert (parameter != nullptr);  // the global settings lack the mapping editor's parameters
    parameter->setOwner (owner);
    return parameter;
}
}

MidiMapperCore* MidiMapperCore::getInstance (MidiCoreMapper& mapper, ZelvContext& context)
{
    // These services count only when this call creates the core; if one exists already, it keeps
    // those it was built with.
    Services services;
    services.globalRegistry = context.globalSettings;
    services.library = context.library;
    services.translation = context.translation;
    services.versionCode = ZelvCommonParameterManager::getCurrentVersionCode();
    services.userFolder = juce::File (ZelvContext::userDataFolder());
    return getInstance (mapper, services);
}

MidiMapperCore* MidiMapperCore::getInstance (MidiCoreMapper& mapper, const Services& services)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (theCore == nullptr)
    {
        // The constructor has already added this first mapper to the list, which is why only the
        // other branch calls add.
        auto* core = new MidiMapperCore (mapper, services);
        core->initialise();
        core->watchCountdown = 1.5;
        theCore = core;
    }
    else
    {
        theCore->mappers.add (&mapper);
    }

    return theCore;
}

// Mappers alone keep the core alive: when the last one goes, the core is deleted even if sources
// are still listed, and pointers obtained from getInstance or instance() become invalid. A later
// getInstance then builds a new core and reads the files afresh.
void MidiMapperCore::removeMapper (MidiCoreMapper* mapper, MidiCorePresetSource* source)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (theCore == nullptr)
        return;

    theCore->mappers.removeFirstMatchingValue (mapper);
    theCore->sources.removeFirstMatchingValue (source);

    if (theCore->mappers.isEmpty())
    {
        delete theCore;
        theCore = nullptr;
    }
}

MidiMapperCore* MidiMapperCore::instance()
{
    return theCore;
}

// The cast gives null when the registry is of another type; the core then works without
// registering itself as the settings' configuration writer. The registry itself is required, since
// initialise and the destructor dereference it.
MidiMapperCore::MidiMapperCore (MidiCoreMapper& firstMapper, const Services& servicesToUse)
    : services (servicesToUse),
      settingsManager (dynamic_cast<ZelvCommonParameterManager*> (servicesToUse.globalRegistry))
{
    jassert (services.globalRegistry != nullptr);
    mappers.ensureStorageAllocated (8);
    mappers.add (&firstMapper);

    if (settingsManager != nullptr)
        settingsManager->setMidiConfigurationWriter (this);
}

MidiMapperCore::~MidiMapperCore()
{
    if (settingsManager != nullptr)
        settingsManager->setMidiConfigurationWriter (nullptr);

    controllerDefinitions.clear();

    // Both lists own their records, so remove also deletes them; counting down keeps the remaining
    // indexes valid.
    for (auto* list : { &assignments, &hiddenAssignments })
        for (int i = list->size(); --i >= 0;)
            list->remove (i);

    stopTimer();

    // The parameters stay in the global settings: they must not call a core that is gone.
    for (int i = 0; i < services.globalRegistry->getNumParameters(); ++i)
        if (auto* parameter = services.globalRegistry->getParameter (i); parameter->getOwner() == this)
            parameter->setOwner (nullptr);

    // The configurations go last, after the loop above has taken this core away as owner from the
    // parameters they share with the registry.
    for (int i = configurations.size(); --i >= 0;)
        configurations.remove (i);
}

// The order matters: the configurations must exist before the controller definitions are offered
// in their type lists, and the definitions must be loaded and sorted before that. Assignments are
// not made here; they come through getOrCreateMidiAssignment, and fillParameterList then lists
// them in the editor.
void MidiMapperCore::initialise()
{
    using namespace ZelvIds;
    auto& registry = *services.globalRegistry;

    for (int i = 1; i <= 10; ++i)
        configurations.add (new MidiChanterConfiguration ("configuration " + juce::String (i), "_" + juce::String (i),
                                                          this, &registry));

    controlChannel = bindEditor (registry.getStringEnumParameter (MIDI_CONTROL_CHANNEL), this);
    controlInversed = bindEditor (registry.getBoolParameter (MIDI_CONTROL_INVERSED), this);

    controlSwitchType = bindEditor (registry.getStringEnumParameter (MIDI_CONTROL_SWITCH_TYPE), this);
    controlSwitchType->addItem (1, "_moment");
    controlSwitchType->addItem (2, "_toggle");
    controlSwitchType->addItem (3, "_auto");
    controlSwitchType->notifyItemsChanged();
    controlSwitchType->setSelectedValue (1, true);

    controlCcNote = bindEditor (registry.getStringEnumParameter (MIDI_CONTROL_CC_NOTE), this);
    controlCcNote->addItem (1, "CC");
    controlCcNote->addItem (2, "Note");
    controlCcNote->notifyItemsChanged();
    controlCcNote->setSelectedValue (1, true);

    controlValue = bindEditor (registry.getNoteParameter (MIDI_CONTROL_VALUE), this);
    controlValue->setShowNoteName (true);
    controlLearn = bindEditor (registry.getBoolParameter (MIDI_CONTROL_LEARN), this);
    controlParameter = bindEditor (registry.getStringEnumParameter (MIDI_CONTROL_PARAMETER), this);

    // Item value 1 stands for all channels and channel n has value n + 1, so channel 3 is value 4.
    // The configuration file stores the value less one, which makes 0 all channels and 3 channel
    // 3.
    controlChannel->addItem (1, "_all");
    for (int n = 1; n <= 15; ++n)
        controlChannel->addItem (n + 1, juce::String (n));
    controlChannel->setSelectedValue (1, true);

    // With no library there are no definitions, and the type lists below stay without entries from
    // here.
    if (services.library != nullptr)
        for (int p = 0; p < services.library->getNumPackages(); ++p)
            if (const auto* package = services.library->getPackage (p))
                for (const auto& entry : package->controllerFiles)
                    addControllerDefinition (new MidiControllerDefinition (entry, *package));

    // Items carry the definition's id as their value, not its position, so a choice does not
    // depend on the sort order; indexOfController turns an id back into a position.
    for (const auto* definition : controllerDefinitions)
        for (auto* configuration : configurations)
            configuration->chanterType->addItem (definition->id, definition->name);

    for (auto* configuration : configurations)
    {
        configuration->chanterType->notifyItemsChanged();
        configuration->chanterType->setSelectedValue (2, true);
    }
}

// The first source to join triggers the first read of the program-change list and starts the file
// watch; later ones are only added. Until then the timer is not running, so no outside file change
// is noticed.
void MidiMapperCore::addSource (MidiCorePresetSource* source)
{
    sources.add (source);

    if (! sourceJoined)
    {
        sourceJoined = true;
        readProgramChangeList();
        startTimer (200);
    }
}

// Searches the visible list before the hidden one. As getOrCreateMidiAssignment asks here first,
// an id gets one record across both lists.
MidiAssignment* MidiMapperCore::findMidiAssignment (const juce::String& id) const
{
    for (auto* list : { &assignments, &hiddenAssignments })
        for (auto* assignment : *list)
            if (assignment->id == id)
                return assignment;

    return nullptr;
}

MidiAssignment* MidiMapperCore::getOrCreateMidiAssignment (const juce::String& id, const juce::String& labelKey,
                                                           const juce::String& groupKey, bool inHiddenList,
                                                           bool isContinuous)
{
    // An existing record is returned as it is: the label, group, list and continuous flag of this
    // call are then ignored, so the first registration decides them.
    if (auto* existing = findMidiAssignment (id))
        return existing;

    auto* assignment = (inHiddenList ? hiddenAssignments : assignments).add (new MidiAssignment (id, labelKey, groupKey));
    assignment->attach (isContinuous, assignments.size() - 1);
    return assignment;
}

// Item value i stands for assignments[i - 1], and getSelectedAssignment reverses this: value 1 is
// record 0. The visible list must therefore keep its order once it has been offered here.
void MidiMapperCore::fillParameterList()
{
    for (int i = 1; i <= assignments.size(); ++i)
        controlParameter->addItem (i, assignments[i - 1]->id);

    controlParameter->notifyItemsChanged();
    controlParameter->setSelectedValue (1, true);
    showSelectedAssignment();
}

MidiAssignment* MidiMapperCore::getSelectedAssignment() const
{
    // An index outside the list gives null instead of failing, for instance when nothing has been
    // registered yet; callers have to check for it.
    return assignments[controlParameter->getSelectedValue() - 1];
}

// Copies the selected record into the editor's parameters and adapts them to its kind. A
// continuous record offers no switch type and no choice between controller and note, while a
// switch may use either and shows its number as a note name only when it is a note.
void MidiMapperCore::showSelectedAssignment()
{
    const auto* assignment = getSelectedAssignment();

    if (assignment == nullptr)
        return;

    if (assignment->isContinuous)
    {
        controlValue->setShowNoteName (false);
        controlSwitchType->setHidden (true);
        controlCcNote->setSelectedValue (1, true);
        controlCcNote->setEnabled (false);
    }
    else
    {
        controlValue->setShowNoteName (! assignment->isCC);
        controlSwitchType->setHidden (false);
        controlSwitchType->setSelectedValue (assignment->switchType, true);
        controlCcNote->setEnabled (true);
    }

    controlInversed->setBoolValue (assignment->inversed, true, false);
    controlCcNote->setSelectedValue (assignment->isCC ? 1 : 2, true);
    controlValue->setNote (assignment->number, true);
}

void MidiMapperCore::resetMappingEditor()
{
    controlInversed->setBoolValue (false, false, false);
    controlCcNote->setSelectedValue (1, false);
    // The number -1 means unassigned, the same mark that writeConfig uses to leave a record out.
    controlValue->setNote (-1, false);
}

void MidiMapperCore::parameterChanged (ZelvParameter* parameter)
{
    // Choosing another record only changes what the editor shows, so nothing is written.
    if (parameter == controlParameter)
    {
        showSelectedAssignment();
        return;
    }

    // The control channel belongs to no single assignment, so it is saved before the look-up
    // below, which may find none.
    if (parameter == controlChannel)
    {
        writeConfig();
        return;
    }

    auto* assignment = getSelectedAssignment();

    if (assignment == nullptr)
        return;

    if (parameter == controlSwitchType)
        assignment->switchType = controlSwitchType->getSelectedValue();
    else if (parameter == controlInversed)
        assignment->inversed = controlInversed->getBoolValue();
    else if (parameter == controlCcNote)
        assignment->setIsCC (controlCcNote->getSelectedValue() == 1);
    else if (parameter == controlValue)
        assignment->setNumber (controlValue->getNote());
    else
        return;  // the stored configurations' parameters: saved when the mapper writes

    // Changing between controller and note also changes how the number is displayed, so the editor
    // is filled again from the record.
    if (parameter == controlCcNote)
        showSelectedAssignment();

    writeConfig();
}

// Takes ownership of the definition, and an invalid one is deleted on return. The list stays
// sorted by name, with equal names in the order they were added: with A and C present, B passes A,
// stops at C and goes in at index 1.
void MidiMapperCore::addControllerDefinition (MidiControllerDefinition* definition)
{
    std::unique_ptr<MidiControllerDefinition> owned (definition);

    if (owned == nullptr || ! owned->valid)
        return;

    int index = 0;

    while (index < controllerDefinitions.size() && controllerDefinitions[index]->name.compare (owned->name) <= 0)
        ++index;

    controllerDefinitions.insert (index, owned.release());
}

int MidiMapperCore::indexOfController (int id) const
{
    for (int i = 0; i < controllerDefinitions.size(); ++i)
        if (controllerDefinitions[i]->id == id)
            return i;

    return -1;
}

juce::File MidiMapperCore::getConfigFile() const
{
    // An empty file means there is no user folder; writeConfig then returns before it touches the
    // disk, and the timer skips the configuration check.
    return services.userFolder == juce::File() ? juce::File() : services.userFolder.getChildFile (configFileName);
}

juce::File MidiMapperCore::getProgramListFile() const
{
    return services.userFolder == juce::File() ? juce::File() : services.userFolder.getChildFile (programListFileName);
}

// Called every 200 ms, but each tick takes only 0.2 off a countdown of 1.5, so the files are
// looked at about every one and a half seconds.
void MidiMapperCore::timerCallback()
{
    watchCountdown -= 0.2;

    if (watchCountdown >= 0.1)
        return;

    watchCountdown = 1.5;

    const auto configFile = getConfigFile();

    if (configFile != juce::File())
    {
        const auto stamp = ZelvFileStamp::of (configFile);

        // A deleted configuration file leaves the settings in memory alone; only an existing file
        // with a new stamp is read. Our own writes store their stamp, so they do not come back
        // through here.
        if (stamp.exists && stamp != configFileStamp)
            readConfig();
    }

    const auto listFile = getProgramListFile();
    const auto listStamp = ZelvFileStamp::of (listFile);

    // While the list file is missing, each check clears the mappers' program number again; the
    // entries held in programChanges are not removed.
    if (! listStamp.exists)
    {
        for (auto* mapper : mappers)
            mapper->clearProgramChangeValue();
    }
    else if (listStamp != programListFileStamp)
    {
        readProgramChangeList();
    }
}

// ---- the configuration file

void MidiMapperCore::readConfig()
{
    const auto file = getConfigFile();

    if (! file.existsAsFile())
        return;

    // The stamp is taken first: a write after it is seen by the next check.
    const auto stamp = ZelvFileStamp::of (file);
    const auto root = parseConfigFile (file);

    if (root == nullptr)
    {
        // The stamp is not stored on this path, so a file that could not be moved away still
        // counts as changed and is tried again at the next check.
        setAside (file, configWhat, problemWithConfigFile (file));
        return;
    }

    configFileStamp = stamp;
    const auto corrections = readConfigDocument (*root);
    updateMappersAfterConfigChange();

    if (! corrections.isEmpty())
        ZelvNotices::notifyOnce ("midi values " + file.getFullPathName() + " " + corrections.joinIntoString (" "),
                                 juce::MessageBoxIconType::WarningIcon, "MIDI settings corrected",
                                 "The MIDI configuration file " + file.getFullPathName().quoted()
                                     + " holds values that name no channel or choice ("
                                     + corrections.joinIntoString (", ")
                                     + "). They were replaced by the default ones; check the MIDI settings.");
}

// Applies a parsed document to the shared settings and returns a description of each value it had
// to replace, empty when there was none. It updates neither the stamp nor the mappers; readConfig
// does both.
juce::StringArray MidiMapperCore::readConfigDocument (const juce::XmlElement& root)
{
    const bool legacyDroneFlag = root.getBoolAttribute ("droneOnOff", false);
    const auto& midi = *childNamed (root, "MIDI");
    juce::StringArray corrections;

    for (int n = 1; n <= configurations.size(); ++n)
    {
        juce::StringArray found;

        if (const auto* element = childNamed (midi, "MIDI_CONF_" + juce::String (n)))
            configurations[n - 1]->readXml (*element, false, &found);
        else if (n == 1)
            configurations[0]->readXml (midi, legacyDroneFlag, &found);

        for (const auto& correction : found)
            corrections.add ("configuration " + juce::String (n) + ": " + correction);
    }

    // Without the attribute, or with a channel the list does not offer, the control channel is
    // the first configuration's keyboard channel.
    const auto keyboardChannel = configurations[0]->keyboardChannel->getSelectedValue();
    // The default is lowered by one so that the + 1 restores it: keyboard value 4 becomes 3 and
    // then 4 again. A stored 20 becomes 21, which the list does not offer, so it is reported as 20
    // and the keyboard channel is used.
    const auto control = midi.getIntAttribute ("ControlMidiChannel", keyboardChannel - 1) + 1;

    if (! controlChannel->getValues().contains (control))
        corrections.add ("ControlMidiChannel=" + juce::String (control - 1).quoted());

    controlChannel->setSelectedValue (controlChannel->getValues().contains (control) ? control : keyboardChannel, true);

    // The file lists every assigned record of the mapping list: one it leaves out was cleared by
    // whoever wrote it, and is cleared here too.
    juce::Array<MidiAssignment*> named;

    for (auto* element : midi.getChildIterator())
    {
        if (element->getTagName() != "MIDI_PARAM")
            continue;

        // Hidden records can be found here too, and a name without a record is skipped, so records
        // must be created before the read to receive their values. If a name occurs twice, the
        // later element wins.
        auto* assignment = findMidiAssignment (element->getStringAttribute ("name"));

        if (assignment == nullptr)
            continue;

        named.add (assignment);
        assignment->setIsCC (element->getBoolAttribute ("CC", false));
        assignment->setNumber (element->getIntAttribute ("value", 0));
        // The file counts switch types from 0 and the editor from 1; a stored 2 becomes 3, and a
        // stored 7 becomes 8 and is limited to 3.
        assignment->switchType = juce::jlimit (1, 3, element->getIntAttribute ("toggle", 0) + 1);
        assignment->inversed = element->getBoolAttribute ("inversed", false);
    }

    // Only the visible list is cleared this way. Hidden records are not written by writeConfig, so
    // their absence from the file says nothing about them.
    for (auto* assignment : assignments)
    {
        if (named.contains (assignment))
            continue;

        assignment->setNumber (-1);
        assignment->setIsCC (true);
        assignment->inversed = false;
    }

    showSelectedAssignment();
    return corrections;
}

void MidiMapperCore::writeConfig()
{
    const auto file = getConfigFile();

    if (file == juce::File())
        return;

    const auto stamp = ZelvFileStamp::of (file);

    // A file changed since our last read or write is checked before it is replaced: one that does
    // not parse as a configuration is moved away first, and if that fails nothing is written. One
    // that does parse is overwritten with the settings in memory.
    if (stamp.exists && stamp != configFileStamp && parseConfigFile (file) == nullptr
        && ! setAside (file, configWhat, problemWithConfigFile (file)))
        return;

    juce::XmlElement root ("ZELV_CONFIG");
    root.setAttribute ("version", services.versionCode);
    auto* midi = root.createNewChildElement ("MIDI");

    for (int n = 1; n <= configurations.size(); ++n)
        configurations[n - 1]->writeXml (*midi->createNewChildElement ("MIDI_CONF_" + juce::String (n)));

    midi->setAttribute ("ControlMidiChannel", controlChannel->getSelectedValue() - 1);

    for (const auto* assignment : assignments)
    {
        // Leaving the record out is how an unassigned state is stored, since readConfigDocument
        // clears visible records that the file does not name.
        if (assignment->number == -1)
            continue;

        auto* element = midi->createNewChildElement ("MIDI_PARAM");
        element->setAttribute ("name", assignment->id);
        element->setAttribute ("value", assignment->number.load());
        element->setAttribute ("CC", assignment->isCC ? 1 : 0);
        element->setAttribute ("inversed", assignment->inversed ? 1 : 0);
        element->setAttribute ("toggle", assignment->switchType - 1);
    }

    // The new stamp is taken only after a successful write. Without it the next timer check would
    // take our own file for an outside change and read it back.
    if (ZelvOwnFiles::write (file, root.toString(), configWhat))
        configFileStamp = ZelvFileStamp::of (file);

    if (! getProgramListFile().exists())
        writeProgramChangeList();

    // Runs even when the write failed, so the mappers follow the settings in memory and not the
    // state of the disk.
    updateMappersAfterConfigChange();
}

// Brings each mapper in line with the stored configurations. The copy comes first because the
// calls after it are to see the new values; it overwrites what the mapper's current configuration
// held. A current configuration without a source is left as it is, but the three calls are still
// made.
void MidiMapperCore::updateMappersAfterConfigChange()
{
    for (auto* mapper : mappers)
    {
        if (auto* current = mapper->getCurrentConfiguration(); current != nullptr && current->source != nullptr)
            current->copyFrom (*current->source);

        mapper->applyDroneStartMode();
        mapper->rebuildConfigurationList();
        mapper->followCurrentConfiguration();
    }
}

// ---- the program-change list

void MidiMapperCore::readProgramChangeList()
{
    const auto file = getProgramListFile();

    if (! file.existsAsFile())
        return;

    // Taken before the bytes are loaded, so that a write during the load leaves a differing stamp
    // and is picked up by the next check.
    const auto stamp = ZelvFileStamp::of (file);
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return;

    if (MidiProgramChangeList::isForeign (bytes))
    {
        setAside (file, programListWhat, "it is not a program-change list");
        return;
    }

    // The mappers are cleared only once the bytes have proved to be a list, so an unreadable or
    // foreign file leaves their numbers and the entries in memory untouched.
    for (auto* mapper : mappers)
        mapper->clearProgramChangeValue();

    programListFileStamp = stamp;
    programChanges.readFrom (bytes);

    for (auto* mapper : mappers)
        mapper->updateProgramChangeDisplay();
}

void MidiMapperCore::writeProgramChangeList()
{
    const auto file = getProgramListFile();

    if (file == juce::File())
        return;

    // The groups serve twice: they show whether presets are loaded yet, and they are passed to
    // toText for the file's contents. With no file on disk, the list is written even when there
    // are no presets.
    const auto groups = presetGroups();
    const bool anyPreset = std::any_of (groups.begin(), groups.end(),
                                        [] (const auto& group) { return ! group.presetNames.isEmpty(); });
    const auto stamp = ZelvFileStamp::of (file);

    // Until an engine has its presets the file could only lose every assignment in it.
    if (! anyPreset && stamp.exists)
        return;

    // The same guard as in writeConfig: a changed file that is no list must be moved away before
    // its place is taken.
    if (stamp.exists && stamp != programListFileStamp && ! isProgramListFile (file)
        && ! setAside (file, programListWhat, "it is not a program-change list"))
        return;

    const auto text = programChanges.toText (translate ("_pc_list_format1"), translate ("_pc_list_format2"), groups);

    if (ZelvOwnFiles::write (file, text, programListWhat))
        programListFileStamp = ZelvFileStamp::of (file);
}

void MidiMapperCore::setProgramChange (const juce::String& presetName, int number, bool save)
{
    programChanges.setProgramChange (presetName, number);

    // Without save the change stays in memory until some later call writes the list.
    if (save)
        writeProgramChangeList();
}

void MidiMapperCore::removeProgramChangeAt (int index)
{
    // An index outside the list removes nothing, yet the displays are still refreshed and the file
    // is still written.
    if (index >= 0 && index < programChanges.size())
        programChanges.removeAt (index);

    for (auto* mapper : mappers)
        mapper->updateProgramChangeDisplay();

    writeProgramChangeList();
}

int MidiMapperCore::getProgramChangeForPreset (const juce::String& presetName) const
{
    return programChanges.getProgramChangeForPreset (presetName);
}

juce::String MidiMapperCore::getPresetForProgramChange (int number) const
{
    return programChanges.getPresetForProgramChange (number);
}

std::vector<MidiProgramChangeList::PresetGroup> MidiMapperCore::presetGroups() const
{
    // Only the source that joined first is asked, however many there are; with none the result is
    // empty, which writeProgramChangeList takes as no presets yet.
    if (sources.isEmpty() || sources.getFirst() == nullptr)
        return {};

    return sources.getFirst()->getPresetGroups();
}

juce::String MidiMapperCore::translate (const juce::String& key) const
{
    // Without a translation service the key itself is returned, so the list file then carries the
    // bare keys in place of its format texts.
    return services.translation != nullptr ? services.translation->translate (key) : key;
}
