/*
 * Checks how a preset element is written from the parameters and the engine, and how reading one
 * sets them again. The element's own attributes go to registry parameters, the tuning factor and
 * the mode, while its child elements are handed to the engine, whose recorded calls show who
 * received what and in which order. Reading starts with resets, goes on to the voices and applies
 * the attributes only when these were accepted. Taking over just the instruments or just the
 * effects of a preset is covered as well.
 */
#include "params/ZelvPresetXml.h"

#include "params/ZelvParameterIds.h"

#include "PresetFixtures.h"
#include "TempFolders.h"

#include <cmath>

using namespace zelvtest;

namespace
{
class ZelvPresetXmlTest : public TempFoldersTest
{
protected:
    ZelvDoubleParameter& real (const char* id) { return *parameters.registry.getDoubleParameter (id); }
    ZelvBoolParameter& flag (const char* id) { return *parameters.registry.getBoolParameter (id); }
    ZelvStringParameter& text (const char* id) { return *parameters.registry.getStringParameter (id); }

    // The text must be well-formed XML, because the parsed element is dereferenced straight away.
    bool read (const juce::String& xml, bool modified = false)
    {
        const auto element = juce::parseXML (xml);
        return presetXml.readPresetXml (*element, modified);
    }

    // Leaves the list with a single selected item, so the display name given here is the one the
    // picture is chosen from.
    void selectChanter (const juce::String& displayName)
    {
        auto* list = parameters.registry.getStringEnumParameter (ZelvIds::CHANTER_LIST);
        list->clearItems();
        list->addItem (1, displayName);
        list->setSelectedValue (1, true);
    }

    PresetRegistry parameters { folders.factoryLibrary() };
    RecordingPresetEngine engine;
    // Built from the two members above and therefore declared after them, as members are
    // initialised in the order of declaration.
    ZelvPresetXml presetXml { parameters.registry, engine };
};

TEST_F (ZelvPresetXmlTest, WritesAttributesInOrderAndChildrenThroughTheirOwners)
{
    text (ZelvIds::PRESET_NAME).setValue ("Reel", true);
    engine.chanterMode = 4;

    const auto preset = presetXml.createPresetXml();

    juce::StringArray attributes, children;
    for (int i = 0; i < preset->getNumAttributes(); ++i)
        attributes.add (preset->getAttributeName (i));
    for (auto* child : preset->getChildIterator())
        children.add (child->getTagName());

    // The order is part of the check, because attributes are read back by position and not looked
    // up.
    EXPECT_EQ (attributes.joinIntoString (" "),
               "VERSION NAME GLOBALPITCH GLOBALTRANSPOSITION BOURDONPRESENCE IMAGE GAIN VALVEON VALVEVOLUME MODE");
    EXPECT_EQ (children.joinIntoString (" "), "VOICE SECOND_VOICE VOICE REVERB_CHANTER MIDI");
    EXPECT_EQ (preset->getIntAttribute ("VERSION"), 3);
    EXPECT_EQ (preset->getStringAttribute ("NAME"), "Reel");
    EXPECT_EQ (preset->getIntAttribute ("MODE"), 4);
}

// Every preset parameter the element itself carries, with a value away from its default.
TEST_F (ZelvPresetXmlTest, RoundTripRestoresEveryValueTheElementCarries)
{
    struct Row
    {
        const char* id;
        double value;  // bools: 0 or 1
    };

    const Row rows[] = { { ZelvIds::TONE, -5 }, { ZelvIds::BALANCE, 2.37 }, { ZelvIds::GAIN, 3.21 },
                         { ZelvIds::VALVE_ON, 1 }, { ZelvIds::VALVE_VOLUME, 0.42 } };

    for (const auto& row : rows)
    {
        // The registry gives null for an id that is not a double parameter, which is how VALVE_ON
        // reaches the branch for bools.
        if (auto* d = parameters.registry.getDoubleParameter (row.id))
            d->setDoubleValue (row.value, true, true);
        else
            flag (row.id).setBoolValue (row.value != 0, true, true);
    }

    text (ZelvIds::PRESET_NAME).setValue ("Jig", true);
    text (ZelvIds::PRESET_IMAGE).setValue ("mine.png", true);
    engine.tuningFactor = 1.0123456789;
    engine.chanterMode = 7;

    const auto written = presetXml.createPresetXml();

    // Everything back to defaults, then read.
    for (const auto& row : rows)
    {
        if (auto* d = parameters.registry.getDoubleParameter (row.id))
            d->setDoubleValue (d->getDefault(), true, true);
        else
            flag (row.id).setBoolValue (false, true, true);
    }

    text (ZelvIds::PRESET_NAME).setValue ("other", true);
    text (ZelvIds::PRESET_IMAGE).setValue ({}, true);
    engine.tuningFactor = 1.0;
    engine.chanterMode = 0;

    ASSERT_TRUE (presetXml.readPresetXml (*written, false));

    for (const auto& row : rows)
    {
        // A double parameter holds values on its step grid, so half a step is the largest distance
        // rounding can cause. The tuning factor is no such parameter and has to come back with all
        // its digits.
        if (auto* d = parameters.registry.getDoubleParameter (row.id))
            EXPECT_NEAR (d->getDoubleValue(), row.value, d->getStep() / 2) << row.id;
        else
            EXPECT_EQ (flag (row.id).getBoolValue(), row.value != 0) << row.id;
    }

    EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "Jig");
    EXPECT_EQ (text (ZelvIds::PRESET_IMAGE).getText(), "mine.png");
    EXPECT_DOUBLE_EQ (engine.tuningFactor, 1.0123456789);
    EXPECT_EQ (engine.chanterMode, 7);
    EXPECT_TRUE (engine.called ("voices transposition -5"));
    EXPECT_TRUE (engine.called ("midi transposition -5"));

    // Written again, the element is the same text.
    EXPECT_EQ (presetXml.createPresetXml()->toString(), written->toString());
}

TEST_F (ZelvPresetXmlTest, DroneBalanceComesFromBourdonPresenceOrTheOlderChanterGain)
{
    // When both attributes are present BOURDONPRESENCE wins, giving 2.0 and not 0.7. The last row
    // shows that the default is really set, since the row before left 0.7.
    const std::pair<const char*, double> cases[] = {
        { "BOURDONPRESENCE=\"2\" CHANTERGAIN=\"0.6\"", 2.0 },
        { "CHANTERGAIN=\"0.6\"", 0.7 },
        { "", 0.5 },
    };

    for (const auto& [attributes, expected] : cases)
    {
        ASSERT_TRUE (read (presetText ("p", attributes)));
        EXPECT_NEAR (real (ZelvIds::BALANCE).getDoubleValue(), expected, 1e-9) << attributes;
    }
}

TEST_F (ZelvPresetXmlTest, AbsentAttributesTakeTheirDefaults)
{
    real (ZelvIds::GAIN).setDoubleValue (5, true, true);
    real (ZelvIds::VALVE_VOLUME).setDoubleValue (0.2, true, true);
    flag (ZelvIds::VALVE_ON).setBoolValue (true, true, true);
    engine.chanterMode = 3;

    // The second argument is the modified flag, which has to end up in PRESET_MODIFIED.
    ASSERT_TRUE (read ("<PRESET/>", true));

    EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "DEFAULT");
    EXPECT_DOUBLE_EQ (real (ZelvIds::GAIN).getDoubleValue(), 1.0);
    EXPECT_DOUBLE_EQ (real (ZelvIds::VALVE_VOLUME).getDoubleValue(), 1.0);
    EXPECT_FALSE (flag (ZelvIds::VALVE_ON).getBoolValue());
    EXPECT_DOUBLE_EQ (real (ZelvIds::TONE).getDoubleValue(), 0.0);
    EXPECT_EQ (engine.chanterMode, 0);
    EXPECT_TRUE (engine.called ("tuning 1.000000"));
    EXPECT_TRUE (flag (ZelvIds::PRESET_MODIFIED).getBoolValue());
}

TEST_F (ZelvPresetXmlTest, NumbersThatAreNotFiniteAreAbsentAndAWildPitchChangesNothing)
{
    struct Case { const char* value; double tuning; double gain; };

    // The same text is used for all four attributes. 3e38 is finite, so the gain takes it and
    // stops at its upper limit of 10, while the pitch falls back to 1. For -2 the gain stops at 0,
    // and 1.5 is valid for both.
    const Case cases[] = {
        { "nan", 1.0, 1.0 }, { "inf", 1.0, 1.0 }, { "-inf", 1.0, 1.0 },
        { "3e38", 1.0, 10.0 },  // a huge gain is clamped, a huge pitch is no pitch
        { "0", 1.0, 0.0 }, { "-2", 1.0, 0.0 }, { "1.5", 1.5, 1.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // Neither 5 nor 3 is an expected result, so a value left untouched cannot pass for a
        // default.
        real (ZelvIds::GAIN).setDoubleValue (5, true, true);
        real (ZelvIds::BALANCE).setDoubleValue (3, true, true);
        // Calls add up over the rows, and a tuning of 1.000000 from an earlier row would otherwise
        // satisfy the check below.
        engine.calls.clear();
        const juce::String v (c.value);

        ASSERT_TRUE (read (presetText ("p", "GLOBALPITCH=\"" + v + "\" GAIN=\"" + v + "\" BOURDONPRESENCE=\"" + v
                                                + "\" VALVEVOLUME=\"" + v + "\"")));

        EXPECT_TRUE (engine.called ("tuning " + juce::String (c.tuning, 6))) << engine.calls.joinIntoString ("|");
        EXPECT_NEAR (real (ZelvIds::GAIN).getDoubleValue(), c.gain, 1e-9);
        EXPECT_TRUE (std::isfinite (real (ZelvIds::BALANCE).getDoubleValue()));
        EXPECT_TRUE (std::isfinite (real (ZelvIds::VALVE_VOLUME).getDoubleValue()));
    }
}

TEST_F (ZelvPresetXmlTest, PictureIsChosenFromTheChanterWhenThePresetNamesNone)
{
    // Case does not matter, as the two gaita rows show. The last name contains "uil" but must not
    // get the Uilleann picture.
    const std::pair<const char*, const char*> cases[] = {
        { "Highland Chanter", "ghb.png" },         { "Gaita Gallega", "gaita.png" },
        { "GAITA asturiana", "gaita.png" },       { "Uilleann set", "uilleanpipe.png" },
        { "Biniou kozh", "biniou_koz.png" },      { "uil and Musette", "cornemuse_centre.png" },
    };

    for (const auto& [chanter, image] : cases)
    {
        selectChanter (chanter);
        ASSERT_TRUE (read (presetText ("p", "IMAGE=\"\"")));
        EXPECT_EQ (text (ZelvIds::PRESET_IMAGE).getText(), image) << chanter;
    }

    // A picture named by the preset wins, although a chanter with a picture of its own is still
    // selected.
    ASSERT_TRUE (read (presetText ("p", "IMAGE=\"own.png\"")));
    EXPECT_EQ (text (ZelvIds::PRESET_IMAGE).getText(), "own.png");
}

TEST_F (ZelvPresetXmlTest, ChildrenGoToTheirOwnersWithThePresetVersion)
{
    // Lower-case tags are accepted too. A VOICE without ISCHANTER is the chanter, one with
    // ISCHANTER 0 the drones.
    ASSERT_TRUE (read (presetText ("p", "", "<voice/><VOICE ISCHANTER=\"0\"/><second_voice/><DELAY/><MIDI/>")));

    // The resets come before the first voice. MIDI is offered to the effects first and then read
    // by its own owner. Calls from the mode onwards are cut off.
    EXPECT_EQ (engine.calls.joinIntoString ("|").upToFirstOccurrenceOf ("|mode", false, false),
               "effects reset|harmony reset|transposer reset|chanter voice|tempered 0|drones voice|second voice"
               "|effects DELAY v2|effects MIDI v2|midi");

    engine.calls.clear();
    ASSERT_TRUE (read (presetText ("p", "VERSION=\"3\"", "<FLANGER/>")));
    EXPECT_TRUE (engine.called ("effects FLANGER v3"));
}

TEST_F (ZelvPresetXmlTest, RefusedVoiceStopsTheReadAfterTheResets)
{
    flag (ZelvIds::CHANTER_SECOND_ACTIVE).setBoolValue (true, true, true);
    real (ZelvIds::CHANTER_SECOND_PRESENCE).setDoubleValue (2.5, true, true);
    real (ZelvIds::GAIN).setDoubleValue (5, true, true);
    text (ZelvIds::PRESET_NAME).setValue ("before", true);
    engine.missingInstruments.add ("gone");

    // The voice is refused after the resets have run, so the second chanter is already back at its
    // defaults, while gain and name still belong to the old preset. After a false result the
    // caller has to load a preset again to get a consistent state.
    EXPECT_FALSE (read (presetText ("p", "GAIN=\"2\"", "<VOICE INSTRUMENT=\"gone\"/><MIDI/><DELAY/>")));

    EXPECT_TRUE (engine.called ("effects reset"));
    EXPECT_FALSE (flag (ZelvIds::CHANTER_SECOND_ACTIVE).getBoolValue());
    auto& presence = real (ZelvIds::CHANTER_SECOND_PRESENCE);
    // The default is compared after snapping, since the parameter stores the nearest value on its
    // grid.
    EXPECT_DOUBLE_EQ (presence.getDoubleValue(), presence.snap (0.316228));
    EXPECT_FALSE (engine.called ("midi"));
    EXPECT_FALSE (engine.called ("effects DELAY v2"));
    EXPECT_FALSE (engine.called ("tempered 0"));
    EXPECT_DOUBLE_EQ (real (ZelvIds::GAIN).getDoubleValue(), 5.0);
    EXPECT_EQ (text (ZelvIds::PRESET_NAME).getText(), "before");
}

TEST_F (ZelvPresetXmlTest, ReferencePitchSwitchFollowsTheFrequency)
{
    const std::pair<double, bool> cases[] = { { 440.0, true }, { 440.0005, true }, { 441.0, false } };

    for (const auto& [frequency, expected] : cases)
    {
        real (ZelvIds::LA3_FREQUENCY).setDoubleValue (frequency, true, true);
        // The element says nothing about the pitch: the switch is worked out from the current
        // frequency on each read, and 440.0005 still counts as 440.
        ASSERT_TRUE (read ("<PRESET/>"));
        EXPECT_EQ (flag (ZelvIds::LA440).getBoolValue(), expected) << frequency;
    }
}

TEST_F (ZelvPresetXmlTest, TakeOversApplyOnlyTheirPart)
{
    real (ZelvIds::TONE).setDoubleValue (3, true, true);
    engine.chanterReference = 466.16;
    engine.tuningFactor = 1.01;

    const auto preset = juce::parseXML (presetText ("p", "GAIN=\"2\" MODE=\"5\" VALVEON=\"1\"",
                                                    "<VOICE/><VOICE ISCHANTER=\"false\"/><REVERB_DRONE/>"));
    presetXml.applyPresetInstruments (*preset);

    EXPECT_EQ (engine.calls.joinIntoString ("|"), "chanter notes|drones notes|match fundamental|align drones|mode 5");
    // The chanter's reference times the tuning factor: 466.16 * 1.01 = 470.8216, stored as 470.82.
    EXPECT_NEAR (real (ZelvIds::FOND_TUNING).getDoubleValue(), 470.82, 1e-9);
    EXPECT_DOUBLE_EQ (real (ZelvIds::GAIN).getDoubleValue(), 1.0);

    engine.calls.clear();
    presetXml.applyPresetEffects (*preset);

    // The voices go to the effects as well, and the reverb that the instruments left aside is
    // applied now. Gain and valve belong to this part; the transposition of 3 is touched by
    // neither.
    EXPECT_EQ (engine.calls.joinIntoString ("|"), "effects VOICE v2|effects VOICE v2|effects REVERB_DRONE v2");
    EXPECT_DOUBLE_EQ (real (ZelvIds::GAIN).getDoubleValue(), 2.0);
    EXPECT_TRUE (flag (ZelvIds::VALVE_ON).getBoolValue());
    EXPECT_DOUBLE_EQ (real (ZelvIds::TONE).getDoubleValue(), 3.0);
}
}
