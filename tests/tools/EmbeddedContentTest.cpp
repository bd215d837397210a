// The content compiled into the program: the metronome and valve packages, the harmony and
// scale-mode tables and the additional-pack names.

#include <BinaryData.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
std::unique_ptr<juce::XmlElement> parse (const char* data, int size)
{
    // Malformed XML gives null, which the tests assert on before they use the root.
    return juce::parseXML (juce::String::fromUTF8 (data, size));
}

// noteIn -> noteOut of one TRANSPOSER element, in document order.
std::vector<std::pair<int, int>> pairsOf (const juce::XmlElement& transposer)
{
    std::vector<std::pair<int, int>> pairs;

    for (auto* note : transposer.getChildIterator())
        pairs.emplace_back (note->getIntAttribute ("noteIn"), note->getIntAttribute ("noteOut"));

    return pairs;
}

// The first pair with this noteIn decides. A note without a pair comes back unchanged.
int outFor (const juce::XmlElement& transposer, int noteIn)
{
    for (auto [in, out] : pairsOf (transposer))
        if (in == noteIn)
            return out;

    return noteIn;
}

// An embedded zip opened in place. The stream does not copy the data (the false below), and the
// zip reads through the stream, so the stream must stay declared before it: members are built in
// order and destroyed in reverse.
struct Package
{
    juce::MemoryInputStream stream;
    juce::ZipFile zip { stream };

    Package (const char* data, int size) : stream (data, (size_t) size, false) {}

    std::unique_ptr<juce::XmlElement> xml (const juce::String& entry)
    {
        // An absent entry has index -1, for which the zip gives no stream; the caller then gets
        // null, as it does for an entry that is not XML.
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (zip.getIndexOfFileName (entry)));
        return in != nullptr ? juce::parseXML (in->readEntireStreamAsString()) : nullptr;
    }

    std::unique_ptr<juce::AudioFormatReader> wav (const juce::String& entry)
    {
        juce::WavAudioFormat format;
        // The reader takes over the entry's stream, and the true has the stream deleted if no
        // reader can be made. The reader still reads through the package's zip, so it must not
        // outlive the package.
        return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (zip.createStreamForEntry (zip.getIndexOfFileName (entry)), true));
    }
};

// The text inside a child element. A missing child gives an empty string, which reads as the
// number 0 and so fails against the non-zero values the tests expect.
juce::String value (const juce::XmlElement& sample, const char* tag)
{
    auto* child = sample.getChildByName (tag);
    return child != nullptr ? child->getAllSubText() : juce::String();
}
}

TEST (EmbeddedContent, HarmonyTableHoldsTheTenEntriesInOrderWithTheirNotes)
{
    auto root = parse (BinaryData::zelv_harmony_xml, BinaryData::zelv_harmony_xmlSize);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ZELV_HARMONY");

    std::vector<int> ids;
    std::map<int, juce::XmlElement*> byId;

    for (auto* t : root->getChildWithTagNameIterator ("TRANSPOSER"))
    {
        // The vector keeps document order and repeats, so one comparison checks order,
        // completeness and uniqueness of the ids. The map only points into root, which owns the
        // elements.
        ids.push_back (t->getIntAttribute ("id"));
        byId[ids.back()] = t;
    }

    EXPECT_EQ (ids, (std::vector<int> { 0, 1, 11, 12, 13, 14, 15, 16, 17, 18 }));
    EXPECT_EQ (byId[0]->getStringAttribute ("name"), "Simple quinte/5th");
    EXPECT_EQ (byId[18]->getStringAttribute ("name"), "Sixte/6th Inf");

    // "Simple quinte/5th": -12..6 -> 7; 7..11 -> 0; 12..17 -> 7; 18..23 -> 12.
    EXPECT_EQ (pairsOf (*byId[0]).size(), 36u);

    for (auto [in, out] : std::vector<std::pair<int, int>> { { -12, 7 }, { 6, 7 }, { 7, 0 }, { 11, 0 }, { 12, 7 }, { 18, 12 }, { 23, 12 } })
        EXPECT_EQ (outFor (*byId[0], in), out) << in;

    // The self-mapped pair of "Simple tierce/3rd" is in the document (the reader drops it).
    EXPECT_EQ (outFor (*byId[1], 16), 16);
    // noteOut is a note, not an interval: 12 going to 16 is four semitones up, and 6 going to -2
    // is eight down.
    EXPECT_EQ (outFor (*byId[1], 12), 16);
    EXPECT_EQ (outFor (*byId[11], 6), -2);
    EXPECT_EQ (outFor (*byId[14], 8), 1);
    EXPECT_EQ (outFor (*byId[17], 13), -2);
}

TEST (EmbeddedContent, ScaleModeTableFollowsThePitchClassRule)
{
    auto root = parse (BinaryData::zelv_gamme_xml, BinaryData::zelv_gamme_xmlSize);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ZELV_GAMME");
    ASSERT_EQ (root->getNumChildElements(), 18);

    // The first of the 18 elements is a placeholder with id -1 and no notes. The 17 modes follow
    // it.
    auto* scale = root->getChildElement (0);
    EXPECT_EQ (scale->getStringAttribute ("name"), "_midi_chanter_scale");
    EXPECT_EQ (scale->getIntAttribute ("id"), -1);
    EXPECT_EQ (scale->getNumChildElements(), 0);

    // Mixolydian, by pitch class: 0 +1 0 +1 0 0 +1 0 +1 0 0 -1.
    const int mixolydian[] = { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, -1 };
    std::map<juce::String, juce::XmlElement*> byName;

    // Starts after the placeholder, so ids run one behind positions: element 1 has id 0 and
    // element 17 has id 16.
    for (int i = 1; i < root->getNumChildElements(); ++i)
    {
        auto* mode = root->getChildElement (i);
        EXPECT_EQ (mode->getIntAttribute ("id"), i - 1);
        byName[mode->getStringAttribute ("name")] = mode;

        // Every mode lists -12..23, written 0..23 then -12..-1.
        const auto pairs = pairsOf (*mode);
        // 24 notes from 0 to 23 and 12 from -12 to -1 make 36. Index 23 ends the first run and 24
        // starts the second; the assertion stops the test before those indices could go out of
        // range.
        ASSERT_EQ (pairs.size(), 36u);
        EXPECT_EQ (pairs.front().first, 0);
        EXPECT_EQ (pairs[23].first, 23);
        EXPECT_EQ (pairs[24].first, -12);
        EXPECT_EQ (pairs.back().first, -1);
    }

    // The remainder of a negative number is negative in C++, hence the second step: -1 % 12 is -1,
    // plus 12 is 11, so note -1 takes the last offset, -1, and must come out as -2.
    for (int note = -12; note <= 23; ++note)
        EXPECT_EQ (outFor (*byName["_mode_mixolydian"], note) - note, mixolydian[((note % 12) + 12) % 12]) << note;

    // Pitch class 4 is lowered by one in both octaves (4 to 3, 16 to 15), while its neighbour 5
    // stays as it is.
    EXPECT_EQ (outFor (*byName["_mode_dorian"], 4), 3);
    EXPECT_EQ (outFor (*byName["_mode_dorian"], 16), 15);
    EXPECT_EQ (outFor (*byName["_mode_dorian"], 5), 5);
    // The one exception: the octave below the fundamental of "_mode_aeolian_c".
    EXPECT_EQ (outFor (*byName["_mode_aeolian_c"], -1), -3);
    // An octave higher, 11 goes to 10 and 10 stays. By pitch class alone -1 would go to -2 and -2
    // would stay, but here both go to -3.
    EXPECT_EQ (outFor (*byName["_mode_aeolian_c"], -2), -3);
    EXPECT_EQ (outFor (*byName["_mode_aeolian_c"], 11), 10);
    EXPECT_EQ (outFor (*byName["_mode_aeolian_c"], 10), 10);
    EXPECT_EQ (outFor (*byName["_mode_gaita"], 10), 11);
}

TEST (EmbeddedContent, MetronomePackageHoldsTheClickDefinitionAndItsSample)
{
    Package package (BinaryData::metronome_package_zip, BinaryData::metronome_package_zipSize);
    ASSERT_EQ (package.zip.getNumEntries(), 2);

    auto definition = package.xml ("metronome.fx");
    ASSERT_NE (definition, nullptr);
    EXPECT_EQ (definition->getTagName(), "ZELV_INSTRUMENT");
    EXPECT_EQ (definition->getStringAttribute ("NAME"), "METRONOME");
    auto* sample = definition->getChildElement (0);
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (value (*sample, "NAME"), "click");
    EXPECT_EQ (value (*sample, "FILE"), "metronome.wav");
    EXPECT_EQ (value (*sample, "FREQ").getDoubleValue(), 400.0);
    EXPECT_EQ (value (*sample, "NOTE").getIntValue(), 1);
    EXPECT_EQ (value (*sample, "GAIN").getDoubleValue(), 1.0);

    auto click = package.wav ("metronome.wav");
    ASSERT_NE (click, nullptr);
    EXPECT_EQ (click->sampleRate, 44100.0);
    EXPECT_EQ (click->numChannels, 1u);
    EXPECT_EQ (click->bitsPerSample, 16u);
    EXPECT_FALSE (click->usesFloatingPointData);
    // 3528 samples at 44100 Hz last 80 ms.
    EXPECT_EQ (click->lengthInSamples, 3528);
}

TEST (EmbeddedContent, ValvePackageHoldsTheQuietPlop)
{
    Package package (BinaryData::valve_package_zip, BinaryData::valve_package_zipSize);
    ASSERT_EQ (package.zip.getNumEntries(), 2);

    auto definition = package.xml ("zelv.fx");
    ASSERT_NE (definition, nullptr);
    EXPECT_EQ (definition->getStringAttribute ("NAME"), "EFFET_ZELV");
    auto* sample = definition->getChildElement (0);
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (value (*sample, "NAME"), "plop");
    EXPECT_EQ (value (*sample, "FILE"), "valve.wav");
    EXPECT_EQ (value (*sample, "GAIN").getDoubleValue(), 5.0);

    auto plop = package.wav ("valve.wav");
    ASSERT_NE (plop, nullptr);
    EXPECT_EQ (plop->sampleRate, 88200.0);
    EXPECT_EQ (plop->numChannels, 1u);
    EXPECT_TRUE (plop->usesFloatingPointData);
    // About 0.72 s at 88200 Hz. Asserted, because the buffer and the ranges below are sized by
    // this number.
    ASSERT_EQ (plop->lengthInSamples, 63151);

    // The buffer has a single channel, so the two flags ask for the left channel of the reader and
    // not the right.
    juce::AudioBuffer<float> data (1, 63151);
    plop->read (&data, 0, 63151, 0, true, false);
    // The peak may lie between 0.0335 and 0.0345. The halves compared next are 31575 and 31576
    // samples long; an RMS more than twice as high means over four times the energy.
    EXPECT_NEAR (data.getMagnitude (0, 0, 63151), 0.034f, 0.0005f);
    // It is a short event: most of its energy lies in its first half.
    EXPECT_GT (data.getRMSLevel (0, 0, 31575), 2.0f * data.getRMSLevel (0, 31575, 31576));
}

TEST (EmbeddedContent, ElevenAdditionalPacksWithTheirValues)
{
    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (BinaryData::additional_packs_txt, BinaryData::additional_packs_txtSize));
    std::vector<int> values;
    juce::StringArray names;

    for (auto& line : lines)
        if (line.isNotEmpty() && ! line.startsWith ("#"))
        {
            // A line is split at its first equals sign: the number stands before it, the name
            // after it, and spaces around either are dropped.
            values.push_back (line.upToFirstOccurrenceOf ("=", false, false).trim().getIntValue());
            names.addIfNotAlreadyThere (line.fromFirstOccurrenceOf ("=", false, false).trim());
        }

    EXPECT_EQ (values, (std::vector<int> { 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011 }));
    // Repeated names were not added, so eleven names for eleven values means that they all differ.
    // A line without an equals sign would leave an empty name, which the next check rejects.
    EXPECT_EQ (names.size(), 11);
    EXPECT_FALSE (names.contains ({}));
}
