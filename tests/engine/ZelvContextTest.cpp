#include "engine/ZelvContext.h"

#include "midi/MidiMapper.h"
#include "params/ZelvCommonParameterManager.h"

#include "engine/ZelvLibrary.h"
#include "params/Translation.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "ui/ZelvLookAndFeel.h"
#include "ui/ZelvUiHub.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "ParameterTestSupport.h"
#include "TempFolders.h"

#include <gmock/gmock.h>

#include <thread>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
class RecordingHub final : public ZelvUiHub
{
public:
    void showConfirmation (const juce::String& title, const juce::String& text, const juce::String& yes,
                           const juce::String& no, ConfirmationDialogCallbackHandler* handler) override
    {
        calls.add ("confirmation " + title + " " + text + " " + yes + " " + no);
        handlers.push_back (handler);
    }

    void showMessage (const juce::String& title, const juce::String& text) override
    {
        calls.add ("message " + title + " " + text);
    }

    void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler* handler, const juce::String& name) override
    {
        calls.add ("rename " + name);
        renameHandlers.push_back (handler);
    }

    std::vector<juce::String> list() const { return { calls.begin(), calls.end() }; }

    juce::StringArray calls;
    std::vector<ConfirmationDialogCallbackHandler*> handlers;
    std::vector<MidiConfRenameDialogCallbackHandler*> renameHandlers;
};

// Stand-ins for the asking objects: only their addresses travel.
auto* const someConfirmationHandler = reinterpret_cast<ConfirmationDialogCallbackHandler*> (0x1000);
auto* const someRenameHandler = reinterpret_cast<MidiConfRenameDialogCallbackHandler*> (0x2000);

class ZelvContextTest : public zelvtest::TempFoldersTest {};

TEST_F (ZelvContextTest, FoldersAreSetByEveryContextAndOutliveIt)
{
    {
        const auto context = ZelvContext::createForTest ({});
        EXPECT_EQ (ZelvContext::factoryLibraryFolder(), folders.factoryLibrary().getFullPathName());
        EXPECT_EQ (ZelvContext::userDataFolder(), folders.userData().getFullPathName() + "/");
        EXPECT_EQ (ZelvContext::tempFolder(), folders.temp().getFullPathName() + "/");
    }

    EXPECT_EQ (ZelvContext::userDataFolder(), folders.userData().getFullPathName() + "/");

    zelvtest::TempFolders others;
    const auto context = ZelvContext::createForTest ({});
    EXPECT_EQ (ZelvContext::userDataFolder(), others.userData().getFullPathName() + "/");
    EXPECT_EQ (ZelvContext::factoryLibraryFolder(), others.factoryLibrary().getFullPathName());
}

TEST_F (ZelvContextTest, LibraryHoldsTheFactoryPackagesBeforeTheUserPackages)
{
    zelvtest::writeText (folders.userData().getChildFile ("mine.CHT"), "x");
    zelvtest::writeText (folders.factoryLibrary().getChildFile ("Drones/factory.DRO"), "x");

    const auto context = ZelvContext::createForTest ({});
    ASSERT_NE (context->library, nullptr);
    // The two folders, then the engine's embedded valve-noise package.
    ASSERT_EQ (context->library->getNumPackages(), 3);
    EXPECT_THAT (std::vector<juce::String> (context->library->getPackage (0)->droneFiles.begin(),
                                            context->library->getPackage (0)->droneFiles.end()),
                 ElementsAre ("factory.DRO"));
    EXPECT_EQ (context->library->getPackage (1)->path, folders.userData().getFullPathName());
    EXPECT_EQ (context->library->getFolders().size(), 2);
}

TEST_F (ZelvContextTest, InstancesShareTheTextServicesAndOwnTheirRegistries)
{
    zelvtest::writeDictionary (folders.factoryLibrary(), "en.ZVD", "english", { { "_general", "General" } });

    auto first = ZelvContext::createForTest ({});
    auto second = ZelvContext::createForTest ({});

    EXPECT_EQ (first->translation, second->translation);
    EXPECT_EQ (first->notation, second->notation);
    EXPECT_EQ (first->globalSettings, second->globalSettings);
    EXPECT_NE (first->globalSettings, nullptr);
    EXPECT_NE (first->getParameterRegistry(), second->getParameterRegistry());
    EXPECT_NE (first->library, second->library);
    EXPECT_NE (first->additionalInstruments, second->additionalInstruments);
    EXPECT_EQ (first->getTranslation(), first->translation);

    // The second instance keeps working with the shared services after the first has gone.
    first.reset();
    EXPECT_EQ (second->getTranslation()->getLanguages().size(), 1);
    EXPECT_EQ (second->getTranslation()->translate ("_missing"), "_missing");
    EXPECT_NE (second->source, nullptr);
}

TEST_F (ZelvContextTest, TheLastInstanceToCloseReleasesTheSharedSettings)
{
    auto first = ZelvContext::createForTest ({});
    auto second = ZelvContext::createForTest ({});
    ASSERT_NE (first->globalSettings, nullptr);
    EXPECT_EQ (first->globalSettings, second->globalSettings);
    EXPECT_EQ (ZelvCommonParameterManager::getReferenceCount(), 2);
    EXPECT_NE (first->source, second->source);
    EXPECT_NE (first->midiMapper, second->midiMapper);

    EXPECT_EQ (first->lookAndFeel, second->lookAndFeel);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first->lookAndFeel);

    first.reset();
    EXPECT_EQ (ZelvCommonParameterManager::instance(), second->globalSettings);
    EXPECT_EQ (ZelvLookAndFeel::getInstance(), second->lookAndFeel);
    second.reset();
    EXPECT_EQ (ZelvCommonParameterManager::instance(), nullptr);
    EXPECT_EQ (ZelvCommonParameterManager::getReferenceCount(), 0);
    EXPECT_EQ (ZelvLookAndFeel::getInstance(), nullptr);
    EXPECT_EQ (dynamic_cast<ZelvLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (ZelvContextTest, DialogRequestsReachTheHubOnlyWhileAnEditorIsOpen)
{
    const auto context = ZelvContext::createForTest ({});
    RecordingHub hub;

    // No editor: dropped, and opening one later shows nothing.
    context->showConfirmation ("_title", "_text", "_yes", "_no", someConfirmationHandler);
    context->showMessage ("_error", "_oops");
    context->showMidiConfRenameDialog (someRenameHandler, "Chanter 1");
    context->uiHub = &hub;
    zelvtest::pumpMessages (20);
    EXPECT_THAT (hub.list(), IsEmpty());

    context->showConfirmation ("_title", "_text", "_yes", "_no", someConfirmationHandler);
    context->showMessage ("_error", "_oops");
    context->showMidiConfRenameDialog (someRenameHandler, "Chanter 1");

    EXPECT_THAT (hub.list(), ElementsAre ("confirmation _title _text _yes _no", "message _error _oops", "rename Chanter 1"));
    EXPECT_THAT (hub.handlers, ElementsAre (someConfirmationHandler));
    EXPECT_THAT (hub.renameHandlers, ElementsAre (someRenameHandler));
}

TEST_F (ZelvContextTest, RequestsFromOtherThreadsAreShownOnTheMessageThreadWhileTheContextLives)
{
    auto context = ZelvContext::createForTest ({});
    RecordingHub hub;
    context->uiHub = &hub;

    std::thread ([&context] { context->showMessage ("_from", "_worker"); }).join();
    EXPECT_THAT (hub.list(), IsEmpty());
    EXPECT_TRUE (zelvtest::pumpUntil ([&hub] { return hub.calls.size() == 1; }));
    EXPECT_THAT (hub.list(), ElementsAre ("message _from _worker"));

    std::thread ([&context] { context->showMessage ("_too", "_late"); }).join();
    context.reset();
    zelvtest::pumpMessages (20);
    EXPECT_EQ (hub.calls.size(), 1);
}

class FakePlayHead final : public juce::AudioPlayHead
{
public:
    explicit FakePlayHead (juce::Optional<PositionInfo> p) : position (std::move (p)) {}
    juce::Optional<PositionInfo> getPosition() const override { return position; }

private:
    juce::Optional<PositionInfo> position;
};

TEST_F (ZelvContextTest, HostPlayingFollowsThePlayHeadUnlessTheHostIsMainStage)
{
    juce::AudioPlayHead::PositionInfo stopped, playing;
    playing.setIsPlaying (true);

    FakePlayHead noPosition ({}), stoppedHead (stopped), playingHead (playing);

    struct Case
    {
        const char* what;
        bool withProcessor, mainStage;
        juce::AudioPlayHead* playHead;
        bool expected;
    };

    const Case cases[] = {
        { "no processor", false, false, nullptr, false },
        { "no play head", true, false, nullptr, false },
        { "no position", true, false, &noPosition, false },
        { "stopped", true, false, &stoppedHead, false },
        { "playing", true, false, &playingHead, true },
        { "MainStage, stopped", true, true, &stoppedHead, true },
        { "MainStage, no processor", false, true, nullptr, true },
    };

    for (const auto& c : cases)
    {
        ZelvaneAudioProcessor processor;
        processor.setPlayHead (c.playHead);

        const auto context = ZelvContext::createForTest ({ c.withProcessor ? &processor : nullptr, c.mainStage });
        EXPECT_EQ (context->isHostPlaying(), c.expected) << c.what;
    }
}
}
