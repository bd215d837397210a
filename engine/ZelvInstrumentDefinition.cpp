#include "engine/ZelvInstrumentDefinition.h"

#include "engine/ZelvLibraryPackage.h"

ZelvInstrumentDefinition::ZelvInstrumentDefinition (const juce::String& entry, ZelvLibraryPackage* definitionPackage)
    : package (definitionPackage), entryName (entry)
{
    if (package == nullptr)
        return;

    auto stream = package->createInputStream (entryName);

    if (stream == nullptr)
        return;

    const auto text = stream->readEntireStreamAsString();
    stream.reset();

    if (text.isEmpty())
        return;

    const auto root = juce::XmlDocument::parse (text);

    if (root == nullptr)
        return;

    name = root->getStringAttribute ("NAME", "DEFAULT");
    bb3 = root->getIntAttribute ("Bb3", 70);

    for (auto* sample : root->getChildIterator())
        samples.add (new ZelvSampleDefinition (*sample, package));
}

ZelvInstrumentDefinition::~ZelvInstrumentDefinition() = default;

int ZelvInstrumentDefinition::indexOfSample (const juce::String& sampleName) const
{
    for (int i = 0; i < samples.size(); ++i)
        if (samples.getUnchecked (i)->getName() == sampleName)
            return i;

    return -1;
}
