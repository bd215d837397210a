#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads XML documents strictly, so that a damaged file is told from a good one: a document is
// taken only when it is well formed from its first character to its last (whitespace, comments
// and processing instructions anywhere are fine), declares no document type (nothing is ever
// expanded or fetched) and nests no deeper than maxDepth elements. The checks are those of a
// real XML parser (libxml2); the document handed back is JUCE's XmlElement, which the rest of
// the program works on.
//
// Any thread; nothing is shared between calls.
class ZelvXmlReader
{
public:
    // Far deeper than any document of the program (a preset list is six levels deep).
    static constexpr int maxDepth = 64;

    struct Result
    {
        std::unique_ptr<juce::XmlElement> document;  // null when the text was refused
        juce::String problem;                        // what is wrong, for the user; empty when read
    };

    static Result parse (const juce::String& text);
    // A file that does not exist, or cannot be read, is refused like a damaged one.
    static Result parseFile (const juce::File& file);

    // A number attribute; absent, unreadable or not finite (NaN, infinities) gives the fallback.
    static double getFiniteDouble (const juce::XmlElement& element, const juce::StringRef& attribute, double fallback);

    // The document alone, or null.
    static std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text) { return parse (text).document; }
};
