// The standalone program's settings file: what it writes, that JUCE's own properties files read
// it, that it is saved when something changed, and that an unreadable file is never lost.
#include "standalone/StandaloneSettingsFile.h"

#include "standalone/ZVStandaloneFilterApp.h"

#include "MessagePump.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

namespace
{
// The base fixture supplies temporary folders, so the settings file of the program itself is
// tested under its real name without touching the user's.
class StandaloneSettingsFileTest : public zelvtest::TempFoldersTest
{
protected:
    juce::File file() const { return ZVStandaloneFilterApp::settingsFile(); }
};

TEST_F (StandaloneSettingsFileTest, LivesInTheUserFolderAndIsReadBackByUsAndByJuce)
{
    EXPECT_EQ (file(), folders.userData().getChildFile ("Zelvane.settings"));

    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.createNewChildElement ("MIDIINPUT")->setAttribute ("identifier", "pipe-1");

    {
        // Lives in its own block, so the file is written and its writer gone before the readers
        // below open it.
        StandaloneSettingsFile written (file(), -1);
        auto* s = written.getUserSettings();
        s->setValue ("filterState", "0.");
        s->setValue ("windowX", 12);
        s->setValue ("audioSetup", &setup);
        s->setValue ("shouldMuteInput", true);
        ASSERT_TRUE (written.saveIfNeeded());
    }

    // Looks at the raw XML first: a reader and a writer that agreed on a wrong layout would still
    // pass the value checks further down.
    const auto document = juce::parseXML (file());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "PROPERTIES");
    auto* nested = document->getChildByAttribute ("name", "audioSetup");
    ASSERT_NE (nested, nullptr);
    EXPECT_NE (nested->getChildByName ("DEVICESETUP"), nullptr) << "XML values are kept as elements";

    StandaloneSettingsFile ours (file(), -1);
    juce::PropertiesFile::Options options;
    juce::PropertiesFile juces (file(), options);

    // Both readers are used through their common base, so our class and JUCE's must give the same
    // answers to the same questions.
    for (juce::PropertySet* read : { static_cast<juce::PropertySet*> (ours.getUserSettings()),
                                     static_cast<juce::PropertySet*> (&juces) })
    {
        EXPECT_EQ (read->getValue ("filterState"), "0.");
        EXPECT_EQ (read->getIntValue ("windowX"), 12);
        EXPECT_TRUE (read->getBoolValue ("shouldMuteInput"));
        const auto back = read->getXmlValue ("audioSetup");
        ASSERT_NE (back, nullptr);
        // With false the order of the attributes counts too, so the nested element has to come
        // back just as it was stored.
        EXPECT_TRUE (back->isEquivalentTo (&setup, false));
    }

    // Reading must not mark the settings as changed, or a mere start would rewrite the file.
    EXPECT_FALSE (ours.needsToBeSaved());
}

TEST_F (StandaloneSettingsFileTest, AChangeIsSavedAfterTheDelayAndNothingIsWrittenWithoutOne)
{
    // With a delay of 50 ms the change is not written at once, hence no file on the next check; it
    // appears while the message loop is pumped.
    StandaloneSettingsFile settings (file(), 50);
    settings.getUserSettings()->setValue ("windowY", 40);
    EXPECT_FALSE (file().existsAsFile());
    EXPECT_TRUE (zelvtest::pumpUntil ([this] { return file().existsAsFile(); }, 2000));

    // With the file gone, any write would be visible as a new file. Having nothing to save still
    // counts as success, so the call returns true.
    file().deleteFile();
    EXPECT_TRUE (settings.saveIfNeeded());
    EXPECT_FALSE (file().existsAsFile()) << "nothing changed since the last save";
}

TEST_F (StandaloneSettingsFileTest, AnUnreadableFileIsKeptAsideTheUserToldOnceAndTheSettingsStartEmpty)
{
    // Two kinds of unreadable: XML that breaks off, and well-formed XML with a foreign root. The
    // windowX of 5 in the second must not be taken over, so the default of -100 is expected.
    for (const char* content : { "<PROPERTIES><VALUE name=", "<OTHER><VALUE name=\"windowX\" val=\"5\"/></OTHER>" })
    {
        SCOPED_TRACE (content);
        zelvtest::RecordingNotices notices;
        // Empties the folder, so the file kept aside in the first round is not counted in the
        // second.
        folders.userData().deleteRecursively();
        folders.userData().createDirectory();
        ASSERT_TRUE (file().replaceWithText (content));

        StandaloneSettingsFile settings (file(), -1);
        EXPECT_EQ (settings.getUserSettings()->getIntValue ("windowX", -100), -100);
        settings.getUserSettings()->setValue ("windowX", 7);
        ASSERT_TRUE (settings.saveIfNeeded());
        // Asks for the settings once more after the save, to show that this brings no second
        // notice.
        settings.getUserSettings();

        ASSERT_EQ (notices.notices().size(), 1u);
        const auto aside = folders.userData().findChildFiles (juce::File::findFiles, false, "Zelvane.settings.bad-*");
        ASSERT_EQ (aside.size(), 1);
        EXPECT_EQ (aside[0].loadFileAsString(), content);
        // The new settings take the original name and read back as 7, while the old content
        // survives unchanged under the other name.
        EXPECT_EQ (StandaloneSettingsFile (file(), -1).getUserSettings()->getIntValue ("windowX"), 7);
    }
}
}
