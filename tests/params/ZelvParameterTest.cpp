/*
 * Checks what the parameter types have in common: the name shown to a host, the change messages
 * for listeners, the calls to an owner and registration with a processor. A table of setters, one
 * per type, lets the same assertions run over all six. The thread that makes a change decides the
 * path: on the message thread the owner is told within the call, on the audio thread this depends
 * on the owner, and on another host thread it is left to the message thread. Tests that start a
 * thread therefore pump messages before their final counts.
 */
#include "params/ZelvParameter.h"

#include "platform/ZelvAudioThread.h"
#include "platform/ZelvDeliverable.h"
#include "midi/MidiAssignment.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "ParameterTestSupport.h"
#include "RealTimeCheck.h"
#include "TempFolders.h"

#include <functional>
#include <memory>
#include <thread>

namespace
{
class ZelvParameterTest : public zelvtest::TempFoldersTest
{
protected:
    // Writes the dictionary before building the services on that folder. The pointer returned
    // belongs to services and is valid until TearDown or the next call.
    Translation* translationWith (zelvtest::TextPairs entries)
    {
        zelvtest::writeDictionary (folders.factoryLibrary(), "en.ZVD", "english", entries);
        services = std::make_unique<zelvtest::SharedTextServices> (folders.factoryLibrary());
        return services->translation;
    }

    void TearDown() override { services.reset(); }

    std::unique_ptr<zelvtest::SharedTextServices> services;
};

TEST_F (ZelvParameterTest, HostNamesAreCutAndLoseTheirAccentedCapitals)
{
    auto* translation = translationWith ({ { "_general", "General" },
                                           { "_volume", "Volume" },
                                           { "_long_group", "A group name of twenty" },
                                           { "_long_label", "and label 14" },
                                           { "_accent_group", "Équilibre Ámbito" },
                                           { "_accent_label", "éÉá" } });
    struct Case
    {
        const char* group;
        const char* label;
        const char* hostCode;  // nullptr: not registered
        int maximumLength;
        const char* expected;
    };

    // A host code is cut to one character less than the maximum: 8 leaves all seven letters, 4
    // leaves ABC, and 1 or 0 leaves nothing. The 37-character name is cut at the front instead, by
    // 37 - 32 = 5, so the end of the label survives. Accented capitals lose their accent and small
    // letters keep theirs, so éÉá becomes éEá.
    const Case cases[] = {
        { "_general", "_volume", "ABCDEFG", 8, "ABCDEFG" },
        { "_general", "_volume", "ABCDEFG", 4, "ABC" },
        { "_general", "_volume", "ABCDEFG", 1, "" },
        { "_general", "_volume", "ABCDEFG", 0, "" },
        { "_general", "_volume", nullptr, 16, "_volume" },  // the label key until the code is set, cut to 15
        { "_general", "_volume", nullptr, 64, "General - Volume" },
        { "_missing_group", "_missing", nullptr, 64, "_missing_group - _missing" },
        { "_long_group", "_long_label", nullptr, 32, "up name of twenty - and label 14" },  // last 32 of 37
        { "_accent_group", "_accent_label", nullptr, 64, "Equilibre Ambito - éEá" },
        { "_general", "_volume", "ÉTÁGE_1", 8, "ETAGE_1" },
    };

    zelvtest::BareProcessor processor;
    // In the standalone program registering doesn't hand the parameter to the processor. The
    // parameters below live on the stack, so a processor that owned them would delete them a
    // second time.
    ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);

    for (const auto& c : cases)
    {
        ZelvBoolParameter p ("ID", c.label, c.group, translation, false);

        if (c.hostCode != nullptr)
            p.registerForHost (nullptr, juce::CharPointer_UTF8 (c.hostCode), false, processor);

        EXPECT_EQ (p.getName (c.maximumLength), juce::CharPointer_UTF8 (c.expected)) << c.label << " " << c.maximumLength;
    }
}

TEST_F (ZelvParameterTest, FlagsSendAChangeOnlyWhenTheyChangeButALabelKeyAlways)
{
    ZelvBoolParameter p ("ID", "_label", "_group", nullptr, false);
    zelvtest::ChangeCounter changes (p);

    p.setHidden (true);
    p.setHidden (true);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_TRUE (p.isHidden());

    // A new parameter is already enabled, so this changes nothing and sends nothing.
    p.setEnabled (true);
    EXPECT_EQ (changes.take(), 0);
    p.setEnabled (false);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_FALSE (p.isEnabled());

    // The key is the one it already has, yet a change goes out, unlike for the flags above.
    p.setLabelKey ("_label");
    EXPECT_EQ (changes.take(), 1);
    p.setLabelKey ("_label");
    EXPECT_EQ (changes.take(), 1);
    p.setLabelKey ("_other");
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (p.getLabelKey(), "_other");
}

// One setter of each type: the same value again, a new value silently, a new value.
struct SetterCase
{
    const char* name;
    std::function<std::unique_ptr<ZelvParameter>()> make;
    std::function<void (ZelvParameter&, int step, bool silent)> set;  // step 0 sets the current value
};

// Each make gives the value that step 0 sets, so step 0 is no change: 5, false, the text 0, note
// 60 or item 1. Steps 1 and 2 each differ from the step before; for the bool they give true and
// then false again.
const SetterCase setterCases[] = {
    { "double",
      [] { return std::make_unique<ZelvDoubleParameter> ("D", "_l", "_g", nullptr, 0, 10, 1, 5, 0, 1, "", false, 1, 0); },
      [] (ZelvParameter& p, int step, bool silent) { static_cast<ZelvDoubleParameter&> (p).setDoubleValue (5 + step, silent, false); } },
    { "bool",
      [] { return std::make_unique<ZelvBoolParameter> ("B", "_l", "_g", nullptr, false); },
      [] (ZelvParameter& p, int step, bool silent) { static_cast<ZelvBoolParameter&> (p).setBoolValue (step % 2 == 1, silent, false); } },
    { "string",
      [] { return std::make_unique<ZelvStringParameter> ("S", "_l", "_g", nullptr, "0"); },
      [] (ZelvParameter& p, int step, bool silent) { static_cast<ZelvStringParameter&> (p).setValue (juce::String (step), silent); } },
    { "note",
      [] { return std::make_unique<ZelvNoteParameter> ("N", "_l", "_g", nullptr, 60, nullptr); },
      [] (ZelvParameter& p, int step, bool silent) { static_cast<ZelvNoteParameter&> (p).setNote (60 + step, silent); } },
    { "string enum",
      []
      {
          auto e = std::make_unique<ZelvStringEnumParameter> ("E", "_l", "_g", nullptr, true);
          for (int v = 1; v <= 3; ++v)
              e->addItem (v, "_item");
          e->setSelectedValue (1, true);
          return e;
      },
      [] (ZelvParameter& p, int step, bool silent) { static_cast<ZelvEnumParameter&> (p).setSelectedValue (1 + step, silent); } },
    { "note enum",
      []
      {
          auto e = std::make_unique<ZelvNoteEnumParameter> ("NE", "_l", "_g", nullptr, nullptr);
          for (int v = 1; v <= 3; ++v)
              e->addNoteItem (v, 60 + v, false);
          e->setSelectedValue (1, true);
          return e;
      },
      [] (ZelvParameter& p, int step, bool silent) { static_cast<ZelvEnumParameter&> (p).setSelectedValue (1 + step, silent); } },
};

TEST_F (ZelvParameterTest, SettersTellTheOwnerUnlessSilentAndSendNothingForAnUnchangedValue)
{
    for (const auto& c : setterCases)
    {
        SCOPED_TRACE (c.name);
        auto p = c.make();
        zelvtest::RecordingOwner owner;
        p->setOwner (&owner);
        zelvtest::ChangeCounter changes (*p);
        changes.take();

        c.set (*p, 0, false);
        EXPECT_EQ (owner.count(), 0);
        EXPECT_EQ (changes.take(), 0);

        // Silent spares the owner but not the listeners: the change message still goes out.
        c.set (*p, 1, true);
        EXPECT_EQ (owner.count(), 0);
        EXPECT_EQ (changes.take(), 1);

        c.set (*p, 2, false);
        ASSERT_EQ (owner.count(), 1);
        EXPECT_EQ (owner.changed[0], p.get());
        EXPECT_EQ (changes.take(), 1);
    }
}

TEST_F (ZelvParameterTest, OnTheAudioThreadSettersTakeNoLockAndTheMessageThreadSendsTheChange)
{
    for (const bool ownerReactsAtOnce : { true, false })
    {
        for (const auto& c : setterCases)
        {
            SCOPED_TRACE (juce::String (c.name) + (ownerReactsAtOnce ? ", owner reacting at once" : ", message-thread owner"));
            auto p = c.make();
            auto gone = c.make();  // flagged, then deleted before the message thread comes round
            zelvtest::RecordingOwner owner (ownerReactsAtOnce);
            // Room is made beforehand because the owner records its calls in this vector on the
            // audio thread, where growing it would allocate. Three calls are expected, so four
            // places are enough.
            owner.changed.reserve (4);
            p->setOwner (&owner);
            gone->setOwner (&owner);
            zelvtest::ChangeCounter changes (*p);
            changes.take();
            int locks = -1, toldOnTheAudioThread = -1;

            std::thread audio ([&]
            {
                // Marks this thread as the audio thread for as long as the lambda runs; without it
                // the setters would treat the calls as coming from some other thread.
                const ZelvAudioThread::Scope audioThread;
                const zelvtest::ScopedRealTimeCheck check;
                c.set (*p, 1, false);
                c.set (*p, 2, false);
                c.set (*gone, 1, false);
                // Read while the check is still active, into plain ints that the test thread looks
                // at after the join.
                locks = check.getLocks();
                toldOnTheAudioThread = owner.count();
            });
            audio.join();
            gone.reset();

            if (zelvtest::ScopedRealTimeCheck::isAvailable())
            {
                EXPECT_EQ (locks, 0);
            }

            int received = 0;
            // take clears the count, so its results are added up in received; otherwise the
            // message that ends the wait would be lost.
            EXPECT_TRUE (zelvtest::pumpUntil ([&] { return (received += changes.take()) > 0; }));
            // Waits three more intervals of the pump, so that a second message, if one was sent,
            // would arrive and be counted.
            zelvtest::pumpMessages (3 * ZelvChangeMessagePump::intervalMs);
            // For the bool, the two steps end on the value it began with, and one message is still
            // expected.
            EXPECT_EQ (received + changes.take(), 1) << "one message for both changes";

            if (ownerReactsAtOnce)
            {
                // Two changes to p and one to gone.
                EXPECT_EQ (toldOnTheAudioThread, 3) << "the owner is told at once";
                EXPECT_EQ (owner.count(), 3);
            }
            else
            {
                EXPECT_EQ (toldOnTheAudioThread, 0) << "the owner is never reached from the audio thread";
                // The pending change of gone is dropped with it, which leaves the one call for p.
                ASSERT_EQ (owner.count(), 1) << "once on the message thread, for both changes";
                EXPECT_EQ (owner.changed[0], p.get());
            }
        }
    }
}

// A host's own thread (its edit controller) never reaches an owner, whatever it reacts on: the
// message thread reacts, once for a burst of changes.
TEST_F (ZelvParameterTest, ChangesFromAHostThreadAreReactedToOnTheMessageThread)
{
    for (const bool ownerReactsAtOnce : { true, false })
    {
        SCOPED_TRACE (ownerReactsAtOnce ? "owner reacting at once" : "message-thread owner");
        ZelvDoubleParameter p ("D", "_l", "_g", nullptr, 0.0, 10.0, 1.0, 0.0, 0, 1.0, "", false, 1.0, 0.0);
        zelvtest::RecordingOwner owner (ownerReactsAtOnce);
        p.setOwner (&owner);

        // No audio scope is set here, so this counts as some other thread of the host.
        std::thread host ([&]
        {
            // Host values run from 0 to 1 over the range 0 to 10, so 0.1 to 0.5 give 1 to 5 and
            // the last one leaves 5.0.
            for (int i = 1; i <= 5; ++i)
                p.setValue ((float) i / 10.0f);
        });
        host.join();
        // Zero for both owners: even one that reacts at once isn't called from this thread.
        EXPECT_EQ (owner.count(), 0);

        EXPECT_TRUE (zelvtest::pumpUntil ([&] { return owner.count() > 0; }));
        zelvtest::pumpMessages (3 * ZelvChangeMessagePump::intervalMs);
        EXPECT_EQ (owner.count(), 1);
        EXPECT_EQ (p.getDoubleValue(), 5.0);
    }
}

TEST_F (ZelvParameterTest, InTheStandaloneProgramNothingReachesAHost)
{
    ZelvDeliverable::ScopedForce standalone (ZelvDeliverable::Kind::standalone);
    zelvtest::BareProcessor processor;
    MidiAssignment assignment ("B", "_l", "_g");
    ZelvBoolParameter p ("B", "_l", "_g", nullptr, false);
    zelvtest::HostRecorder host (p);

    // The call still stores the assignment, the meta flag and the code used as the name, as the
    // expectations show; what it leaves out is the hand-over to the processor.
    p.registerForHost (&assignment, "BBBBBBB", true, processor);
    p.beginChangeGesture();
    p.setBoolValue (true, false, false);
    p.endChangeGesture();

    EXPECT_FALSE (p.isHostVisible());
    EXPECT_TRUE (p.isMetaParameter());
    EXPECT_EQ (p.getMidiAssignment(), &assignment);
    EXPECT_EQ (p.getName (8), "BBBBBBB");
    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_TRUE (host.events.isEmpty());
}

TEST_F (ZelvParameterTest, InThePlugInARegisteredParameterBelongsToTheProcessor)
{
    ZelvDeliverable::ScopedForce plugin (ZelvDeliverable::Kind::plugin);
    zelvtest::BareProcessor processor;
    // Not deleted here: after the registration the processor owns it and deletes it when the test
    // ends.
    auto* p = new ZelvBoolParameter ("B", "_l", "_g", nullptr, false);

    p->registerForHost (nullptr, "BBBBBBB", false, processor);

    EXPECT_TRUE (p->isHostVisible());
    ASSERT_EQ (processor.getParameters().size(), 1);
    EXPECT_EQ (processor.getParameters()[0], p);
    EXPECT_EQ (p->getParameterID(), "B");
}
}
