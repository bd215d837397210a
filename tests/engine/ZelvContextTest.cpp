/*
 * Creates contexts over temporary folders and checks what instances share, what they own and what
 * is left once they close. Text, settings and look-and-feel objects are compared by pointer
 * between instances, and released ones are looked up through their static accessors. Dialog
 * requests travel from a context to the hub in its uiHub member, and the message pump has to run
 * before requests from another thread can arrive. The last two tests force the standalone kind
 * over folders of their own. They close the context before reading the files back, so whatever
 * closing writes is covered too.
 */
#include "engine/ZelvContext.h"

#include "midi/MidiMapper.h"
#include "params/ZelvCommonParameterManager.h"

#include "engine/ZelvLibrary.h"
#include "params/Translation.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"
#include "engine/ZelvSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvPresetSelection.h"
#include "ui/ZelvLookAndFeel.h"
#include "ui/ZelvUiHub.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "ParameterTestSupport.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gmock/gmock.h>

#include <map>
#include <thread>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Turns each request into one line of text in call order and keeps the handler pointers beside it.
// It never answers a handler, so the tests can pass pointers that refer to no object.
class RecordingHub final : public ZelvUiHub
{
public:
    void showConfirmation (const juce::String& title, const juce::String& text, const juce::String& yes,
                           const juce::String& no, ConfirmationDialogCallbackHandler* handler) override
    {
        // The parts are joined by single spaces, so the arguments "_title", "_text", "_yes" and
        // "_no" give "confirmation _title _text _yes _no". The expected strings in the tests
        // depend on this exact layout.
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

    void showPresetChooser (int mode) override { calls.add ("chooser " + juce::String (mode)); }

    // Copies the calls into a std::vector because the gMock matchers ElementsAre and IsEmpty need
    // a standard-style container, which juce::StringArray is not.
    std::vector<juce::String> list() const { return { calls.begin(), calls.end() }; }

    juce::StringArray calls;
    std::vector<ConfirmationDialogCallbackHandler*> handlers;
    std::vector<MidiConfRenameDialogCallbackHandler*> renameHandlers;
};

// Stand-ins for the asking objects: only their addresses travel.
auto* const someConfirmationHandler = reinterpret_cast<ConfirmationDialogCallbackHandler*> (0x1000);
// Neither pointer may be dereferenced, so a hub double used with them has to store or compare them
// and nothing more.
auto* const someRenameHandler = reinterpret_cast<MidiConfRenameDialogCallbackHandler*> (0x2000);

// The base class supplies the temporary folders; a test that needs files in them writes those
// files before it creates its context.
class ZelvContextTest : public zelvtest::TempFoldersTest {};

// The folder getters are static, so their values can be read without a context. The inner block
// ends the first context to show that its values stay, and a second set of folders then shows that
// a later context replaces them.
TEST_F (ZelvContextTest, FoldersAreSetByEveryContextAndOutliveIt)
{
    {
        const auto context = ZelvContext::createForTest ({});
        // The factory folder is given without a closing slash, while the user and temporary
        // folders end in "/". Code that appends a file name to one of them has to respect that
        // difference.
        EXPECT_EQ (ZelvContext::factoryLibraryFolder(), folders.factoryLibrary().getFullPathName());
        EXPECT_EQ (ZelvContext::userDataFolder(), folders.userData().getFullPathName() + "/");
        EXPECT_EQ (ZelvContext::tempFolder(), folders.temp().getFullPathName() + "/");
    }

    EXPECT_EQ (ZelvContext::userDataFolder(), folders.userData().getFullPathName() + "/");

    // These folders take over from the fixture's own, and the getters are read again after a new
    // context has been created over them.
    zelvtest::TempFolders others;
    const auto context = ZelvContext::createForTest ({});
    EXPECT_EQ (ZelvContext::userDataFolder(), others.userData().getFullPathName() + "/");
    EXPECT_EQ (ZelvContext::factoryLibraryFolder(), others.factoryLibrary().getFullPathName());
}

TEST_F (ZelvContextTest, LibraryHoldsTheFactoryPackagesBeforeTheUserPackages)
{
    // Both files have to exist before the context is created, because the library is inspected
    // right after that with no rescan in between.
    zelvtest::writeText (folders.userData().getChildFile ("mine.CHT"), "x");
    zelvtest::writeText (folders.factoryLibrary().getChildFile ("Drones/factory.DRO"), "x");

    const auto context = ZelvContext::createForTest ({});
    ASSERT_NE (context->library, nullptr);
    // The two folders, then the engine's embedded valve-noise package.
    ASSERT_EQ (context->library->getNumPackages(), 3);
    // The file lies in the sub-folder "Drones" but is listed by its bare name, "factory.DRO".
    // Index 0 also fixes the order: the factory folder comes before the user folder.
    EXPECT_THAT (std::vector<juce::String> (context->library->getPackage (0)->droneFiles.begin(),
                                            context->library->getPackage (0)->droneFiles.end()),
                 ElementsAre ("factory.DRO"));
    // A package path has no closing slash, unlike the value of userDataFolder().
    EXPECT_EQ (context->library->getPackage (1)->path, folders.userData().getFullPathName());
    // Three packages but two folders: the embedded package is counted as a package and not as a
    // folder.
    EXPECT_EQ (context->library->getFolders().size(), 2);
}

TEST_F (ZelvContextTest, InstancesShareTheTextServicesAndOwnTheirRegistries)
{
    // One dictionary file gives exactly one language, the count that is checked through the second
    // instance at the end of the test.
    zelvtest::writeDictionary (folders.factoryLibrary(), "en.ZVD", "english", { { "_general", "General" } });

    auto first = ZelvContext::createForTest ({});
    auto second = ZelvContext::createForTest ({});

    // Equal pointers mean one shared object. The registries, libraries and additional instruments
    // further down must differ, or an edit in one plug-in instance would show up in another.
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
    // A key without a translation comes back unchanged, so the lookup gives a usable text even
    // when a dictionary lacks the entry.
    EXPECT_EQ (second->getTranslation()->translate ("_missing"), "_missing");
    EXPECT_NE (second->source, nullptr);
}

// Follows the reference count from 2 to 0. Closing the first instance must leave the shared
// objects alive for the second, and closing the second must clear the static instances.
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
    // JUCE keeps one default look-and-feel for the whole process, so the shared object is also
    // what components without a look of their own will use.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first->lookAndFeel);

    first.reset();
    EXPECT_EQ (ZelvCommonParameterManager::instance(), second->globalSettings);
    EXPECT_EQ (ZelvLookAndFeel::getInstance(), second->lookAndFeel);
    second.reset();
    EXPECT_EQ (ZelvCommonParameterManager::instance(), nullptr);
    EXPECT_EQ (ZelvCommonParameterManager::getReferenceCount(), 0);
    EXPECT_EQ (ZelvLookAndFeel::getInstance(), nullptr);
    // JUCE falls back to a look-and-feel of its own when none is set. The cast gives null for that
    // one, which shows that the process default no longer points at the released object.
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
    // Pumping gives a request that had been queued instead of dropped the chance to appear, so the
    // empty list proves more than a check made at once would.
    zelvtest::pumpMessages (20);
    EXPECT_THAT (hub.list(), IsEmpty());

    // These calls come from the message thread and the list is checked without pumping, so they
    // must reach the hub before they return.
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

    // The join makes sure the request has been made before the list is read. The list is still
    // empty then, because a worker thread may queue a dialog but not show it.
    std::thread ([&context] { context->showMessage ("_from", "_worker"); }).join();
    EXPECT_THAT (hub.list(), IsEmpty());
    EXPECT_TRUE (zelvtest::pumpUntil ([&hub] { return hub.calls.size() == 1; }));
    EXPECT_THAT (hub.list(), ElementsAre ("message _from _worker"));

    // The request is queued while the context lives and the context closes before the queue is
    // pumped. The delivery has to notice that, so the count stays at 1 from the earlier message.
    std::thread ([&context] { context->showMessage ("_too", "_late"); }).join();
    context.reset();
    zelvtest::pumpMessages (20);
    EXPECT_EQ (hub.calls.size(), 1);
}

// Covers both ways to reach a hub that is gone: a request already queued when it was deleted, and
// a new one made afterwards. Nothing is asserted after the last pump; the test passes by getting
// through it without a crash.
TEST_F (ZelvContextTest, AHubDeletedWhileRegisteredIsNeverReached)
{
    auto context = ZelvContext::createForTest ({});
    auto hub = std::make_unique<RecordingHub>();
    context->uiHub = hub.get();

    std::thread ([&context] { context->showMessage ("_from", "_worker"); }).join();
    hub.reset();

    // The uiHub member follows the component's lifetime and reads as null after the deletion, so
    // the owner of a hub need not unregister it first.
    EXPECT_EQ (context->uiHub.getComponent(), nullptr);
    context->showMessage ("_error", "_oops");
    zelvtest::pumpMessages (20);
}

// Reports the fixed position it was given. An empty Optional stands for a host that has a play
// head but supplies no position.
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
    // A new PositionInfo is not playing, so "stopped" needs no setup.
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

    // Outside MainStage, the answer is true just when a processor, a play head, a position and its
    // playing flag are all there; the first five rows remove one link at a time. With the
    // MainStage flag the answer is true even when stopped or without a processor.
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
        // A new processor for each row keeps the previous play head from carrying over. It is
        // declared before the context, so it is destroyed after the context that was given its
        // address.
        ZelvaneAudioProcessor processor;
        processor.setPlayHead (c.playHead);

        const auto context = ZelvContext::createForTest ({ c.withProcessor ? &processor : nullptr, c.mainStage });
        EXPECT_EQ (context->isHostPlaying(), c.expected) << c.what;
    }
}

// Every setting of the preferences file, away from its default, through ten starts and closes of
// the standalone program (with its metronome and the factory library's three languages).
TEST (ZelvContextRestartTest, EveryPreferenceSurvivesTenRestartsUnchanged)
{
    // This gives an unused path and creates nothing there; creating the sub-folders below also
    // creates their parent.
    const auto root = juce::File::createTempFile ("zelvrestart");
    const ZelvFolders::ScopedOverride folders ({ zelvtest::builtFactoryLibrary(), root.getChildFile ("user"),
                                                 root.getChildFile ("temp") });
    root.getChildFile ("user").createDirectory();
    root.getChildFile ("temp").createDirectory();
    const ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
    const auto prefs = root.getChildFile ("user").getChildFile ("zv_local_prefs.xml");

    // The values differ from one another where the types allow it, so a setting read from or
    // written to the wrong attribute is likely to show. The file has to be in place before the
    // first context starts.
    prefs.replaceWithText (R"(<ZELV_CONFIG latestVersion="04010700" skipVersion="1" remindDate="748913" language="2"
        notation="1" audioChannelSplit="2" touchScreen="1" lastPresetFile="/home/piper/tunes/mine.PST"
        audioLastFolder="/home/piper/recordings">
      <METRONOME volume="2.5" tempo="97.0" sync="3" mesure="5"/>
      <MUSICREADER articulation="100.0" transposition="-3.0" LastFile="/home/piper/tunes/reel.bww"/>
    </ZELV_CONFIG>)");

    juce::String afterFirst;

    for (int start = 1; start <= 10; ++start)
    {
        SCOPED_TRACE (start);
        {
            // The block ends the context before the file is parsed, so the checks see what is on
            // disk after a complete start and close.
            const auto context = ZelvContext::createForTest ({});
            ASSERT_NE (context->source, nullptr);
            zelvtest::pumpMessages (100);
        }

        const auto written = juce::parseXML (prefs);
        ASSERT_NE (written, nullptr);
        const auto* metronome = written->getChildByName ("METRONOME");
        const auto* reader = written->getChildByName ("MUSICREADER");
        ASSERT_NE (metronome, nullptr);
        ASSERT_NE (reader, nullptr);

        // Numbers are compared as values, not as text, so the program is free to write 97.0 in
        // another form. The exact text is compared from the second start on.
        EXPECT_EQ (metronome->getDoubleAttribute ("tempo"), 97.0);
        EXPECT_EQ (metronome->getDoubleAttribute ("volume"), 2.5);
        EXPECT_EQ (metronome->getIntAttribute ("sync"), 3);
        EXPECT_EQ (metronome->getIntAttribute ("mesure"), 5);
        EXPECT_EQ (reader->getDoubleAttribute ("articulation"), 100.0);
        EXPECT_EQ (reader->getDoubleAttribute ("transposition"), -3.0);
        EXPECT_EQ (reader->getStringAttribute ("LastFile"), "/home/piper/tunes/reel.bww");
        EXPECT_EQ (written->getIntAttribute ("language"), 2);
        EXPECT_EQ (written->getIntAttribute ("notation"), 1);
        EXPECT_EQ (written->getIntAttribute ("audioChannelSplit"), 2);
        EXPECT_EQ (written->getIntAttribute ("touchScreen"), 1);
        EXPECT_EQ (written->getStringAttribute ("latestVersion"), "04010700");
        EXPECT_EQ (written->getIntAttribute ("skipVersion"), 1);
        EXPECT_EQ (written->getIntAttribute ("remindDate"), 748913);
        EXPECT_EQ (written->getStringAttribute ("lastPresetFile"), "/home/piper/tunes/mine.PST");
        EXPECT_EQ (written->getStringAttribute ("audioLastFolder"), "/home/piper/recordings");

        // After the first start the file is the program's own text, and it stays that text.
        if (start == 1)
            afterFirst = prefs.loadFileAsString();
        else
            EXPECT_EQ (prefs.loadFileAsString(), afterFirst);
    }

    root.deleteRecursively();
}

// The standalone program over a user folder it cannot write (a full disk, a folder of another
// user): the saves fail, the user is told once, and the files there stay as they were.
TEST (ZelvContextUnwritableTest, AnUnwritableUserFolderIsToldOnceAndItsFilesStayAsTheyWere)
{
    const auto root = juce::File::createTempFile ("zelvunwritable");
    const auto user = root.getChildFile ("user");
    const ZelvFolders::ScopedOverride folders ({ zelvtest::builtFactoryLibrary(), user, root.getChildFile ("temp") });
    user.createDirectory();
    root.getChildFile ("temp").createDirectory();
    const ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
    // The recorder is declared before the contexts, so it is listening while they start and while
    // they close.
    const zelvtest::RecordingNotices notices;

    // A first run leaves every file of the user folder behind.
    {
        const auto context = ZelvContext::createForTest ({});
        context->globalSettings->getBoolParameter ("NEED_INIT")->setBoolValue (false, false, false);
        // Shows that the same save succeeds while the folder can be written, so the later failure
        // comes from the folder and not from the preset code.
        ASSERT_TRUE (context->getSource()->getPresetSelection().saveCurrentPreset());
        zelvtest::pumpMessages (50);
    }

    // Keeps the whole text of each file under its name; the end of the test compares against this
    // copy.
    std::map<juce::String, juce::String> before;
    for (const auto& file : user.findChildFiles (juce::File::findFiles, false, "*"))
        before[file.getFileName()] = file.loadFileAsString();
    ASSERT_GE (before.size(), 4u);  // preferences, presets, MIDI configuration, program changes
    // Notices from the first run are left out by counting from this index on.
    const auto toldBefore = notices.notices().size();

    {
        // The context below is declared after this object and so closes first. Anything it tries
        // to save while closing still meets the unwritable folder.
        zelvtest::UnwritableFolder unwritable (user);

        // Some systems or accounts can write regardless of folder permissions. The saves would
        // then succeed and the test would prove nothing, so it is skipped.
        if (! unwritable.isUnwritable())
        {
            root.deleteRecursively();
            GTEST_SKIP() << "this system lets every folder be written";
        }

        const auto context = ZelvContext::createForTest ({});
        auto* source = context->getSource();
        // Four changes or saves follow, touching preferences, presets and an instance parameter.
        // Their results are not checked, because the point is that several failures together lead
        // to a single notice.
        context->globalSettings->getBoolParameter ("TOUCH_SCREEN")->setBoolValue (true, false, false);
        source->getPresetSelection().saveCurrentPreset();
        source->getPresetSelection().savePreset ("Another", -1, "Mine", false, false);
        context->getParameterRegistry()->getBoolParameter ("TEMPERED")->setBoolValue (true, false, false);
        zelvtest::pumpMessages (50);

        int namingTheFolder = 0;
        // Counts the new notices whose text contains the folder's path, so a notice about
        // something else does not disturb the result.
        for (size_t i = toldBefore; i < notices.notices().size(); ++i)
            namingTheFolder += notices.notices()[i].text.contains (user.getFullPathName()) ? 1 : 0;
        EXPECT_EQ (namingTheFolder, 1);
    }

    for (const auto& [name, text] : before)
        EXPECT_EQ (user.getChildFile (name).loadFileAsString(), text) << name;
    // An equal file count shows that the failed saves left no additional file behind, which
    // comparing the old files alone would miss.
    EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false, "*").size(), (int) before.size());

    root.deleteRecursively();
}
}
