/*
 * Lets a test drive a ZelvPresetSelection against an engine that makes no sound and only logs what
 * it is asked. The engine's setters and readers append a line of text to one list, while its
 * getters answer from public fields that the test fills in beforehand. The text helpers nest,
 * presets inside groups inside a list, to give a whole document as a string. The fixture joins
 * registry, engine and selection over temporary folders, and its library stays null until
 * scanLibrary() is called.
 */
#pragma once

// Building blocks for the tests of presets, preset lists, selection and host state: an engine
// that records what the preset code asks of it, a preset registry with its text services, and
// preset list documents.

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvPresetEngine.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "engine/ZelvLibrary.h"
#include "params/ZelvPresetSelection.h"

#include "ParameterTestSupport.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <functional>
#include <memory>

namespace zelvtest
{
// Records the calls; the chanter refuses any VOICE whose INSTRUMENT is listed as missing.
class RecordingPresetEngine : public ZelvPresetEngine
{
public:
    // One entry per call, in call order. The getters, the write functions and
    // createBuiltInPresetXml() leave no entry. Tests look entries up by their exact text, so
    // changing the wording of an entry breaks the tests that search for it.
    juce::StringArray calls;
    // Checked by both voice readers, chanter and drones alike, against the exact, case-sensitive
    // name. A VOICE without an INSTRUMENT attribute counts as an empty name, so it is accepted
    // unless the list holds an empty string.
    juce::StringArray missingInstruments;
    // Handed back by getGlobalTuningFactor() and overwritten by applyTuning(), so a later read
    // sees the last factor applied.
    double tuningFactor = 1.0;
    double chanterReference = 440.0;
    int chanterMode = 0;
    // Only the test changes this: resumeNote() logs the note but does not store it.
    int soundingNote = -1;
    // setProgramChange() and clearProgramChange() only log, so getProgramChange() keeps answering
    // what the test put here.
    int programChange = -1;
    // Runs in the middle of reloadInstruments(), so that a test can act or look at the state while
    // a reload is under way. It may be left empty.
    std::function<void (bool rescan)> onReload;

    // The new elements are added to the caller's preset, which owns them. ISCHANTER is what tells
    // this VOICE from the one writeDronesXml() adds, 1 here and 0 there.
    void writeChanterXml (juce::XmlElement& preset) override
    {
        preset.createNewChildElement ("VOICE")->setAttribute ("ISCHANTER", 1);
        preset.createNewChildElement ("SECOND_VOICE");
    }
    void writeDronesXml (juce::XmlElement& preset) override
    {
        preset.createNewChildElement ("VOICE")->setAttribute ("ISCHANTER", 0);
    }
    void writeEffectsXml (juce::XmlElement& preset) override { preset.createNewChildElement ("REVERB_CHANTER"); }
    void writePresetMidiXml (juce::XmlElement& preset) override { preset.createNewChildElement ("MIDI"); }

    bool readChanterVoiceXml (const juce::XmlElement& voice) override
    {
        // Logged before the instrument is checked, so a refused voice appears in the list too.
        calls.add ("chanter voice");
        return ! missingInstruments.contains (voice.getStringAttribute ("INSTRUMENT"));
    }
    bool readDronesVoiceXml (const juce::XmlElement& voice) override
    {
        calls.add ("drones voice");
        return ! missingInstruments.contains (voice.getStringAttribute ("INSTRUMENT"));
    }
    bool readSecondVoiceXml (const juce::XmlElement&) override { calls.add ("second voice"); return true; }
    // The cast makes the entry end in a digit: "tempered 1" or "tempered 0".
    void setChanterTempered (bool tempered) override { calls.add ("tempered " + juce::String ((int) tempered)); }
    void resetSecondVoiceHarmony() override { calls.add ("harmony reset"); }
    void setVoicesTransposition (int t) override { calls.add ("voices transposition " + juce::String (t)); }
    void readChanterNotesXml (const juce::XmlElement&) override { calls.add ("chanter notes"); }
    void readDronesNotesXml (const juce::XmlElement&) override { calls.add ("drones notes"); }
    void matchChanterFundamental() override { calls.add ("match fundamental"); }
    void alignDronesToChanter() override { calls.add ("align drones"); }
    double getGlobalTuningFactor() const override { return tuningFactor; }
    void applyTuning (double factor, bool adjustment) override
    {
        tuningFactor = factor;
        // Six decimals are always written, so a factor of 1 is logged as "tuning 1.000000", or as
        // "adjust tuning 1.000000" for an adjustment.
        calls.add ((adjustment ? "adjust tuning " : "tuning ") + juce::String (factor, 6));
    }
    double getChanterReferenceFrequency() const override { return chanterReference; }
    void resetEffectsToDefaults() override { calls.add ("effects reset"); }
    void readEffectsXml (const juce::XmlElement& child, int version) override
    {
        // A REVERB_CHANTER element read with version 3 gives "effects REVERB_CHANTER v3".
        calls.add ("effects " + child.getTagName() + " v" + juce::String (version));
    }
    void readPresetMidiXml (const juce::XmlElement&) override { calls.add ("midi"); }
    int getChanterModeId() const override { return chanterMode; }
    void setChanterMode (int mode) override
    {
        chanterMode = mode;
        calls.add ("mode " + juce::String (mode));
    }
    void resetChanterTransposer() override { calls.add ("transposer reset"); }
    void setMidiTransposition (int t) override { calls.add ("midi transposition " + juce::String (t)); }
    int getProgramChange() const override { return programChange; }
    void setProgramChange (const juce::String& name, int program) override
    {
        calls.add ("program " + name + " " + juce::String (program));
    }
    void clearProgramChange() override { calls.add ("program cleared"); }
    // Makes a new element on each call, owned by the caller. Its single VOICE carries no
    // ISCHANTER, and listing "built-in" among the missing instruments makes the voice readers
    // refuse it as well.
    std::unique_ptr<juce::XmlElement> createBuiltInPresetXml() const override
    {
        auto preset = std::make_unique<juce::XmlElement> ("PRESET");
        preset->createNewChildElement ("VOICE")->setAttribute ("INSTRUMENT", "built-in");
        return preset;
    }
    int getSoundingNote() const override { return soundingNote; }
    void resumeNote (int note) override { calls.add ("resume " + juce::String (note)); }
    void reloadInstruments (bool rescan) override
    {
        // The entry is made before the callback runs, so it stands ahead of anything the callback
        // causes to be logged.
        calls.add (rescan ? "reload rescan" : "reload");
        if (onReload)
            onReload (rescan);
    }
    void showMessage (const juce::String& title, const juce::String& text) override
    {
        calls.add ("message " + title + " " + text);
    }

    // Matches a whole entry, not a part of one: "program" does not find "program A 3".
    bool called (const juce::String& call) const { return calls.contains (call); }
    // Gives the first match, or -1 when there is none. Comparing two results checks the order of
    // calls, once both are known to be present.
    int indexOf (const juce::String& call) const { return calls.indexOf (call); }
};

// The instance registry with its text services, over an empty library folder.
struct PresetRegistry
{
    explicit PresetRegistry (const juce::File& libraryFolder)
        : services (libraryFolder), registry (services.translation, services.notation)
    {
    }

    // Must stay declared before the registry: members are built in this order, and the registry's
    // constructor is given the translation and notation held here.
    SharedTextServices services;
    ZelvInstanceParameterManager registry;
};

// A PRESET entry with the given name and attributes given as name=value pairs.
inline juce::String presetText (const juce::String& name, const juce::String& attributes = {},
                                const juce::String& children = {})
{
    // All parts go in unescaped, so they must already be valid XML text, and the attributes need
    // their own quotes. Name A with attributes X="1" gives <PRESET NAME="A" X="1"></PRESET>.
    return "<PRESET NAME=\"" + name + "\" " + attributes + ">" + children + "</PRESET>";
}

// A preset list document: the root (with NAME when given) around the body.
inline juce::String listText (const juce::String& body, const juce::String& rootName = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZELV_PRESET_LIST"
           + (rootName.isEmpty() ? juce::String() : " NAME=\"" + rootName + "\"") + ">" + body + "</ZELV_PRESET_LIST>";
}

// The body is typically one or more presetText() results joined together, and the result goes into
// the body given to listText().
inline juce::String groupText (const juce::String& name, const juce::String& body)
{
    return "<LIST_GROUP NAME=\"" + name + "\">" + body + "</LIST_GROUP>";
}

// A preset selection over the test's own folders, with a fixed clock, recorded notices and the
// recording engine; the library is made by the test.
class PresetSelectionTest : public TempFoldersTest
{
protected:
    // These four shorthands dereference the lookup's result unchecked, so the id must be one the
    // registry holds under that type.
    ZelvDoubleParameter& real (const char* id) { return *parameters.registry.getDoubleParameter (id); }
    ZelvBoolParameter& flag (const char* id) { return *parameters.registry.getBoolParameter (id); }
    ZelvStringParameter& text (const char* id) { return *parameters.registry.getStringParameter (id); }
    ZelvStringEnumParameter& choice (const char* id) { return *parameters.registry.getStringEnumParameter (id); }

    // Only names the file; a test that needs it has to write it.
    juce::File userList() const { return folders.userData().getChildFile ("zelv_preset.PST"); }

    // A library over the factory and the user folder, as scanned now.
    void scanLibrary()
    {
        // Each call replaces the former library, so pointers into that one must not be kept. Files
        // written after the call need another call to be seen.
        library = std::make_unique<ZelvLibrary>();
        library->addFolder (folders.factoryLibrary().getFullPathName());
        library->addFolder (folders.userData().getFullPathName());
    }

    // Months count from 0 in juce::Time, so this is 3 March 2024, 10:00. The clock and the notices
    // come first so that they are in place before the registry, engine and selection are built,
    // and outlive them.
    FixedClock clock { juce::Time (2024, 2, 3, 10, 0) };
    RecordingNotices notices;
    PresetRegistry parameters { folders.factoryLibrary() };
    RecordingPresetEngine engine;
    std::unique_ptr<ZelvLibrary> library;
    // Declared after the registry and the engine because it is given both; it is therefore also
    // destroyed before them.
    ZelvPresetSelection selection { parameters.registry, engine, folders.userData() };
};
}
