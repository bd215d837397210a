/*
 * Turns the preset sections of a text table into one XML preset list. buildList picks the sections
 * that belong to the wanted list and has buildPreset make a PRESET element of each, which looks up
 * its chanter and drone instruments by name and writes a chanter voice, a second voice and a drone
 * voice. The helpers check values on the way; whatever they reject ends the whole build with a
 * std::runtime_error that begins with the section's place.
 */
#include "ZelvPresetBuilder.h"

#include "ZelvPackageWriter.h"

#include <stdexcept>

namespace
{
// Being noreturn, it lets findInstrument and parseSwitch end in a call to it without returning a
// value.
[[noreturn]] void fail (const ZelvTextTable::Section& s, const juce::String& what)
{
    throw std::runtime_error ((s.where() + ": " + what).toStdString());
}

// Name and kind must both match, so a chanter and a drone instrument may share a name. With
// duplicates the first wins. The result refers into the caller's vector, which must outlive it and
// stay unchanged.
const ZelvInstrumentBuilder::Instrument& findInstrument (const ZelvTextTable::Section& s, const juce::String& name, bool chanter,
                                                         const std::vector<ZelvInstrumentBuilder::Instrument>& instruments)
{
    for (auto& i : instruments)
        if (i.name == name && i.chanter == chanter)
            return i;

    fail (s, "no " + juce::String (chanter ? "chanter" : "drone") + " instrument named \"" + name + "\"");
}

// Only the exact lower-case words count: "On" or "1" is an error, not a silent off.
bool parseSwitch (const ZelvTextTable::Section& s, const juce::String& text)
{
    if (text == "on")
        return true;

    if (text == "off")
        return false;

    fail (s, "\"" + text + "\" is neither on nor off");
}

// Trims after splitting, so "on, 0.4" with a count of 2 gives "on" and "0.4". The exact count is
// enforced here, which is why callers index the parts without checking.
juce::StringArray fields (const ZelvTextTable::Section& s, const juce::String& key, int count)
{
    auto parts = juce::StringArray::fromTokens (s.require (key), ",", "");
    parts.trim();

    if (parts.size() != count)
        fail (s, "\"" + key + "\" needs " + juce::String (count) + " values separated by commas");

    return parts;
}

// The voice owns the new element; the returned pointer is only a view of it. The sample's name
// serves as the note's name too.
juce::XmlElement* addNote (juce::XmlElement& voice, const juce::String& instrument, const juce::String& sample,
                           double gain, double pan, bool activeAtStart)
{
    auto* note = voice.createNewChildElement ("NOTE");
    note->setAttribute ("NAME", sample);
    note->setAttribute ("INSTRUMENT", instrument);
    note->setAttribute ("SAMPLE", sample);
    note->setAttribute ("PITCH", 1.0);
    note->setAttribute ("TMPPITCH", 1.0);
    note->setAttribute ("GAIN", gain);
    note->setAttribute ("PAN", pan);
    note->setAttribute ("TRANSPOSITION", 0);
    note->setAttribute ("ACTIVEATSTART", activeAtStart ? 1 : 0);
    return note;
}
}

// Any failure throws, and the unique_ptr then frees the half-built element, so callers get a whole
// preset or none.
std::unique_ptr<juce::XmlElement> ZelvPresetBuilder::buildPreset (const ZelvTextTable::Section& s,
                                                                  const std::vector<ZelvInstrumentBuilder::Instrument>& instruments)
{
    const auto& chanter = findInstrument (s, s.require ("chanter"), true, instruments);
    const auto& drones = findInstrument (s, s.require ("drones"), false, instruments);
    const auto valve = fields (s, "valve", 2);
    const auto second = fields (s, "second_voice", 3);

    auto preset = std::make_unique<juce::XmlElement> ("PRESET");
    preset->setAttribute ("VERSION", 3);
    preset->setAttribute ("NAME", s.name);
    preset->setAttribute ("GLOBALPITCH", 1.0);
    preset->setAttribute ("GLOBALTRANSPOSITION", 0.0);
    preset->setAttribute ("BOURDONPRESENCE", s.getDouble ("balance", 0.5));

    // Without an image the attribute is left out, not written empty.
    if (s.has ("image"))
        preset->setAttribute ("IMAGE", s.get ("image"));

    preset->setAttribute ("GAIN", s.getDouble ("gain", 1.0));
    preset->setAttribute ("VALVEON", parseSwitch (s, valve[0]) ? 1 : 0);
    preset->setAttribute ("VALVEVOLUME", ZelvTextTable::parseNumber (valve[1], s.where()));
    preset->setAttribute ("MODE", 0);

    auto* chanterVoice = preset->createNewChildElement ("VOICE");
    chanterVoice->setAttribute ("ISCHANTER", 1);
    chanterVoice->setAttribute ("MONO", 1);
    chanterVoice->setAttribute ("FONDAMENTALE", chanter.referenceIndex);
    chanterVoice->setAttribute ("ATTACK", 4.6);
    chanterVoice->setAttribute ("RELEASE", 4.6);

    // One note per sample, in the instrument's own order, none of them active at the start.
    for (auto& sample : chanter.samples)
        addNote (*chanterVoice, chanter.name, sample.name, 1.0, 0.0, false);

    auto* secondVoice = preset->createNewChildElement ("SECOND_VOICE");
    secondVoice->setAttribute ("ACTIVE", parseSwitch (s, second[0]) ? 1 : 0);
    secondVoice->setAttribute ("HARMONY", second[1].getIntValue());
    secondVoice->setAttribute ("PRESENCE", ZelvTextTable::parseNumber (second[2], s.where()));

    // Both instruments' voices are VOICE elements; ISCHANTER tells them apart.
    auto* droneVoice = preset->createNewChildElement ("VOICE");
    droneVoice->setAttribute ("ISCHANTER", 0);
    droneVoice->setAttribute ("MONO", 0);
    droneVoice->setAttribute ("FONDAMENTALE", 0);

    // All three drones must be described. The value order is sample, switch, gain, pan: "Bass, on,
    // 0.8, -0.3" becomes a note on sample Bass with GAIN 0.8, PAN -0.3 and ACTIVEATSTART 1.
    for (int n = 1; n <= 3; ++n)
    {
        const auto drone = fields (s, "drone" + juce::String (n), 4);
        auto found = false;

        for (auto& sample : drones.samples)
            found = found || sample.name == drone[0];

        // Stops a misspelt sample name here, before a note can refer to a sample the instrument
        // lacks.
        if (! found)
            fail (s, "\"" + drones.name + "\" has no sample \"" + drone[0] + "\"");

        addNote (*droneVoice, drones.name, drone[0], ZelvTextTable::parseNumber (drone[2], s.where()),
                 ZelvTextTable::parseNumber (drone[3], s.where()), parseSwitch (s, drone[1]));
    }

    return preset;
}

juce::String ZelvPresetBuilder::buildList (const ZelvTextTable& presets, const juce::String& listName,
                                           const std::vector<ZelvInstrumentBuilder::Instrument>& instruments)
{
    juce::XmlElement root ("ZELV_PRESET_LIST");
    root.setAttribute ("NAME", listName);

    for (auto* s : presets.sectionsOfKind ("preset"))
        if (s->require ("list") == listName)
            root.addChildElement (buildPreset (*s, instruments).release());

    // A list name that matches no section is an error, so a typing mistake cannot produce an empty
    // list.
    if (root.getNumChildElements() == 0)
        throw std::runtime_error (("the preset list \"" + listName + "\" has no presets").toStdString());

    return ZelvPackageWriter::toDocument (root);
}
