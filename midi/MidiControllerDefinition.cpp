/*
 * Loads a controller definition from a package entry and turns its fingerings into notes relative
 * to the reference fingering. The constructor fetches the text and does the reporting, while
 * `readXml` only parses and hands problems back, so it can be used without showing a notice.
 */
#include "midi/MidiControllerDefinition.h"

#include "engine/ZelvLibraryPackage.h"
#include "platform/ZelvNotices.h"
#include "platform/ZelvOwnFiles.h"
#include "platform/ZelvXmlReader.h"

MidiControllerDefinition::MidiControllerDefinition (const juce::String& entryName, const ZelvLibraryPackage& package)
{
    juce::String text;

    {
        auto stream = package.createInputStream (entryName);

        if (stream == nullptr)
            return;

        text = stream->readEntireStreamAsString();
    }

    if (text.isEmpty())
    {
        ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, "Controler MIDI file not found",
                             package.describeEntry (entryName));
        return;
    }

    juce::StringArray corrections;

    // At most one notice appears: corrections are told only when the document itself could be
    // parsed.
    if (const auto problem = readXml (text, &corrections); problem.isNotEmpty())
        ZelvOwnFiles::tellDamaged (package.describeEntry (entryName),
                                   "the MIDI controller definition cannot be read: " + problem);
    else if (! corrections.isEmpty())
        ZelvOwnFiles::tellDamaged (package.describeEntry (entryName),
                                   "channels that do not exist are left out (" + corrections.joinIntoString (", ") + ")");
}

juce::String MidiControllerDefinition::readXml (const juce::String& text, juce::StringArray* corrections)
{
    const auto read = ZelvXmlReader::parse (text);

    if (read.document == nullptr)
        return read.problem;

    const auto* root = read.document.get();

    // Starts as true and is switched off by each defect found. Reading goes on regardless, so an
    // invalid definition still holds whatever could be read.
    valid = true;

    name = root->getStringAttribute ("name");
    if (name.isEmpty())
        valid = false;

    id = root->getIntAttribute ("id", -1);
    if (id == -1)
        valid = false;

    fundamental = root->getIntAttribute ("fondamental", -1);
    // A channel the channel lists do not offer selects none, as an absent one does.
    const auto channel = [&] (const char* attribute, int lowest)
    {
        // An absent attribute reads as -1, which lies in both ranges and so is not reported. A
        // chanterchannel of 16 gives -1 and the correction chanterchannel="16".
        const auto number = root->getIntAttribute (attribute, -1);

        if (number >= lowest && number <= 15)
            return number;

        if (corrections != nullptr)
            corrections->add (juce::String (attribute) + "=" + juce::String (number).quoted());

        return -1;
    };

    chanterChannel = channel ("chanterchannel", -1);
    controlChannel = channel ("controlchannel", -2);
    droneNote = root->getIntAttribute ("bourdon", -1);

    // Emptied first, so reading a second document does not append to the notes of the previous
    // one.
    notes.clearQuick();

    for (auto* child : root->getChildIterator())
    {
        if (child->isTextElement())
            continue;

        if (! child->hasAttribute ("midi"))
        {
            valid = false;
            continue;
        }

        // Only MIDI notes are good notes: anything else could never be played or matched.
        const int midi = child->getIntAttribute ("midi");

        if (midi < 0 || midi > 127)
        {
            valid = false;
            continue;
        }

        // With a fundamental of 70, MIDI note 72 is stored as 2. Skipped children take no place,
        // so later fingerings move up one index.
        notes.add (midi - fundamental);
    }

    return {};
}
