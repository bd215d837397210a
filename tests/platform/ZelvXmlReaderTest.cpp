/*
 * Feeds the XML reader texts it must accept, texts it must refuse and files on disk. A result
 * carries either a document or a problem text, and the tests check both sides. Accepted texts
 * share one shape so that one set of checks fits them, while refused ones are matched by a
 * fragment of the message.
 */
#include "platform/ZelvXmlReader.h"

#include "TempFolders.h"

#include <gtest/gtest.h>

namespace
{
// Builds depth elements inside one another: nested (2) is "<E><E></E></E>", and its outermost E is
// the root at level 1.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<E>", depth) + juce::String::repeatedString ("</E>", depth);
}

TEST (ZelvXmlReaderTest, WellFormedDocumentsAreReadWholeWhateverTheirSpacingAndComments)
{
    struct Case { const char* what; juce::String text; };

    // Each text has a root L with N="a" and two P children, so the count of 2 also shows that
    // blanks and comments add no child. In the deepest case L and the second P take two levels and
    // nested() the other maxDepth - 2, which reaches the limit exactly.
    const Case cases[] = {
        { "plain", "<L N=\"a\"><P/><P/></L>" },
        { "declaration and CR LF", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<L N=\"a\">\r\n  <P/>\r\n  <P/>\r\n</L>\r\n" },
        { "blank before the closing bracket", "<L N=\"a\" ><P /><P/></L >" },
        { "comment after the root", "<L N=\"a\"><P/><P/></L>\n<!-- written by hand -->\n" },
        { "comments inside", "<!-- first --><L N=\"a\"><!-- x --><P/><P/></L>" },
        { "processing instruction after the root", "<L N=\"a\"><P/><P/></L><?note keep?>" },
        { "single quotes and entities", "<L N='a'><P T=\"&lt;&amp;&#233;\"/><P/></L>" },
        { "another declared encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><L N=\"a\"><P/><P/></L>" },
        { "as deep as allowed", "<L N=\"a\"><P/><P>" + nested (ZelvXmlReader::maxDepth - 2) + "</P></L>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = ZelvXmlReader::parse (c.text);
        // A null document must end the test here, since the lines below dereference it.
        ASSERT_NE (read.document, nullptr) << read.problem;
        EXPECT_TRUE (read.problem.isEmpty());
        EXPECT_EQ (read.document->getTagName(), "L");
        EXPECT_EQ (read.document->getStringAttribute ("N"), "a");
        EXPECT_EQ (read.document->getNumChildElements(), 2);
    }
}

TEST (ZelvXmlReaderTest, DamagedOrHostileDocumentsAreRefusedWithWhatIsWrong)
{
    struct Case { const char* what; juce::String text; const char* problem; };

    // The third field is a fragment of the expected message. nested (maxDepth + 1) is its own root
    // and so exceeds the limit by exactly one. The document type is refused although its entity b
    // would expand to just 32 characters, four times eight.
    const Case cases[] = {
        { "empty", "", "empty" },
        { "only blanks", " \r\n\t", "empty" },
        { "plain words", "plain words", "not well-formed" },
        { "cut inside a closing tag", "<L><P><NAME>x</NAME", "not well-formed" },
        { "cut before the root closes", "<L><P/>", "not well-formed" },
        { "cut inside an attribute", "<L N=\"ab", "not well-formed" },
        { "two roots", "<L/><L/>", "not well-formed" },
        { "tags crossed", "<L><P></L></P>", "not well-formed" },
        { "undefined entity", "<L N=\"&nope;\"/>", "not well-formed" },
        { "text after the root", "<L/>trailing", "not well-formed" },
        { "binary garbage", juce::String::fromUTF8 ("\x01\x02<\xff\xfe>"), "not well-formed" },
        { "document type with entities",
          "<!DOCTYPE L [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><L N=\"&b;\"/>", "document type" },
        { "one level too deep", nested (ZelvXmlReader::maxDepth + 1), "deeper than" },
        { "thirty thousand levels", nested (30000), "not well-formed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = ZelvXmlReader::parse (c.text);
        EXPECT_EQ (read.document, nullptr);
        EXPECT_TRUE (read.problem.contains (c.problem)) << read.problem;
        // The short form returns no reason, but must refuse the same texts.
        EXPECT_EQ (ZelvXmlReader::parseDocument (c.text), nullptr);
    }
}

TEST (ZelvXmlReaderTest, FilesAreReadWithTheirByteOrderMarkAndMissingOnesAreRefused)
{
    zelvtest::TempFolders folders;
    const auto file = folders.userData().getChildFile ("a.xml");
    juce::MemoryOutputStream bytes;
    // The three bytes are the UTF-8 byte order mark, which has to be skipped before the first "<".
    bytes.write ("\xef\xbb\xbf", 3);
    bytes << "<A T=\"\xc3\xa9\"/>";
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));

    const auto read = ZelvXmlReader::parseFile (file);
    ASSERT_NE (read.document, nullptr) << read.problem;
    // The two bytes C3 A9 must arrive as one character. CharPointer_UTF8 is needed because a
    // juce::String built from a plain char pointer expects ASCII.
    EXPECT_EQ (read.document->getStringAttribute ("T"), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));

    const auto missing = ZelvXmlReader::parseFile (folders.userData().getChildFile ("none.xml"));
    EXPECT_EQ (missing.document, nullptr);
    EXPECT_FALSE (missing.problem.isEmpty());
}
}
