/*
 * Sets up and tears down what one processor instance works with, and serves folder texts, dialog
 * requests and the host's play state on top. The constructor creates objects in the order in which
 * they need each other; the destructor takes the owned users down before the registry and the
 * shared managers they may still reach. Dialog requests pass through onMessageThread and end at
 * the UI hub, or nowhere when no editor is open.
 */
#include "engine/ZelvContext.h"

#include "engine/InstrumentLoaderManager.h"
#include "platform/ZelvAudioThread.h"
#include "platform/ZelvFolders.h"
#include "engine/ZelvLibrary.h"
#include "engine/ZelvSource.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "midi/MidiMapper.h"
#include "params/NotationManager.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/Translation.h"
#include "params/ZelvInstanceParameterManager.h"
#include "ui/ParameterChooserPanel.h"
#include "ui/ZelvLookAndFeel.h"

namespace
{
// The process-wide folder texts: written by each context's constructor on the message thread,
// read by every thread.
struct FolderTexts
{
    // Guards the three strings together, since copying a String while another thread assigns it
    // would be a data race.
    juce::SpinLock lock;
    juce::String factoryLibrary, userData, temp;
};

FolderTexts& folderTexts()
{
    // Built on first use, which C++ makes thread-safe, so a read before any context exists finds
    // empty texts.
    static FolderTexts texts;
    return texts;
}

juce::String readFolder (juce::String FolderTexts::*text)
{
    auto& texts = folderTexts();
    // The returned copy is made before the lock is released, so the caller never holds a reference
    // into the shared texts.
    const juce::SpinLock::ScopedLockType lock (texts.lock);
    return texts.*text;
}

void updateFolders()
{
    // The paths are worked out before the lock is taken, because readers spin while it is held;
    // under it there are just three moves.
    auto factoryLibrary = ZelvFolders::factoryLibrary().getFullPathName();
    auto userData = juce::File::addTrailingSeparator (ZelvFolders::userData().getFullPathName());
    auto temp = juce::File::addTrailingSeparator (ZelvFolders::temp().getFullPathName());

    auto& texts = folderTexts();
    const juce::SpinLock::ScopedLockType lock (texts.lock);
    texts.factoryLibrary = std::move (factoryLibrary);
    texts.userData = std::move (userData);
    texts.temp = std::move (temp);
}
}

juce::String ZelvContext::factoryLibraryFolder() { return readFolder (&FolderTexts::factoryLibrary); }
juce::String ZelvContext::userDataFolder() { return readFolder (&FolderTexts::userData); }
juce::String ZelvContext::tempFolder() { return readFolder (&FolderTexts::temp); }

ZelvContext::ZelvContext (ZelvaneAudioProcessor* owner)
    : ZelvContext (owner, juce::PluginHostType().isMainStage())
{
}

ZelvContext::ZelvContext (ZelvaneAudioProcessor* owner, bool mainStage)
    : processor (owner), hostIsMainStage (mainStage)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ZelvAudioThread::noteMessageThread();
    masterReference.getSharedPointer (this); // weak references may then be taken on any thread

    uiHub = nullptr;
    // Must come before the library, the translation and the settings, which take their folders
    // from these texts.
    updateFolders();

    library = new ZelvLibrary();
    library->addFolder (factoryLibraryFolder());
    library->addFolder (userDataFolder());

    translation = Translation::getInstance (juce::File (factoryLibraryFolder()));
    notation = NotationManager::getInstance();
    globalSettings = ZelvCommonParameterManager::getInstance (juce::File (userDataFolder()), translation, notation);
    parameterRegistry = new ZelvInstanceParameterManager (translation, notation);
    lookAndFeel = ZelvLookAndFeel::retainInstance (globalSettings);
    // From here on the unfinished context itself is handed out: members assigned above are ready,
    // those assigned below are still null.
    chooserPanel = new ParameterChooserPanel (*this);
    additionalInstruments = new InstrumentLoaderManager (*this);
    midiMapper = new MidiMapper (*this, processor);
    source = new ZelvSource (*this);
}

// Objects that were given the context go first. A drone voice, for instance, removes itself from
// the notation in its destructor, so the notation must still exist then. Each pointer is cleared
// after its deletion, so a later destructor finds null there and not a stale address.
ZelvContext::~ZelvContext()
{
    JUCE_ASSERT_MESSAGE_THREAD

    delete source;
    source = nullptr;
    delete midiMapper;
    midiMapper = nullptr;
    delete additionalInstruments;
    additionalInstruments = nullptr;
    delete chooserPanel;
    chooserPanel = nullptr;

    // The registry lets the host-visible parameters go (the processor deletes them) and deletes the rest.
    delete parameterRegistry;
    parameterRegistry = nullptr;

    // One release for each instance fetched in the constructor; the settings go before the
    // translation and notation they were given.
    ZelvCommonParameterManager::releaseInstance();
    globalSettings = nullptr;
    NotationManager::releaseInstance();
    notation = nullptr;
    Translation::releaseInstance();
    translation = nullptr;
    ZelvLookAndFeel::releaseInstance();
    lookAndFeel = nullptr;

    delete library;
    library = nullptr;
}

std::unique_ptr<ZelvContext> ZelvContext::createForTest (const TestSetup& setup)
{
    return std::unique_ptr<ZelvContext> (new ZelvContext (setup.processor, setup.hostIsMainStage));
}

void ZelvContext::onMessageThread (std::function<void (ZelvContext&)> call)
{
    // On the message thread the call has finished when this returns; from elsewhere it is queued
    // and runs later.
    if (ZelvAudioThread::isMessageThread())
    {
        call (*this);
        return;
    }

    juce::MessageManager::callAsync ([weak = juce::WeakReference<ZelvContext> (this), call = std::move (call)]
    {
        // The context is destroyed on this same thread, so it cannot vanish between this check and
        // the call.
        if (auto* context = weak.get())
            call (*context);
    });
}

void ZelvContext::showConfirmation (const juce::String& titleKey, const juce::String& textKey, const juce::String& yesKey,
                                    const juce::String& noKey, ConfirmationDialogCallbackHandler* handler)
{
    // The capture copies the strings, which may outlive the caller's. The handler is copied as a
    // bare pointer, so it has to stay alive until the dialog has answered.
    onMessageThread ([=] (ZelvContext& context)
    {
        if (context.uiHub != nullptr)
            context.uiHub->showConfirmation (titleKey, textKey, yesKey, noKey, handler);
    });
}

void ZelvContext::showMessage (const juce::String& titleKey, const juce::String& textKey)
{
    onMessageThread ([=] (ZelvContext& context)
    {
        if (context.uiHub != nullptr)
            context.uiHub->showMessage (titleKey, textKey);
    });
}

void ZelvContext::showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler* handler, const juce::String& currentName)
{
    onMessageThread ([=] (ZelvContext& context)
    {
        if (context.uiHub != nullptr)
            context.uiHub->showMidiConfRenameDialog (handler, currentName);
    });
}

bool ZelvContext::isHostPlaying() const
{
    if (hostIsMainStage)
        return true;

    if (processor == nullptr)
        return false;

    auto* playHead = processor->getPlayHead();

    if (playHead == nullptr)
        return false;

    // The position is optional: a host that reports none counts as stopped.
    const auto position = playHead->getPosition();
    return position.hasValue() && position->getIsPlaying();
}
