/*
 * Checks how a chanter controller definition is read from XML text and from an entry of a library
 * package. The text tests go through parsed, which fills a fresh definition; the package tests
 * build a zip in memory, open it as a ZelvLibraryPackage and construct the definition from an
 * entry name. Two results are kept apart: the valid flag of the definition and the notices told to
 * the user, which RecordingNotices collects.
 */
#include "midi/MidiControllerDefinition.h"

#include "engine/ZelvLibraryPackage.h"

#include "LibraryFixtures.h"
#include "TestDoubles.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Copies the notes into a std::vector, so that ElementsAre and the vectors of the case table can
// be compared with them.
std::vector<int> notesOf (const MidiControllerDefinition& definition)
{
    return { definition.notes.begin(), definition.notes.end() };
}

MidiControllerDefinition parsed (const juce::String& text)
{
    MidiControllerDefinition definition;
    definition.readXml (text);
    return definition;
}

TEST (MidiControllerDefinitionTest, ReadsEveryAttributeAndKeepsNotesRelativeToTheFundamental)
{
    // Neither the root's tag nor the children's matters: NOTE and key both give a note, and the
    // extra attribute is passed over. With the fundamental 62, the notes 62, 64 and 66 are stored
    // as 0, 2 and 4.
    const auto definition = parsed (R"(<?xml version="1.0" encoding="ISO-8859-1"?>
        <anything name="Practice chanter" id="7" fondamental="62" chanterchannel="3"
                  controlchannel="-2" bourdon="40">
          <NOTE midi="62"/><key midi="64"/><NOTE midi="66" other="x"/>
        </anything>)");

    EXPECT_TRUE (definition.valid);
    EXPECT_EQ (definition.name, "Practice chanter");
    EXPECT_EQ (definition.id, 7);
    EXPECT_EQ (definition.fundamental, 62);
    EXPECT_EQ (definition.chanterChannel, 3);
    EXPECT_EQ (definition.controlChannel, -2);
    EXPECT_EQ (definition.droneNote, 40);
    EXPECT_THAT (notesOf (definition), ElementsAre (0, 2, 4));
    // The search is by relative note: 4 stands for MIDI 66 and is the third entry, while 1 (MIDI
    // 63) is not in the list and gives -1.
    EXPECT_EQ (definition.indexOfNote (4), 2);
    EXPECT_EQ (definition.indexOfNote (1), -1);
}

TEST (MidiControllerDefinitionTest, AbsentAttributesTakeTheirDefaultsAndNotesCountFromMinusOne)
{
    // The blank in " 70" does not spoil the number. Without a fundamental the offset is still
    // taken, from -1, so 70 - (-1) = 71 and 72 - (-1) = 73.
    const auto definition = parsed (R"(<C name="Bare" id="12abc"><N midi=" 70"/><N midi="72"/></C>)");

    EXPECT_TRUE (definition.valid);
    EXPECT_EQ (definition.id, 12);  // the leading integer of the text
    EXPECT_EQ (definition.fundamental, -1);
    EXPECT_EQ (definition.chanterChannel, -1);
    EXPECT_EQ (definition.controlChannel, -1);
    EXPECT_EQ (definition.droneNote, -1);
    EXPECT_THAT (notesOf (definition), ElementsAre (71, 73));
}

TEST (MidiControllerDefinitionTest, ANameAnIdAndOnlyGoodNotesMakeADefinitionValid)
{
    struct Case
    {
        const char* text;
        bool valid;
        std::vector<int> notes;
    };

    // A definition needs a non-empty name, an id other than -1 and no bad note, but it may have no
    // notes at all. A note such as -1, -3 or 128, or one without a midi attribute, is left out
    // while the good ones around it stay: 70, -1, 72 against 70 gives 0 and 2, with valid false.
    const Case cases[] = {
        { R"(<C name="A" id="1" fondamental="70"><N midi="70"/></C>)", true, { 0 } },
        { R"(<C name="A" id="1" fondamental="70"/>)", true, {} },
        { R"(<C id="1" fondamental="70"><N midi="70"/></C>)", false, { 0 } },
        { R"(<C name="" id="1" fondamental="70"><N midi="70"/></C>)", false, { 0 } },
        { R"(<C name="A" fondamental="70"><N midi="70"/></C>)", false, { 0 } },
        { R"(<C name="A" id="-1" fondamental="70"><N midi="70"/></C>)", false, { 0 } },
        { R"(<C name="A" id="1" fondamental="70"><N midi="70"/><N midi="-1"/><N midi="72"/></C>)", false, { 0, 2 } },
        { R"(<C name="A" id="1" fondamental="70"><N midi="70"/><N note="72"/></C>)", false, { 0 } },
        { R"(<C name="A" id="1" fondamental="70"><N midi="128"/><N midi="-3"/></C>)", false, {} },
    };

    for (const auto& c : cases)
    {
        const auto definition = parsed (c.text);
        EXPECT_EQ (definition.valid, c.valid) << c.text;
        EXPECT_EQ (notesOf (definition), c.notes) << c.text;
    }
}

TEST (MidiControllerDefinitionTest, ATextWithoutARootElementChangesNothing)
{
    // The last text is never closed, so it has no usable root although its name and id come first;
    // neither may reach the definition.
    for (const char* text : { "", "not xml at all", "<C name=\"A\" id=\"1\"><N midi=\"70\"/>" })
    {
        const auto definition = parsed (text);
        EXPECT_FALSE (definition.valid) << text;
        EXPECT_EQ (definition.id, -1) << text;
        EXPECT_TRUE (definition.name.isEmpty()) << text;
    }
}

TEST (MidiControllerDefinitionTest, ChannelsThatDoNotExistSelectNoneAndAreToldWithTheFile)
{
    struct Case { const char* channels; int chanter, control; bool told; };

    // A chanter channel of 15 and a control channel of -2 are still accepted, 16 and -3 are not. A
    // rejected channel becomes -1, as an absent one does, but only the rejected one is told; two
    // bad channels in one file give a single notice.
    const Case cases[] = {
        { R"(chanterchannel="15" controlchannel="-2")", 15, -2, false },
        { R"(chanterchannel="0" controlchannel="0")", 0, 0, false },
        { R"(chanterchannel="16")", -1, -1, true },
        { R"(chanterchannel="99" controlchannel="16")", -1, -1, true },
        { R"(controlchannel="-3")", -1, -1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        zelvtest::RecordingNotices notices;
        const auto archive = zelvtest::zipBytes ({ { "c.CTM", zelvtest::textBytes (
            "<C name=\"Chanter\" id=\"2\" fondamental=\"70\" " + juce::String (c.channels) + "><N midi=\"70\"/></C>") } });
        const ZelvLibraryPackage package (archive.getData(), (int) archive.getSize());

        const MidiControllerDefinition definition ("c.CTM", package);
        // A bad channel, unlike a bad note, leaves the definition valid.
        EXPECT_TRUE (definition.valid);
        EXPECT_EQ (definition.chanterChannel, c.chanter);
        EXPECT_EQ (definition.controlChannel, c.control);
        ASSERT_EQ (notices.notices().size(), c.told ? 1u : 0u);
        if (c.told)
            EXPECT_TRUE (notices.notices()[0].text.contains ("c.CTM"));
    }
}

TEST (MidiControllerDefinitionTest, ReadsItsEntryFromALibraryPackage)
{
    zelvtest::RecordingNotices notices;
    const auto archive = zelvtest::zipBytes (
        { { "controllers/chanter.CTM", zelvtest::textBytes (R"(<C name="Chanter" id="2" fondamental="70"><N midi="68"/></C>)") },
          { "empty.CTM", juce::MemoryBlock() } });
    const ZelvLibraryPackage package (archive.getData(), (int) archive.getSize());
    ASSERT_THAT (std::vector<juce::String> (package.controllerFiles.begin(), package.controllerFiles.end()),
                 ElementsAre ("controllers/chanter.CTM", "empty.CTM"));

    const MidiControllerDefinition good ("controllers/chanter.CTM", package);
    EXPECT_TRUE (good.valid);
    EXPECT_EQ (good.name, "Chanter");
    // 68 lies below the fundamental 70, so the relative note is negative: 68 - 70 = -2.
    EXPECT_THAT (notesOf (good), ElementsAre (-2));
    EXPECT_THAT (notices.notices(), IsEmpty());

    const MidiControllerDefinition empty ("empty.CTM", package);
    EXPECT_FALSE (empty.valid);
    ASSERT_EQ (notices.notices().size(), 1u);
    EXPECT_EQ (notices.notices()[0].title, "Controler MIDI file not found");
    EXPECT_EQ (notices.notices()[0].text, "empty.CTM");

    // The package reports an entry it cannot open itself; the definition only stays invalid.
    const MidiControllerDefinition missing ("gone.CTM", package);
    EXPECT_FALSE (missing.valid);
    EXPECT_EQ (notices.notices().size(), 2u);
}
}
