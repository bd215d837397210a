/*
 * Checks how a set of chanter, keyboard and drone parameters is built, copied, written to XML and
 * read back. The fixture first registers the parameter descriptions for three id suffixes; a
 * configuration built afterwards works on those of its own suffix and reports to the owner it was
 * given. The tests change values, flatten a configuration to a list of texts and compare that list
 * with another configuration or with literal defaults. Two tables then run short attribute strings
 * through readXml, one for the resulting value, the other for the list of corrections.
 */
#include "midi/MidiChanterConfiguration.h"

#include "midi/MidiParameterDescriptions.h"
#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
struct RecordingOwner : ZelvParameterOwner
{
    void parameterChanged (ZelvParameter* parameter) override { changed.push_back (parameter->getId()); }
    std::vector<juce::String> changed;
};

std::vector<int> valuesOf (const ZelvEnumParameter& list)
{
    // A plain vector lets the ElementsAre matcher compare the values in list order.
    return { list.getValues().begin(), list.getValues().end() };
}

// A registry with the current configuration's parameters (no suffix) and stored ones.
class MidiChanterConfigurationTest : public ::testing::Test
{
protected:
    MidiChanterConfigurationTest()
    {
        // The ids must be in the registry before a configuration with that suffix is built: "_3"
        // leads to ids such as MIDI_CONF_NAME_3, the empty suffix to a bare MIDI_VELOCITY.
        for (const char* suffix : { "", "_3", "_4" })
            addMidiParameterDescriptions (suffix, registry, nullptr, nullptr);
    }

    // Every parameter of a configuration, as text, in member order.
    static std::vector<juce::String> state (const MidiChanterConfiguration& c)
    {
        // Lists give their selected value, not a position, and switches become "0" or "1". The
        // literal list in ReadingAnEmptyElementGivesTheFileDefaults follows the same order, so a
        // new entry has to go into both at the same place.
        return { c.confName->getText(),
                 juce::String ((int) c.chanterOn->getBoolValue()),
                 juce::String (c.chanterType->getSelectedValue()),
                 juce::String (c.bb3Equivalent->getNote()),
                 juce::String ((int) c.bb3Forced->getBoolValue()),
                 juce::String (c.chanterChannel->getSelectedValue()),
                 juce::String ((int) c.modeManagement->getBoolValue()),
                 juce::String ((int) c.keyboardOn->getBoolValue()),
                 juce::String (c.keyboardChannel->getSelectedValue()),
                 juce::String (c.keyboardDetune->getDoubleValue()),
                 juce::String ((int) c.velocity->getBoolValue()),
                 juce::String (c.holdTime->getDoubleValue()),
                 juce::String (c.pitchBendRange->getDoubleValue()),
                 juce::String (c.aftertouchRange->getDoubleValue()),
                 juce::String ((int) c.aftertouch->getBoolValue()),
                 juce::String (c.aftertouchSpeed->getSelectedValue()),
                 juce::String (c.droneChannel->getSelectedValue()),
                 juce::String (c.droneStartMode->getSelectedValue()),
                 juce::String (c.droneNote->getNote()),
                 juce::String (c.droneStartLength->getSelectedValue()) };
    }

    // Gives every parameter a value other than its first one.
    static void changeEverything (MidiChanterConfiguration& c)
    {
        // Type 5 has to be in the list before it is selected below.
        c.chanterType->addItem (2, "Electronic chanter");
        c.chanterType->addItem (5, "Wind controller");
        c.confName->setValue ("Practice", true);
        // With true as the second argument the owner is not told; the copy test passes false there
        // to get a notification.
        c.chanterOn->setBoolValue (false, true, true);
        c.chanterType->setSelectedValue (5, true);
        c.bb3Equivalent->setNote (62, true);
        c.bb3Forced->setBoolValue (true, true, true);
        c.chanterChannel->setSelectedValue (7, true);
        c.modeManagement->setBoolValue (false, true, true);
        c.keyboardOn->setBoolValue (false, true, true);
        // Value 16 is the last item and stands for MIDI channel 15, because value 1 is taken by
        // "_all".
        c.keyboardChannel->setSelectedValue (16, true);
        c.keyboardDetune->setDoubleValue (-5, true, true);
        c.velocity->setBoolValue (true, true, true);
        c.holdTime->setDoubleValue (0.255, true, true);
        c.pitchBendRange->setDoubleValue (7, true, true);
        c.aftertouchRange->setDoubleValue (1.35, true, true);
        c.aftertouch->setBoolValue (true, true, true);
        c.aftertouchSpeed->setSelectedValue (1, true);
        c.droneChannel->setSelectedValue (3, true);
        c.droneStartMode->setSelectedValue (4, true);
        c.droneNote->setNote (36, true);
        c.droneStartLength->setSelectedValue (1, true);
    }

    // Two owners keep edits of the working configuration apart from those of a stored one. Members
    // are destroyed in reverse order, so the registry goes before the owners its parameters point
    // to.
    RecordingOwner owner, storedOwner;
    ZelvAbstractParameterManager registry { nullptr, nullptr };
};

TEST_F (MidiChanterConfigurationTest, ANewConfigurationOwnsItsParametersAndHasItsFirstChoices)
{
    const MidiChanterConfiguration stored ("configuration 3", "_3", &storedOwner, &registry);

    EXPECT_EQ (stored.confName->getId(), "MIDI_CONF_NAME_3");
    EXPECT_EQ (stored.droneStartLength->getId(), "MIDI_DRONE_START_LENGTH_3");
    EXPECT_EQ (stored.confName->getText(), "configuration 3");
    EXPECT_EQ (stored.velocity->getOwner(), &storedOwner);
    EXPECT_EQ (stored.forcedFundamental, 70);
    EXPECT_EQ (stored.source, nullptr);

    // An item's value is one more than its channel: value 1 is "_all", value 2 is channel 1, and
    // value 16, at position 15, is channel 15.
    for (auto* channels : { stored.chanterChannel, stored.keyboardChannel, stored.droneChannel })
    {
        EXPECT_THAT (valuesOf (*channels), ElementsAre (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
        EXPECT_EQ (channels->getItemLabelKey (0), "_all");
        EXPECT_EQ (channels->getItemLabelKey (15), "15");  // MIDI channel 16 is never offered
    }

    // The chanter starts on value 2, which is channel 1, while keyboard and drone start on "_all".
    EXPECT_EQ (stored.chanterChannel->getSelectedValue(), 2);
    EXPECT_EQ (stored.keyboardChannel->getSelectedValue(), 1);
    EXPECT_EQ (stored.droneChannel->getSelectedValue(), 1);
    // getItemLabelKey takes a position counted from 0 and getSelectedValue returns an item's
    // value, so the two 3s here need not mean the same item.
    EXPECT_EQ (stored.droneStartMode->getItemLabelKey (3), "_drone_start_mode_specific");
    EXPECT_EQ (stored.droneStartMode->getSelectedValue(), 3);
    EXPECT_EQ (stored.droneStartLength->getSelectedValue(), 2);
    EXPECT_EQ (stored.aftertouchSpeed->getItemLabelKey (2), "_aftertouch_fast");
    EXPECT_EQ (stored.aftertouchSpeed->getSelectedValue(), 3);
    // Filling the lists and making the first choices must not reach the owner.
    EXPECT_THAT (storedOwner.changed, IsEmpty());
}

TEST_F (MidiChanterConfigurationTest, ACopyTakesTheStoredValuesAndMirrorsLaterEditsIntoThem)
{
    MidiChanterConfiguration stored ("configuration 3", "_3", &storedOwner, &registry);
    MidiChanterConfiguration current ("edited", "", &owner, &registry);
    // The stored side is moved away from its first values; otherwise equal states after the copy
    // would prove little.
    changeEverything (stored);
    stored.forcedFundamental = 62;
    // A copy selects by value in the list it finds, so the working list needs type 5 before
    // copyFrom; the last case of this test shows what happens without it.
    current.chanterType->addItem (2, "Electronic chanter");
    current.chanterType->addItem (5, "Wind controller");

    // The copy is silent for the working owner and leaves a link to the stored configuration in
    // source, which later edits and revert depend on.
    current.copyFrom (stored);

    EXPECT_EQ (current.source, &stored);
    EXPECT_EQ (state (current), state (stored));
    EXPECT_EQ (current.forcedFundamental, 62) << "a learned fundamental comes with the copy";
    EXPECT_THAT (owner.changed, IsEmpty());

    // The setter writes through to the source. Above, the stored field was assigned directly,
    // before any link existed.
    current.setForcedFundamental (64);
    EXPECT_EQ (stored.forcedFundamental, 64);

    // RecordingOwner does nothing but record, so it is not the owner that carries the new value
    // into the stored configuration.
    current.velocity->setBoolValue (false, false, true);
    EXPECT_FALSE (stored.velocity->getBoolValue());
    current.holdTime->setDoubleValue (1.5, false, true);
    EXPECT_EQ (stored.holdTime->getDoubleValue(), 1.5);
    EXPECT_THAT (owner.changed, ElementsAre ("MIDI_VELOCITY", "MIDI_HOLDTIME"));

    // The other way the values only travel with the next copy.
    stored.pitchBendRange->setDoubleValue (3, true, true);
    // The 7 came with the copy. The stored value has been 3 since the line above, and revert
    // fetches it through source.
    EXPECT_EQ (current.pitchBendRange->getDoubleValue(), 7);
    current.revert();
    EXPECT_EQ (current.pitchBendRange->getDoubleValue(), 3);

    // A stored choice that the current list does not offer leaves no selection.
    MidiChanterConfiguration other ("configuration 4", "_4", &storedOwner, &registry);
    // Type 9 exists in this list alone; the working list holds 2 and 5.
    other.chanterType->addItem (9, "Not installed here");
    other.chanterType->setSelectedValue (9, true);
    current.copyFrom (other);
    EXPECT_EQ (current.chanterType->getSelectedValue(), -1);
}

TEST_F (MidiChanterConfigurationTest, WritesEveryAttributeInOrderAndReadsItBack)
{
    MidiChanterConfiguration written ("configuration 3", "_3", &storedOwner, &registry);
    changeEverything (written);

    juce::XmlElement element ("MIDI_CONF_3");
    written.writeXml (element);

    std::vector<juce::String> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));

    // ElementsAre checks the order too, so an attribute added or moved in writeXml has to be added
    // or moved here as well.
    EXPECT_THAT (names, ElementsAre ("name", "chanterFondamentalForced", "transpose", "ChanterMidiChannel", "ChanterMidiON",
                                     "KeyboardMidiChannel", "KeyboardMidiON", "controlerType",
                                     "chanterFondamentalIsForced", "ChanterModeMgtOn", "Velocity", "Holdtime",
                                     "PitchbendRange", "AftertouchActive", "AftertouchRange", "AftertouchSpeed",
                                     "DroneMidiStartMode", "DroneMidiChannel", "DroneMidiNote", "DroneMidiStartLength"));
    // The channel is written as its value less one, so 7 becomes 6, and a switch as 0 or 1. The
    // type keeps its item value 5, and transpose is written as a decimal, hence "-5.0".
    EXPECT_EQ (element.getStringAttribute ("ChanterMidiChannel"), "6");
    EXPECT_EQ (element.getStringAttribute ("ChanterMidiON"), "0");
    EXPECT_EQ (element.getStringAttribute ("controlerType"), "5");
    EXPECT_EQ (element.getStringAttribute ("Holdtime"), "0.255");
    EXPECT_EQ (element.getStringAttribute ("transpose"), "-5.0");

    MidiChanterConfiguration read ("configuration 4", "_4", &owner, &registry);
    // One type is enough here, since 5 is the one the element asks for.
    read.chanterType->addItem (5, "Wind controller");
    read.readXml (element, false);

    EXPECT_EQ (state (read), state (written));
    EXPECT_EQ (read.forcedFundamental, 62);  // not written: it comes back as the written fundamental
    // The switch is usable after this element, which holds a fundamental; the empty element in the
    // next test leaves it disabled.
    EXPECT_TRUE (read.bb3Forced->isEnabled());
    EXPECT_THAT (owner.changed, IsEmpty());
}

TEST_F (MidiChanterConfigurationTest, ReadingAnEmptyElementGivesTheFileDefaults)
{
    MidiChanterConfiguration c ("configuration 3", "_3", &storedOwner, &registry);
    c.chanterType->addItem (2, "Electronic chanter");
    c.chanterType->setSelectedValue (2, true);
    // Moves the values off the defaults, so that the defaults found after the read must have been
    // set by readXml.
    changeEverything (c);
    // changeEverything left type 5 selected; 2 is put back because the expected state has type 2.
    c.chanterType->setSelectedValue (2, true);

    c.readXml (juce::XmlElement ("MIDI_CONF_3"), false);

    // These are not the first choices of a new configuration: the chanter channel falls to value 1
    // instead of 2, the aftertouch speed to 2 instead of 3, the drone start mode to 1 instead of 3
    // and the start length to 1 instead of 2.
    EXPECT_EQ (state (c), (std::vector<juce::String> { "DEFAULT CONFIG", "1", "2", "70", "0", "1", "1", "1", "1", "0",
                                                       "0", "0.1", "1", "0.2", "0", "2", "1", "1", "46", "1" }));
    EXPECT_FALSE (c.bb3Forced->isEnabled());

    // The same empty element gives 1 when the second argument is false, so the flag changes the
    // default for a missing drone start mode.
    c.readXml (juce::XmlElement ("MIDI_CONF_3"), true);
    EXPECT_EQ (c.droneStartMode->getSelectedValue(), 2);  // the older files' drone switch: automatic
}

TEST_F (MidiChanterConfigurationTest, ReadsTheValuesOfOlderAndHandEditedFiles)
{
    struct Case
    {
        const char* attributes;
        // Turns the checked part into text, so that channels, notes and decimals fit in one table.
        std::function<juce::String (const MidiChanterConfiguration&)> read;
        const char* expected;
    };

    const auto chanterChannel = [] (const MidiChanterConfiguration& c) { return juce::String (c.chanterChannel->getSelectedValue()); };
    // An element without KeyboardMidiChannel takes the keyboard channel from ChanterMidiChannel,
    // so a chanter channel of 4 gives value 5 here; an explicit 0 gives value 1 instead.
    const auto keyboardChannel = [] (const MidiChanterConfiguration& c) { return juce::String (c.keyboardChannel->getSelectedValue()); };
    const auto type = [] (const MidiChanterConfiguration& c) { return juce::String (c.chanterType->getSelectedValue()); };
    // Puts note, forced switch and stored number in one text, because one attribute can set all
    // three. With chanterFondamental at 300 the result is "127 1 300": the note stops at 127, the
    // switch goes on in spite of the 0 beside it, and forcedFundamental keeps 300.
    const auto fundamental = [] (const MidiChanterConfiguration& c)
    {
        return juce::String (c.bb3Equivalent->getNote()) + " " + juce::String ((int) c.bb3Forced->getBoolValue()) + " "
               + juce::String (c.forcedFundamental);
    };
    // The fraction is cut, not rounded, so 3.7 gives 3; 99 stops at 36.
    const auto detune = [] (const MidiChanterConfiguration& c) { return juce::String (c.keyboardDetune->getDoubleValue()); };
    // 0.0126 lands on 0.015, the nearest multiple of 0.005, and "nan" gives the default of 0.1.
    const auto hold = [] (const MidiChanterConfiguration& c) { return juce::String (c.holdTime->getDoubleValue()); };
    // The file holds the value less one, so 3 gives 4, while -1 and 9 both end on 1.
    const auto droneMode = [] (const MidiChanterConfiguration& c) { return juce::String (c.droneStartMode->getSelectedValue()); };
    const auto droneNote = [] (const MidiChanterConfiguration& c) { return juce::String (c.droneNote->getNote()); };

    // The channel rows walk along the edges: 15 is the last channel and gives value 16, while 16,
    // 17 and -2 fall back to 1. An unknown type ends on 2, which is selected before each read.
    // chanterFondamentalForced alone sets the note but leaves the switch off, whereas
    // chanterFondamental alone turns it on.
    const Case cases[] = {
        { R"(ChanterMidiChannel="-2")", chanterChannel, "1" },
        { R"(ChanterMidiChannel="15")", chanterChannel, "16" },
        { R"(ChanterMidiChannel="16")", chanterChannel, "1" },  // no such channel: "_all", never none
        { R"(ChanterMidiChannel="17")", chanterChannel, "1" },
        { R"(ChanterMidiChannel="4")", keyboardChannel, "5" },
        { R"(ChanterMidiChannel="4" KeyboardMidiChannel="0")", keyboardChannel, "1" },
        { R"(controlerType="5")", type, "5" },
        { R"(controlerType="77")", type, "2" },
        { R"(controlerType="-1")", type, "2" },
        { R"(chanterFondamental="64")", fundamental, "64 1 64" },
        { R"(chanterFondamental="300" chanterFondamentalIsForced="0")", fundamental, "127 1 300" },
        { R"(chanterFondamentalForced="58" chanterFondamentalIsForced="1")", fundamental, "58 1 58" },
        { R"(chanterFondamentalForced="58")", fundamental, "58 0 58" },
        { R"(transpose="3.7")", detune, "3" },
        { R"(transpose="99")", detune, "36" },
        { R"(Holdtime="0.0126")", hold, "0.015" },
        { R"(Holdtime="nan")", hold, "0.1" },
        { R"(DroneMidiStartMode="-1")", droneMode, "1" },
        { R"(DroneMidiStartMode="3")", droneMode, "4" },
        { R"(DroneMidiStartMode="9")", droneMode, "1" },
        { R"(DroneMidiNote="-9")", droneNote, "-2" },
    };

    for (const auto& c : cases)
    {
        MidiChanterConfiguration configuration ("configuration 3", "_3", &storedOwner, &registry);
        configuration.chanterType->addItem (2, "Electronic chanter");
        configuration.chanterType->addItem (5, "Wind controller");
        configuration.chanterType->setSelectedValue (2, true);

        // parseXML returns null for text that is not well formed, so a typing error in a row stops
        // the test before the element is used.
        const auto element = juce::parseXML (juce::String ("<MIDI_CONF_3 ") + c.attributes + "/>");
        ASSERT_NE (element, nullptr);
        configuration.readXml (*element, false);
        EXPECT_EQ (c.read (configuration), c.expected) << c.attributes;
    }
}

TEST_F (MidiChanterConfigurationTest, ChoicesThatNameNoItemFallBackAndAreReported)
{
    struct Case { const char* attributes; const char* reported; };

    // A correction repeats the attribute as the file had it, and several come in the order shown.
    // A bad ChanterMidiChannel is reported once, although the keyboard channel is derived from it
    // too. A drone start mode of -1 is accepted as a known value and not reported.
    const Case cases[] = {
        { R"(ChanterMidiChannel="15" KeyboardMidiChannel="0" DroneMidiChannel="3")", "" },
        { R"(ChanterMidiChannel="16")", R"(ChanterMidiChannel="16")" },
        { R"(KeyboardMidiChannel="99")", R"(KeyboardMidiChannel="99")" },
        { R"(ChanterMidiChannel="-2" AftertouchSpeed="7" DroneMidiStartLength="2")",
          R"(ChanterMidiChannel="-2"|AftertouchSpeed="7"|DroneMidiStartLength="2")" },
        { R"(DroneMidiStartMode="-1" DroneMidiChannel="16")", R"(DroneMidiChannel="16")" },
    };

    for (const auto& c : cases)
    {
        // Names the row in the failure messages of the checks below, including those in the inner
        // loop.
        SCOPED_TRACE (c.attributes);
        MidiChanterConfiguration configuration ("configuration 3", "_3", &storedOwner, &registry);
        const auto element = juce::parseXML (juce::String ("<MIDI_CONF_3 ") + c.attributes + "/>");
        ASSERT_NE (element, nullptr);

        juce::StringArray corrections;
        // The list is optional: the other tests leave it out and get the same fallback values.
        configuration.readXml (*element, false, &corrections);

        EXPECT_EQ (corrections.joinIntoString ("|"), c.reported);
        // The values in these lists start at 1 and -1 means no selection, so being above 0 shows
        // that an item is chosen. The chanter type is left out because this test gives it no
        // items.
        for (auto* choice : { configuration.chanterChannel, configuration.keyboardChannel, configuration.droneChannel,
                              configuration.aftertouchSpeed, configuration.droneStartMode, configuration.droneStartLength })
            EXPECT_GT (choice->getSelectedValue(), 0) << choice->getParameterID();
    }
}
}
