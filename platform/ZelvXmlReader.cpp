/*
 * Judges XML text with libxml2 and, only when it passes, has JUCE read the same text again to
 * build the tree that is handed back. The libxml2 document serves the checks alone and is freed
 * with them. Each check returns a problem text, and an empty one means passed, so parse can stop
 * at the first failure.
 */
#include "platform/ZelvXmlReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <limits>
#include <mutex>

namespace
{
void initialiseParserOnce()
{
    // Parses may start on several threads at once; call_once lets one run the set-up while the
    // others wait for it to finish.
    static std::once_flag once;
    std::call_once (once, [] { xmlInitParser(); });
}

struct ContextDeleter { void operator() (xmlParserCtxtPtr c) const { xmlFreeParserCtxt (c); } };
struct DocumentDeleter { void operator() (xmlDocPtr d) const { xmlFreeDoc (d); } };

// The depth of the deepest element, walked without recursion.
int depthOf (const xmlNode* root)
{
    // The root counts as 1. Text nodes are walked but not counted: a root holding one element that
    // holds text reaches depth 3 at the text, yet the result is 2.
    int deepest = 0, depth = 1;
    const xmlNode* node = root;

    while (node != nullptr)
    {
        if (node->type == XML_ELEMENT_NODE)
            deepest = juce::jmax (deepest, depth);

        if (node->children != nullptr)
        {
            node = node->children;
            ++depth;
            continue;
        }

        // Climbs until a node has a next sibling, taking one off depth for each step up. Stopping
        // at root keeps the walk inside its subtree.
        while (node != nullptr && node != root && node->next == nullptr)
        {
            node = node->parent;
            --depth;
        }

        if (node == nullptr || node == root)
            break;

        node = node->next;
    }

    return deepest;
}

juce::String describe (const xmlError* error)
{
    if (error == nullptr || error->message == nullptr)
        return "it is not well-formed XML";

    return "it is not well-formed XML (line " + juce::String (error->line) + ": "
           + juce::String::fromUTF8 (error->message).trim() + ")";
}

// The strict checks; an empty text when the document passes them.
juce::String checkWellFormed (const juce::String& text)
{
    initialiseParserOnce();

    const auto numBytes = text.getNumBytesAsUTF8();

    if (text.trim().isEmpty())
        return "it is empty";

    // The parser takes the length as an int, so a larger count would not survive the cast below.
    if (numBytes > (size_t) std::numeric_limits<int>::max())
        return "it is too large";

    std::unique_ptr<xmlParserCtxt, ContextDeleter> context (xmlNewParserCtxt());

    if (context == nullptr)
        return "there was no memory to read it";

    // No entity substitution, no external document type, nothing from the network.
    constexpr int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocumentDeleter> document (
        xmlCtxtReadMemory (context.get(), text.toRawUTF8(), (int) numBytes, nullptr, "UTF-8", options));

    // The error record belongs to the context, so describe copies it into a text of its own while
    // the context is still alive.
    if (document == nullptr || context->wellFormed == 0)
        return describe (xmlCtxtGetLastError (context.get()));

    // Even a document type with no declarations in it creates an internal subset, so it is refused
    // too.
    if (document->intSubset != nullptr || document->extSubset != nullptr)
        return "it declares a document type, which the program's files never do";

    const auto* root = xmlDocGetRootElement (document.get());

    if (root == nullptr)
        return "it holds no element";

    if (depthOf (root) > ZelvXmlReader::maxDepth)
        return "its elements nest deeper than " + juce::String (ZelvXmlReader::maxDepth) + " levels";

    return {};
}
}

ZelvXmlReader::Result ZelvXmlReader::parse (const juce::String& text)
{
    Result result;
    result.problem = checkWellFormed (text);

    if (result.problem.isNotEmpty())
        return result;

    juce::XmlDocument reader (text);
    result.document = reader.getDocumentElement();

    if (result.document == nullptr || reader.getLastParseError().isNotEmpty())
    {
        // Keeps the two fields exclusive: a result with a problem never carries a document.
        result.document.reset();
        result.problem = "it could not be read as XML";
    }

    return result;
}

ZelvXmlReader::Result ZelvXmlReader::parseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return { nullptr, "it does not exist" };

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return { nullptr, "it cannot be opened" };

    return parse (in.readEntireStreamAsString());
}

double ZelvXmlReader::getFiniteDouble (const juce::XmlElement& element, const juce::StringRef& attribute, double fallback)
{
    if (! element.hasAttribute (attribute))
        return fallback;

    const auto value = element.getDoubleAttribute (attribute, fallback);
    return std::isfinite (value) ? value : fallback;
}
