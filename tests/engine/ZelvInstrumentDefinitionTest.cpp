/*
 * Writes small definitions and audio files into a temporary folder, reads them through a library
 * package, and checks both what is parsed and what happens when samples are acquired. Parsing
 * gives names, notes and limited values without touching the audio, which is read on the first
 * acquire() and dropped after the last release(). Notices to the user are part of the result, so
 * tests count them and look for the file path in their text. The last test crosses two libraries
 * to show that loaded data is shared between instances through one cache.
 */
#include "engine/ZelvInstrumentDefinition.h"

#include "engine/ZelvLibrary.h"
#include "engine/ZelvSampleDataCache.h"

#include "LibraryFixtures.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gmock/gmock.h>

#include <cstring>
#include <limits>

using ::testing::IsEmpty;

namespace
{
// Shared setup: a temporary folder, a library over it and a recorder for notices. A test that
// declares its own RecordingNotices receives the notices there while that object lives, and the
// recorder here then stays empty.
class ZelvInstrumentDefinitionTest : public zelvtest::TempFoldersTest
{
protected:
    juce::File folder() const { return folders.userData(); }

    // A folder package over the user folder, as the scan makes it.
    ZelvLibraryPackage* package()
    {
        // Repeated calls give the same package for the same path, which lets tests compare the
        // pointer with getPackage().
        return library.getFolderPackage (folder().getFullPathName());
    }

    std::unique_ptr<ZelvInstrumentDefinition> definitionFromText (const juce::String& text)
    {
        // Each call overwrites the same file, and the definition reads it in its constructor, so a
        // test can go through many texts in a loop.
        zelvtest::writeText (folder().getChildFile ("test.CHT"), text);
        return std::make_unique<ZelvInstrumentDefinition> ("test.CHT", package());
    }

    // A definition with one sample whose file holds the given audio.
    std::unique_ptr<ZelvInstrumentDefinition> definitionWithAudio (const juce::String& fileName,
                                                                   const juce::MemoryBlock& audio,
                                                                   int end = 0)
    {
        // The audio is written before the definition exists, though it is first read at acquire().
        // An end of 0 leaves the loop end to be worked out from the file length.
        zelvtest::writeBytes (folder().getChildFile (fileName), audio);
        return definitionFromText (zelvtest::definitionText ("Test", { { "s", fileName, 60, 0, end } }));
    }

    ZelvLibrary library;
    zelvtest::RecordingNotices notices;
};

TEST_F (ZelvInstrumentDefinitionTest, ReadsNameBb3AndEverySampleValue)
{
    // Child tags are matched without regard to case, as the second sample shows, and each child of
    // the root becomes a sample whatever its tag, so EMPTY is the third.
    const auto definition = definitionFromText (R"(<?xml version="1.0" encoding="UTF-8"?>
<ZELV_INSTRUMENT NAME="Highland" Bb3="58">
  <SAMPLE>
    <NAME>A4</NAME><FILE>a4.wav</FILE><FREQ>466.16</FREQ><PITCH>1.01</PITCH><GAIN>0.5</GAIN>
    <NOTE>70</NOTE><START>100</START><END>900</END><CROSS>50</CROSS>
    <FIRSTM>3</FIRSTM><SECONDM>4</SECONDM><SEARCHMAX>1</SEARCHMAX>
  </SAMPLE>
  <sample><name>lower</name><file>l.wav</file><note>61</note></sample>
  <EMPTY/>
</ZELV_INSTRUMENT>)");

    EXPECT_EQ (definition->getName(), "Highland");
    EXPECT_EQ (definition->getBb3(), 58);
    EXPECT_EQ (definition->getEntryName(), "test.CHT");
    EXPECT_EQ (definition->getPackage(), package());
    ASSERT_EQ (definition->getNumSamples(), 3);

    const auto* a4 = definition->getSample (0);
    EXPECT_EQ (a4->getName(), "A4");
    EXPECT_EQ (a4->getFile(), "a4.wav");
    EXPECT_EQ (a4->getPackage(), package());
    EXPECT_DOUBLE_EQ (a4->getFrequency(), 466.16);
    EXPECT_DOUBLE_EQ (a4->getPitch(), 1.01);
    EXPECT_FLOAT_EQ (a4->getGain(), 0.5f);
    EXPECT_EQ (a4->getNote(), 70);
    EXPECT_EQ (a4->getLoopStart(), 100);
    EXPECT_EQ (a4->getLoopEnd(), 900);
    EXPECT_EQ (a4->getCrossFade(), 50);
    EXPECT_EQ (a4->getFirstMark(), 3);
    EXPECT_EQ (a4->getSecondMark(), 4);
    EXPECT_TRUE (a4->getSearchMaximum());
    // Reading a definition opens no audio: a4.wav does not exist here, and still no notice is
    // expected at the end.
    EXPECT_FALSE (a4->isLoaded());
    EXPECT_EQ (a4->getUseCount(), 0);

    const auto* lower = definition->getSample (1);
    EXPECT_EQ (lower->getName(), "lower");
    EXPECT_EQ (lower->getFile(), "l.wav");
    EXPECT_EQ (lower->getNote(), 61);

    const auto* empty = definition->getSample (2);
    // Elements that are left out take defaults: 1 for pitch and gain, so that they change nothing,
    // and 0 or empty text for the others checked here.
    EXPECT_EQ (empty->getName(), "");
    EXPECT_DOUBLE_EQ (empty->getFrequency(), 0.0);
    EXPECT_DOUBLE_EQ (empty->getPitch(), 1.0);
    EXPECT_FLOAT_EQ (empty->getGain(), 1.0f);
    EXPECT_EQ (empty->getLoopEnd(), 0);
    EXPECT_FALSE (empty->getSearchMaximum());

    EXPECT_EQ (definition->indexOfSample ("lower"), 1);
    // Tags ignore case but sample names do not, so "a4" does not find "A4" and the result is -1.
    EXPECT_EQ (definition->indexOfSample ("a4"), -1);
    EXPECT_THAT (notices.notices(), IsEmpty());
}

TEST_F (ZelvInstrumentDefinitionTest, RootAttributesMatchExactlyAndAnyRootTagIsRead)
{
    const auto lowerCaseName = definitionFromText (R"(<INSTRUMENT name="Quiet" bb3="1"><SAMPLE><NAME>Click</NAME></SAMPLE></INSTRUMENT>)");

    // The attributes name and bb3 differ from NAME and Bb3 in case, so they count as absent and
    // the defaults DEFAULT and 70 apply.
    EXPECT_EQ (lowerCaseName->getName(), "DEFAULT");
    EXPECT_EQ (lowerCaseName->getBb3(), 70);
    ASSERT_EQ (lowerCaseName->getNumSamples(), 1);
    EXPECT_EQ (lowerCaseName->indexOfSample ("Click"), 0);
    EXPECT_EQ (lowerCaseName->indexOfSample ("click"), -1);

    // An attribute that is present but unusable does not fall back to its default: the empty name
    // stays empty, and "x" parses to 0 rather than 70.
    const auto emptyName = definitionFromText (R"(<ZELV_INSTRUMENT NAME="" Bb3="x"/>)");
    EXPECT_EQ (emptyName->getName(), "");
    EXPECT_EQ (emptyName->getBb3(), 0);
}

TEST_F (ZelvInstrumentDefinitionTest, MissingEmptyOrMalformedDocumentsGiveAnEmptyDefinition)
{
    const juce::String unreadable[] = { "", "<ZELV_INSTRUMENT NAME=\"Broken\"><SAMPLE>", "plain words" };

    for (const auto& text : unreadable)
    {
        // A new recorder in each round keeps the count at one notice per file and keeps these
        // expected notices out of the fixture's recorder.
        const zelvtest::RecordingNotices told;
        const auto definition = definitionFromText (text);
        EXPECT_FALSE (definition->isReadable()) << text;
        // An unreadable document leaves the name empty, unlike a readable one without a NAME,
        // which is called DEFAULT. Bb3 keeps its 70 in both cases.
        EXPECT_EQ (definition->getName(), "") << text;
        EXPECT_EQ (definition->getBb3(), 70) << text;
        EXPECT_EQ (definition->getNumSamples(), 0) << text;

        // The user is told which file cannot be read.
        ASSERT_EQ (told.notices().size(), 1u) << text;
        EXPECT_TRUE (told.notices()[0].text.contains (package()->describeEntry (definition->getEntryName()))) << text;
    }

    EXPECT_THAT (notices.notices(), IsEmpty());

    // A file that does not exist is reported like a malformed one, here to the fixture's recorder
    // because no local one is alive.
    const ZelvInstrumentDefinition missing ("gone.DRO", package());
    EXPECT_FALSE (missing.isReadable());
    EXPECT_EQ (missing.getName(), "");
    EXPECT_EQ (missing.getBb3(), 70);
    EXPECT_EQ (notices.notices().size(), 1u);

    // A null package is a valid argument and gives a definition without samples.
    const ZelvInstrumentDefinition withoutPackage ("gone.DRO", nullptr);
    EXPECT_EQ (withoutPackage.getNumSamples(), 0);
}

TEST_F (ZelvInstrumentDefinitionTest, NumberTextsParseLikeTheirFormats)
{
    // One text with its value as an integer and as a real number. The real value is the one before
    // limiting, so the check further down applies the frequency range to it.
    struct Case
    {
        const char* text;
        int integer;
        double real;
    };

    // Both readings take the longest number at the start of the text and give 0 when there is
    // none. The integer reading stops at the "e" of "1e2" and gives 1, where the real one gives
    // 100. Integers too large for an int stop at its limits, while a real number too large for a
    // double counts as 0.
    const Case cases[] = {
        { "12", 12, 12.0 },        { "  -7", -7, -7.0 },   { "+5", 5, 5.0 },
        { "12abc", 12, 12.0 },     { "abc", 0, 0.0 },      { "", 0, 0.0 },
        { "3.75", 3, 3.75 },       { "1e2", 1, 100.0 },    { "99999999999", std::numeric_limits<int>::max(), 99999999999.0 },
        { "-99999999999", std::numeric_limits<int>::min(), -99999999999.0 }, { "1e999", 1, 0.0 }, { "nan", 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        // The element is built in memory with tags in mixed case, and no package is needed because
        // no audio is loaded.
        juce::XmlElement sample ("SAMPLE");
        sample.createNewChildElement ("note")->addTextElement (c.text);
        sample.createNewChildElement ("Freq")->addTextElement (c.text);
        sample.createNewChildElement ("SEARCHMAX")->addTextElement (c.text);

        const ZelvSampleDefinition definition (sample, nullptr);
        EXPECT_EQ (definition.getNote(), c.integer) << c.text;
        // Frequencies a real instrument cannot have are limited to 0 to 20000 Hz.
        EXPECT_DOUBLE_EQ (definition.getFrequency(), juce::jlimit (0.0, 20000.0, c.real)) << c.text;
        // The flag is set by any integer other than 0, so "-7" sets it, while "abc" and the empty
        // text, which parse to 0, do not.
        EXPECT_EQ (definition.getSearchMaximum(), c.integer != 0) << c.text;
    }
}

TEST_F (ZelvInstrumentDefinitionTest, ValuesNoRealInstrumentUsesAreLimitedAndTheFileIsNamedWithThem)
{
    struct Case { const char* tag; const char* text; double kept; };

    // Gain is kept within 0 to 16, frequency within 0 to 20000, and pitch within 1/16 to 16. A
    // pitch of 0 or below is replaced by 1 instead of the lower limit, whereas 0.001 is positive
    // and rises to 1/16. Negative loop starts and cross fades become 0.
    const Case cases[] = {
        { "GAIN", "3e38", 16.0 },    { "GAIN", "-2", 0.0 },      { "GAIN", "1e999", 0.0 },
        { "PITCH", "1e300", 16.0 },  { "PITCH", "0", 1.0 },      { "PITCH", "-3", 1.0 },    { "PITCH", "0.001", 1.0 / 16.0 },
        { "FREQ", "3e38", 20000.0 }, { "FREQ", "-440", 0.0 },
        { "START", "-100", 0.0 },    { "CROSS", "-5", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tag) + " " + c.text);
        const zelvtest::RecordingNotices told;
        // The second sample is there to show that limiting a value in one sample leaves its
        // neighbour alone.
        const auto definition = definitionFromText (
            "<ZELV_INSTRUMENT NAME=\"Loud\"><SAMPLE><NAME>a</NAME><" + juce::String (c.tag) + ">" + c.text + "</"
            + c.tag + "></SAMPLE><SAMPLE><NAME>b</NAME><GAIN>2</GAIN></SAMPLE></ZELV_INSTRUMENT>");

        const auto* sample = definition->getSample (0);
        const double values[] = { sample->getGain(), sample->getPitch(), sample->getFrequency(),
                                  (double) sample->getLoopStart(), (double) sample->getCrossFade() };
        // The tags stand in the same order as the values above, so the index of the matching tag
        // picks the value to compare.
        const char* const tags[] = { "GAIN", "PITCH", "FREQ", "START", "CROSS" };

        for (int i = 0; i < 5; ++i)
            if (juce::String (tags[i]) == c.tag)
                EXPECT_NEAR (values[i], c.kept, 1.0e-9);

        EXPECT_FLOAT_EQ (definition->getSample (1)->getGain(), 2.0f);  // the good sample is as it was

        // The text that is not a finite number is no value at all, and nothing to report.
        const bool reported = juce::String (c.text) != "1e999";
        ASSERT_EQ (told.notices().size(), reported ? 1u : 0u);
        if (reported)
        {
            // The notice has to name the file, the sample and the tag, which is what a user needs
            // to find the value in the definition.
            const auto text = told.notices()[0].text;
            EXPECT_TRUE (text.contains (package()->describeEntry ("test.CHT"))) << text;
            EXPECT_TRUE (text.contains ("\"a\": " + juce::String (c.tag))) << text;
        }
    }
}

TEST_F (ZelvInstrumentDefinitionTest, LoopEndDecidesHowMuchIsKept)
{
    // The loop end is the last sample of the loop, and one more sample is kept after it, so the
    // length is the end plus 2: an end of 500 keeps 502 samples. With 1000 samples the highest
    // possible end is 998. An end of 0 means that highest value, and 999 and 5000 are brought down
    // to it.
    struct Case
    {
        int end, expectedEnd, expectedLength;
    };

    // A file of 1000 samples: the sample after the loop end becomes a copy of the first.
    const Case cases[] = { { 0, 998, 1000 }, { 500, 500, 502 }, { 5000, 998, 1000 }, { 999, 998, 1000 }, { 998, 998, 1000 }, { 1, 1, 3 } };
    const auto audio = zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 1000));

    for (const auto& c : cases)
    {
        const auto definition = definitionWithAudio ("s.wav", audio, c.end);
        auto* sample = definition->getSample (0);
        sample->acquire();

        ASSERT_TRUE (sample->isLoaded()) << c.end;
        EXPECT_EQ (sample->getLoopEnd(), c.expectedEnd) << c.end;
        EXPECT_EQ (sample->getLength(), c.expectedLength) << c.end;

        const auto* data = sample->getBuffer();
        ASSERT_NE (data, nullptr);
        ASSERT_EQ (data->getNumSamples(), c.expectedLength);
        // Only the first channel gets the copy of its first sample after the loop end. The second
        // channel still has the file's own sample there, as the last check shows.
        EXPECT_EQ (data->getSample (0, c.expectedEnd + 1), data->getSample (0, 0)) << c.end;
        EXPECT_NEAR (data->getSample (0, c.expectedEnd), zelvtest::ramp (c.expectedEnd), 1.0e-4) << c.end;
        EXPECT_NEAR (data->getSample (1, c.expectedEnd + 1), zelvtest::ramp (c.expectedEnd + 1), 1.0e-4) << c.end;
        sample->release();
    }
}

TEST_F (ZelvInstrumentDefinitionTest, SamplesWithoutRoomForTheLoopLoadNothing)
{
    struct Case
    {
        int fileLength, end;
    };

    // A negative end leaves no loop, down to the smallest int, where careless arithmetic would
    // overflow. A file with one sample or none has no room for the extra sample after the loop
    // end.
    const Case cases[] = { { 1000, -1 }, { 1000, -500 }, { 1000, std::numeric_limits<int>::min() }, { 1, 0 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        const auto definition = definitionWithAudio ("s.wav", zelvtest::audioFileBytes (zelvtest::rampBuffer (1, c.fileLength)), c.end);
        auto* sample = definition->getSample (0);
        sample->acquire();

        EXPECT_FALSE (sample->isLoaded()) << c.fileLength << " " << c.end;
        EXPECT_EQ (sample->getBuffer(), nullptr);
        EXPECT_EQ (sample->getLength(), 0);
        // A failed load still counts as a use, so each acquire() needs its release() whether or
        // not the sample loaded.
        EXPECT_EQ (sample->getUseCount(), 1);
        sample->release();
    }

    // Two samples are the least that loads: the highest loop end is 2 - 2 = 0, with one sample
    // left after it.
    const auto shortest = definitionWithAudio ("s.wav", zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 2)));
    shortest->getSample (0)->acquire();
    EXPECT_TRUE (shortest->getSample (0)->isLoaded());
    EXPECT_EQ (shortest->getSample (0)->getLoopEnd(), 0);
}

TEST_F (ZelvInstrumentDefinitionTest, TheFileNameEndingChoosesTheReader)
{
    using zelvtest::AudioFileKind;
    const auto samples = zelvtest::rampBuffer (2, 100);
    const auto wav = zelvtest::audioFileBytes (samples, AudioFileKind::wav, 48000.0, 24);
    const auto aiff = zelvtest::audioFileBytes (samples, AudioFileKind::aiff, 22050.0, 16);

    struct Case
    {
        const char* fileName;
        // A reference to one of the blocks above, which therefore have to outlive the table.
        const juce::MemoryBlock& data;
        bool loads;
        double sampleRate;
    };

    const juce::MemoryBlock garbage = zelvtest::textBytes ("RIFF but not really a wave file at all");
    // The ending alone picks the reader, in upper or lower case, and the content has to fit it:
    // AIFF data named a.wav fails although it would load as a.aiff. The endings .aif and .flac
    // have no reader here, whatever the file holds.
    const Case cases[] = {
        { "a.wav", wav, true, 48000.0 },    { "a.WAV", wav, true, 48000.0 },   { "a.AIFF", aiff, true, 22050.0 },
        { "a.aiff", aiff, true, 22050.0 },  { "a.aif", aiff, false, 0.0 },     { "a.wav", aiff, false, 0.0 },
        { "a.aiff", wav, false, 0.0 },      { "a.flac", wav, false, 0.0 },     { "a.wav", garbage, false, 0.0 },
    };

    for (const auto& c : cases)
    {
        const zelvtest::RecordingNotices told;
        const auto definition = definitionWithAudio (c.fileName, c.data);
        auto* sample = definition->getSample (0);
        sample->acquire();

        EXPECT_EQ (sample->isLoaded(), c.loads) << c.fileName;

        // A file that does not load is told, by its path.
        ASSERT_EQ (told.notices().size(), c.loads ? 0u : 1u) << c.fileName;
        if (! c.loads)
            EXPECT_TRUE (told.notices()[0].text.contains (package()->describeEntry (c.fileName))) << told.notices()[0].text;

        if (c.loads)
        {
            EXPECT_DOUBLE_EQ (sample->getFileSampleRate(), c.sampleRate) << c.fileName;
            // The tolerance covers 16-bit rounding, where one step is about 0.00003. The second
            // channel is the first one negated, so swapped or doubled channels would fail.
            EXPECT_NEAR (sample->getBuffer()->getSample (0, 10), zelvtest::ramp (10), 1.0e-4) << c.fileName;
            EXPECT_NEAR (sample->getBuffer()->getSample (1, 10), -zelvtest::ramp (10), 1.0e-4) << c.fileName;
        }

        sample->release();
    }

    EXPECT_THAT (notices.notices(), IsEmpty());
}

TEST_F (ZelvInstrumentDefinitionTest, MonoFilesFillBothChannels)
{
    const auto definition = definitionWithAudio ("m.wav", zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 50), zelvtest::AudioFileKind::wav, 88200.0, 32));
    auto* sample = definition->getSample (0);
    sample->acquire();

    ASSERT_TRUE (sample->isLoaded());
    EXPECT_EQ (sample->getFileBitDepth(), 32);
    EXPECT_DOUBLE_EQ (sample->getFileSampleRate(), 88200.0);

    // The comparison stops before the end because the channels may differ there: the 50-sample
    // file has its loop end at 48, and sample 49 is overwritten in the first channel only.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ (sample->getBuffer()->getSample (1, i), sample->getBuffer()->getSample (0, i)) << i;
}

TEST_F (ZelvInstrumentDefinitionTest, DataLivesWhileUsedAndIsReadAgainAfterTheLastRelease)
{
    const auto definition = definitionWithAudio ("s.wav", zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 100)));
    auto* sample = definition->getSample (0);

    // Two acquires and one release leave one use, so the data must stay; the release after that
    // takes the count to 0 and drops the buffer.
    sample->acquire();
    sample->acquire();
    sample->release();
    EXPECT_TRUE (sample->isLoaded());
    EXPECT_EQ (sample->getUseCount(), 1);

    sample->release();
    EXPECT_FALSE (sample->isLoaded());
    EXPECT_EQ (sample->getBuffer(), nullptr);
    EXPECT_EQ (sample->getUseCount(), 0);

    // The file changes on disk: the next first use reads it again.
    zelvtest::writeBytes (folder().getChildFile ("s.wav"), zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 40)));
    sample->acquire();
    EXPECT_TRUE (sample->isLoaded());
    // The new length of 40 and loop end of 38 show that nothing from the earlier 100-sample load
    // was kept, not even the loop end worked out for it.
    EXPECT_EQ (sample->getLength(), 40);
    EXPECT_EQ (sample->getLoopEnd(), 38);
    sample->release();
}

TEST_F (ZelvInstrumentDefinitionTest, SampleFilesOutsideThePackageFolderAreRefused)
{
    // The same good audio is written inside and outside the package folder, so a refusal can come
    // only from where a path leads and not from what the file holds.
    const auto audio = zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 100));
    zelvtest::writeBytes (folders.root().getChildFile ("outside.wav"), audio);
    zelvtest::writeBytes (folder().getChildFile ("Samples/in.wav"), audio);

    // The three paths are one in a subfolder, which is allowed, one that climbs out with "..", and
    // one that is absolute.
    const auto definition = definitionFromText (zelvtest::definitionText ("T", { { "in", "Samples/in.wav" },
                                                                                 { "out", "../outside.wav" },
                                                                                 { "abs", folders.root().getChildFile ("outside.wav").getFullPathName() } }));
    ASSERT_EQ (definition->getNumSamples(), 3);

    for (int i = 0; i < 3; ++i)
        definition->getSample (i)->acquire();

    EXPECT_TRUE (definition->getSample (0)->isLoaded());
    EXPECT_FALSE (definition->getSample (1)->isLoaded());
    EXPECT_FALSE (definition->getSample (2)->isLoaded());

    // Each refused sample gives one notice, in the order of the acquire() calls. The text shows
    // the path as the definition wrote it, with the ".." left in.
    const auto shown = notices.notices();
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].title, "Sample File No Found");
    EXPECT_EQ (shown[0].text, package()->path + "/../outside.wav");
}

TEST_F (ZelvInstrumentDefinitionTest, HeadersClaimingMoreThanTheFileHoldsAreBoundedByTheFile)
{
    auto audio = zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 100));
    // The search starts at 12, after the RIFF header, and its bound leaves room for the 4-byte
    // chunk name and the 4-byte size that follows it. Only the size is overwritten, so the samples
    // themselves stay intact.
    auto* bytes = static_cast<char*> (audio.getData());

    // Claim a data chunk of almost 2 GB behind a file of about 250 bytes.
    for (size_t i = 12; i + 8 <= audio.getSize(); ++i)
        if (std::memcmp (bytes + i, "data", 4) == 0)
        {
            const unsigned char huge[] = { 0xf0, 0xff, 0xff, 0x7f }; // little-endian 0x7ffffff0
            std::memcpy (bytes + i + 4, huge, sizeof (huge));
            break;
        }

    const auto definition = definitionWithAudio ("s.wav", audio);
    auto* sample = definition->getSample (0);
    sample->acquire();

    ASSERT_TRUE (sample->isLoaded());
    // A 16-bit mono sample takes two bytes, so a file of about 250 bytes can hold no more than
    // about 125 samples, whatever its header claims. The next check makes sure that the 100 real
    // ones are not lost.
    EXPECT_LE (sample->getLength(), (int) audio.getSize() / 2);
    EXPECT_GE (sample->getLength(), 100);
    EXPECT_NEAR (sample->getBuffer()->getSample (0, 50), zelvtest::ramp (50), 1.0e-4);
}

TEST_F (ZelvInstrumentDefinitionTest, ArchiveSamplesLoadFromTheirPackage)
{
    // The definition names its sample by the full path within the archive, fx/click.wav, and not
    // relative to its own place in fx.
    const auto archive = zelvtest::zipBytes ({ { "fx/click.fx", zelvtest::textBytes (zelvtest::definitionText ("METRONOME", { { "click", "fx/click.wav", 1 } })) },
                                               { "fx/click.wav", zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 300)) } });
    auto* memory = library.addMemoryPackage (archive.getData(), (int) archive.getSize());

    ZelvInstrumentDefinition definition ("fx/click.fx", memory);
    ASSERT_EQ (definition.getNumSamples(), 1);
    EXPECT_EQ (definition.getName(), "METRONOME");

    auto* click = definition.getSample (0);
    click->acquire();
    EXPECT_TRUE (click->isLoaded());
    EXPECT_EQ (click->getLength(), 300);
    click->release();
}
}

TEST_F (ZelvInstrumentDefinitionTest, InstancesShareTheDataOfAFileAndReadAChangedOrOtherwiseLoopedOneAgain)
{
    // Another instance has its own library and package over the same folder.
    ZelvLibrary otherLibrary;
    zelvtest::writeBytes (folder().getChildFile ("s.wav"), zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 1000)));
    zelvtest::writeText (folder().getChildFile ("test.CHT"), zelvtest::definitionText ("Test", { { "s", "s.wav", 60, 0, 500 } }));
    zelvtest::writeText (folder().getChildFile ("other.CHT"), zelvtest::definitionText ("Test", { { "s", "s.wav", 60, 0, 400 } }));
    ZelvInstrumentDefinition mine ("test.CHT", package());
    // The same path reached through another library gives a separate package and definition, so
    // the two samples can share data only by way of the file.
    ZelvInstrumentDefinition theirs ("test.CHT", otherLibrary.getFolderPackage (folder().getFullPathName()));
    ZelvInstrumentDefinition otherLoop ("other.CHT", package());

    auto* a = mine.getSample (0);
    auto* b = theirs.getSample (0);
    auto* c = otherLoop.getSample (0);
    // The cache is shared by the whole process, so later counts are compared with this starting
    // value and not with 0.
    const int heldBefore = ZelvSampleDataCache::getNumHeld();
    a->acquire();
    b->acquire();
    c->acquire();
    ASSERT_TRUE (a->isLoaded() && b->isLoaded() && c->isLoaded());
    // The same file with the same loop end gives one shared buffer. A different loop end needs its
    // own, because the sample after the end is overwritten and that place differs: 501 for one,
    // 401 for the other.
    EXPECT_EQ (a->getBuffer(), b->getBuffer());
    EXPECT_NE (a->getBuffer(), c->getBuffer());
    EXPECT_EQ (c->getLoopEnd(), 400);

    // The data stays while one holder is left; the first sample is copied after each loop end.
    a->release();
    ASSERT_TRUE (b->isLoaded());
    EXPECT_EQ (b->getBuffer()->getNumSamples(), 502);
    EXPECT_EQ (b->getBuffer()->getSample (0, 501), b->getBuffer()->getSample (0, 0));
    EXPECT_EQ (c->getBuffer()->getSample (0, 401), c->getBuffer()->getSample (0, 0));

    // A file replaced by another sound is read again, while the old data is still held.
    zelvtest::writeBytes (folder().getChildFile ("s.wav"), zelvtest::audioFileBytes (zelvtest::rampBuffer (1, 800)));
    a->acquire();
    ASSERT_TRUE (a->isLoaded());
    // The definition still ends the loop at 500, so the 800-sample file also gives 502 samples.
    // The length cannot show that the file was read again, but the different buffer does.
    EXPECT_NE (a->getBuffer(), b->getBuffer());
    EXPECT_EQ (a->getBuffer()->getNumSamples(), 502);
    EXPECT_EQ (a->getLength(), 502);
    // Three buffers are held now: the old sound kept by b, the version looped at 400 kept by c,
    // and the new sound just read for a.
    EXPECT_EQ (ZelvSampleDataCache::getNumHeld(), heldBefore + 3);
    a->release();
    b->release();
    c->release();
    EXPECT_EQ (ZelvSampleDataCache::getNumHeld(), heldBefore) << "the data goes with its last holder";
}
