#pragma once

#include "ui/ZelvUiHub.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class ZelvCommonParameterManager;
class ZelvInstanceParameterManager;
class ParameterChooserPanel;
class Translation;
class NotationManager;
class ZelvLookAndFeel;
class MidiMapper;
class ZelvSource;
class ZelvLibrary;
class InstrumentLoaderManager;
class ZelvaneAudioProcessor;
class ConfirmationDialogCallbackHandler;
class MidiConfRenameDialogCallbackHandler;

// The hub of one processor instance: it owns the instance's objects (engine, MIDI mapper,
// parameter registry, chooser panel, library catalogue, additional-instruments list), holds the
// process-wide shared ones (global settings, translation, note naming, look-and-feel), knows its
// processor and forwards dialog requests to the open editor's main frame (the UI hub).
//
// Members that a part of the program not built yet would fill stay null.
class ZelvContext
{
public:
    // Builds the instance for its processor (which owns the context), message thread only.
    explicit ZelvContext (ZelvaneAudioProcessor* processor);
    ~ZelvContext();

    // The three process-wide folders, set by every context's constructor (empty before the first):
    // the factory library, the user's folder and the temporary folder, the last two with a
    // trailing separator. Safe to read on any thread.
    static juce::String factoryLibraryFolder();
    static juce::String userDataFolder();
    static juce::String tempFolder();

    ZelvInstanceParameterManager* getParameterRegistry() const noexcept { return parameterRegistry; }
    ZelvSource* getSource() const noexcept { return source; }
    Translation* getTranslation() const noexcept { return translation; }

    // Dialog requests, forwarded to the UI hub while an editor is open and dropped otherwise: no
    // dialog later, and no answer ever. Requests from other threads are handed to the message
    // thread, where the hub is looked at.
    void showConfirmation (const juce::String& titleKey, const juce::String& textKey, const juce::String& yesKey,
                           const juce::String& noKey, ConfirmationDialogCallbackHandler* handler);
    void showMessage (const juce::String& titleKey, const juce::String& textKey);
    void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler* handler, const juce::String& currentName);

    // True under a host that plays whatever its transport says (MainStage), or when the
    // processor's play head reports that it is playing. Safe on the audio thread.
    bool isHostPlaying() const;

    // In declaration order, as the rest of the program reads them.
    ZelvCommonParameterManager* globalSettings = nullptr;        // shared
    ZelvInstanceParameterManager* parameterRegistry = nullptr;   // owned
    ParameterChooserPanel* chooserPanel = nullptr;               // owned
    Translation* translation = nullptr;                          // shared
    NotationManager* notation = nullptr;                         // shared
    ZelvLookAndFeel* lookAndFeel = nullptr;                      // shared
    MidiMapper* midiMapper = nullptr;                            // owned
    ZelvSource* source = nullptr;                                // owned
    juce::Component::SafePointer<ZelvUiHub> uiHub;               // the open editor's main frame, or null
                                                                 // (message thread only)
    ZelvLibrary* library = nullptr;                              // owned
    InstrumentLoaderManager* additionalInstruments = nullptr;    // owned
    ZelvaneAudioProcessor* const processor;                      // owns this context

    // A context for tests, built like the real one from what exists so far, for the given
    // processor (none by default), and optionally as if the host were MainStage.
    struct TestSetup
    {
        ZelvaneAudioProcessor* processor = nullptr;
        bool hostIsMainStage = false;
    };

    static std::unique_ptr<ZelvContext> createForTest (const TestSetup& setup);

private:
    ZelvContext (ZelvaneAudioProcessor* processor, bool hostIsMainStage);

    // Runs the call on the message thread while this context lives.
    void onMessageThread (std::function<void (ZelvContext&)> call);

    const bool hostIsMainStage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZelvContext)
    JUCE_DECLARE_NON_COPYABLE (ZelvContext)
};
