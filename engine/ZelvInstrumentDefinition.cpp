/*
 * Builds an instrument from one XML entry of a package, entirely in the constructor: open the
 * stream, read the text, parse it, then make one sample definition per child element. Each early
 * return leaves the header's defaults in place, with readable still false. Sample corrections are
 * gathered along the way and reported together at the end.
 */
#include "engine/ZelvInstrumentDefinition.h"

#include "engine/ZelvLibraryPackage.h"
#include "platform/ZelvOwnFiles.h"
#include "platform/ZelvXmlReader.h"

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

    const auto read = ZelvXmlReader::parse (text);

    if (read.document == nullptr)
    {
        ZelvOwnFiles::tellDamaged (package->describeEntry (entryName),
                                   "the instrument definition cannot be read: " + read.problem);
        return;
    }

    const auto& root = *read.document;
    readable = true;
    name = root.getStringAttribute ("NAME", "DEFAULT");
    bb3 = root.getIntAttribute ("Bb3", 70);

    juce::StringArray corrections;

    // Children are taken in document order whatever their tag, so a sample's index is its position
    // among the root's children.
    for (auto* sample : root.getChildIterator())
    {
        auto* definition = samples.add (new ZelvSampleDefinition (*sample, package));

        for (const auto& correction : definition->getCorrections())
            corrections.add ("sample " + definition->getName().quoted() + ": " + correction);
    }

    // One notice per document: two corrected samples become one message, their texts joined by ";
    // ".
    if (! corrections.isEmpty())
        ZelvOwnFiles::tellDamaged (package->describeEntry (entryName),
                                   "values out of range were limited (" + corrections.joinIntoString ("; ") + ")");
}

ZelvInstrumentDefinition::~ZelvInstrumentDefinition() = default;

int ZelvInstrumentDefinition::indexOfSample (const juce::String& sampleName) const
{
    for (int i = 0; i < samples.size(); ++i)
        if (samples.getUnchecked (i)->getName() == sampleName)
            return i;

    return -1;
}
