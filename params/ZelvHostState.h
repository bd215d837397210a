#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class ZelvAbstractParameterManager;
class ZelvBoolParameter;
class ZelvDoubleParameter;
class ZelvNoteParameter;
class ZelvPresetEngine;
class ZelvPresetSelection;
class ZelvStringParameter;

// The small state document MYPLUGINSETTINGS: which preset is current, whether it was modified
// (then the whole preset is embedded), and the room adjustments (volume, temperament, reference
// pitch override and A3). The plug-in hands it to its host; the standalone program keeps it in
// "zv_local_adjust.xml" in the user folder.
class ZelvHostState
{
public:
    ZelvHostState (ZelvAbstractParameterManager& registry, ZelvPresetEngine& engine, ZelvPresetSelection& selection,
                   juce::File userFolder);

    static constexpr const char* localAdjustmentsFileName = "zv_local_adjust.xml";
    static constexpr const char* stateTag = "MYPLUGINSETTINGS";

    // True for a document this class writes (its root is MYPLUGINSETTINGS).
    static bool isStateDocument (const juce::XmlElement& document);
    juce::File getLocalAdjustmentsFile() const;

    // Builds the document from the parameters. The same state gives the same text.
    std::unique_ptr<juce::XmlElement> createStateXml() const;

    // Applies a document (null: only the override step). True when it named a listed preset.
    // Message thread (or the host's state thread in the plug-in).
    bool setStateFromXml (const juce::XmlElement* state);
    bool setStateFromXml (std::unique_ptr<juce::XmlElement> state) { return setStateFromXml (state.get()); }

    // Standalone program only (nothing happens in the plug-in, nor while a state is applied or the
    // instruments are initialised). The file is replaced atomically; false when nothing was written.
    // A file there that is no state document is moved aside first (the user is told).
    bool saveLocalAdjustments();
    // Reads and applies the file; false in the plug-in, without a file or when it names no listed
    // preset. A file that is damaged or no state document is moved aside (the user is told) and
    // treated as no document.
    bool loadLocalAdjustments();

    // The deferred save: any thread may move the deadline to 500 ms from now; the message thread
    // writes the file once the deadline has passed.
    void scheduleSave();
    void saveIfDue();
    juce::int64 getSaveDeadline() const { return saveDeadline.load(); }

    // A snapshot of the current state, re-applied with the next pending load (instrument reload).
    void markStateChanged();
    bool hasPendingSnapshot() const { return pendingStateXml != nullptr; }
    void applyPendingSnapshot();
    void clearPendingSnapshot() { pendingStateXml.reset(); }

    void markPresetModified();

    // False while the instruments are initialised or a state is applied.
    void setInitialised (bool isInitialised) { initialised = isInitialised; }
    bool isInitialised() const { return initialised.load(); }

    static constexpr int saveDelayMilliseconds = 500;

private:
    static juce::String problemWith (const juce::File& file);
    static bool setAside (const juce::File& file, const juce::String& problem);

    ZelvPresetEngine& engine;
    ZelvPresetSelection& selection;
    const juce::File userFolder;

    ZelvBoolParameter* const presetModified;
    ZelvStringParameter* const presetName;
    ZelvDoubleParameter* const volume;
    ZelvBoolParameter* const override;
    ZelvBoolParameter* const la440;
    ZelvBoolParameter* const tempered;
    ZelvDoubleParameter* const la3Frequency;
    ZelvNoteParameter* const fondamental;

    std::unique_ptr<juce::XmlElement> pendingStateXml;
    std::atomic<bool> initialised { false };
    std::atomic<juce::int64> saveDeadline { -1 };

    JUCE_DECLARE_NON_COPYABLE (ZelvHostState)
};
