#include "midi/MidiControllerDefinition.h"

#include "engine/ZelvLibraryPackage.h"
#include "platform/ZelvNotices.h"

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
        ZelvNotices::notify (juce::MessageBoxIconType::WarningIcon, "Controler MIDI file not found", entryName);
        return;
    }

    readXml (text);
}

void MidiControllerDefinition::readXml (const juce::String& text)
{
    const auto root = juce::parseXML (text);

    if (root == nullptr)
        return;

    valid = true;

    name = root->getStringAttribute ("name");
    if (name.isEmpty())
        valid = false;

    id = root->getIntAttribute ("id", -1);
    if (id == -1)
        valid = false;

    fundamental = root->getIntAttribute ("fondamental", -1);
    chanterChannel = root->getIntAttribute ("chanterchannel", -1);
    controlChannel = root->getIntAttribute ("controlchannel", -1);
    droneNote = root->getIntAttribute ("bourdon", -1);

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

        notes.add (midi - fundamental);
    }
}
