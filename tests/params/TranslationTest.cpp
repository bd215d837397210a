/*
 * Writes small dictionary files into a temporary library and checks what Translation makes of
 * them: which files count, how keys are looked up, and what follows from a language switch. The
 * tests write their files before start(), which creates the shared instance and attaches a
 * LANGUAGE parameter. Selecting a value there, counted from 1, switches the language. Other
 * parameters that use the translation must then renew their texts and send a change message.
 */
#include "params/Translation.h"

#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringEnumParameter.h"

#include "ParameterTestSupport.h"
#include "TempFolders.h"

#include <memory>

namespace
{
class TranslationTest : public zelvtest::TempFoldersTest
{
protected:
    juce::File library() const { return folders.factoryLibrary(); }

    // The shared instance over the test's library, with LANGUAGE attached.
    Translation& start()
    {
        texts = std::make_unique<zelvtest::TranslationWithLanguage> (library());
        language = &texts->languageChoice();
        return texts->translation();
    }

    void TearDown() override
    {
        // language points into texts, so it is cleared before texts is deleted.
        language = nullptr;
        texts.reset();
    }

    std::unique_ptr<zelvtest::TranslationWithLanguage> texts;
    ZelvStringEnumParameter* language = nullptr;
};

TEST_F (TranslationTest, LoadsDictionariesInNaturalPathOrderAndListsTheirLanguages)
{
    // Written out of order, so the expected sequence can only come from sorting the file names.
    // Natural order puts lang9 before lang10, where a plain character comparison would do the
    // opposite.
    zelvtest::writeDictionary (library(), "b.ZVD", "español", { { "_general", "General (es)" } });
    zelvtest::writeDictionary (library(), "a.ZVD", "english", { { "_general", "General" } });
    zelvtest::writeDictionary (library(), "lang10.ZVD", "ten", {});
    zelvtest::writeDictionary (library(), "lang9.ZVD", "nine", {});

    auto& translation = start();

    EXPECT_EQ (translation.getLanguages().joinIntoString ("|"), juce::CharPointer_UTF8 ("english|español|nine|ten"));
    EXPECT_EQ (translation.getCurrentLanguage(), "english");
    EXPECT_EQ (translation.getCurrentIndex(), 0);
    ASSERT_EQ (language->getNumItems(), 4);
    // Item values are the item index plus 1, so the item at index 1 has the value 2.
    EXPECT_EQ (language->getItemValue (1), 2);
    EXPECT_EQ (language->getItemText (1), juce::CharPointer_UTF8 ("español"));  // no entry: the name itself
    EXPECT_EQ (language->getSelectedValue(), 1);
    // Counts from 1 like the parameter's values: nine is the third language. An unknown language
    // gives 1, the first language, and not -1.
    EXPECT_EQ (translation.indexOfLanguage ("nine"), 3);
    EXPECT_EQ (translation.indexOfLanguage ("klingon"), 1);
}

TEST_F (TranslationTest, TranslatesInTheCurrentLanguageAndMissingKeysStandForThemselves)
{
    // Covers an empty translation, an empty label and a repeated label, of which the first entry
    // wins.
    zelvtest::writeDictionary (library(), "en.zvd", "english",
                               { { "_general", "General" }, { "_volume", "Volume" }, { "_empty", "" },
                                 { "", "no key" }, { "_general", "second entry loses" } });
    zelvtest::writeDictionary (library(), "es.Zvd", "español", { { "_general", "General (es)" } });

    auto& translation = start();

    EXPECT_EQ (translation.translate ("_general"), "General");
    EXPECT_EQ (translation.translate ("_volume"), "Volume");
    EXPECT_EQ (translation.translate ("_empty"), "_empty");    // an empty translation is not loaded
    EXPECT_EQ (translation.translate ("_unknown"), "_unknown");

    // Value 2 is the second dictionary, es.Zvd; its mixed-case extension must not keep it from
    // being loaded.
    language->setSelectedValue (2, false);

    EXPECT_EQ (translation.getCurrentLanguage(), juce::CharPointer_UTF8 ("español"));
    EXPECT_EQ (translation.translate ("_general"), "General (es)");
    EXPECT_EQ (translation.translate ("_volume"), "_volume");  // no fall-back to another language
}

TEST_F (TranslationTest, ReadsOnlyWellFormedDictionariesWithALanguageAndOnlyTheRootsChildren)
{
    const auto folder = library().getChildFile ("Dictionnaries");
    zelvtest::writeDictionary (library(), "a.zvd", "english", {});
    // None of the next four may show up as a language: b is cut off, c names no language, d has
    // another extension, and e is a folder with the right extension.
    folder.getChildFile ("b.ZVD").replaceWithText ("<DICTIONNAIRE language=\"broken\"><MOT label=");
    folder.getChildFile ("c.ZVD").replaceWithText ("<DICTIONNAIRE><MOT label=\"_x\" translation=\"x\"/></DICTIONNAIRE>");
    folder.getChildFile ("d.xml").replaceWithText ("<DICTIONNAIRE language=\"not a dictionary\"/>");
    folder.getChildFile ("e.ZVD").createDirectory();

    // Any root and entry tag, a byte-order mark, entries below the root's children not read.
    juce::MemoryOutputStream bom;
    // These three bytes are the UTF-8 byte-order mark, which has to come before the XML
    // declaration.
    bom.writeByte ((char) 0xef);
    bom.writeByte ((char) 0xbb);
    bom.writeByte ((char) 0xbf);
    bom << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WORDS language=\"français\">"
           "<ENTRY label=\"_general\" translation=\"Général\"/>"
           "<GROUP label=\"_group\" translation=\"Groupe\"><MOT label=\"_deep\" translation=\"profond\"/></GROUP>"
           "</WORDS>";
    // Written as raw data so that the file holds exactly the bytes put together above.
    folder.getChildFile ("f.ZVD").replaceWithData (bom.getData(), bom.getDataSize());

    auto& translation = start();

    EXPECT_EQ (translation.getLanguages().joinIntoString ("|"), juce::CharPointer_UTF8 ("english|français"));
    language->setSelectedValue (2, false);
    EXPECT_EQ (translation.translate ("_general"), juce::CharPointer_UTF8 ("Général"));
    // GROUP is a child of the root with a label and a translation of its own, so it counts as an
    // entry; the MOT inside it does not.
    EXPECT_EQ (translation.translate ("_group"), "Groupe");
    EXPECT_EQ (translation.translate ("_deep"), "_deep");
}

TEST_F (TranslationTest, WithoutDictionariesEveryKeyStandsForItselfAndNothingIsSelected)
{
    auto& translation = start();

    EXPECT_TRUE (translation.getLanguages().isEmpty());
    EXPECT_EQ (translation.translate ("_general"), "_general");
    EXPECT_EQ (language->getNumItems(), 0);
    // With no items there is nothing to select, so value and index are both -1.
    EXPECT_EQ (language->getSelectedValue(), -1);
    EXPECT_EQ (translation.getCurrentIndex(), -1);
    EXPECT_EQ (translation.getTutorialLink(), "");
}

TEST_F (TranslationTest, AChangeMessageOnlyWhenTheLanguageReallyChanges)
{
    zelvtest::writeDictionary (library(), "a.ZVD", "english", {});
    zelvtest::writeDictionary (library(), "b.ZVD", "español", {});
    auto& translation = start();
    zelvtest::ChangeCounter changes (translation);
    // Empties the counter, so that messages left over from the start are not taken for the switch
    // below.
    changes.take();

    language->setSelectedValue (2, false);
    EXPECT_EQ (changes.take(), 1);

    translation.parameterChanged (language);  // the current language again
    EXPECT_EQ (changes.take(), 0);

    language->setSelectedValue (1, false);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (translation.getCurrentIndex(), 0);
}

TEST_F (TranslationTest, UserManualAndTutorialsOfTheCurrentLanguage)
{
    // The manual is given relative to the library folder, while the tutorials entry is returned as
    // it stands.
    zelvtest::writeDictionary (library(), "a.ZVD", "english", {},
                               { { "user_manual", "manuals/manual_en.pdf" }, { "tutorials_web", "https://example.org/en" } });
    zelvtest::writeDictionary (library(), "b.ZVD", "outside", {}, { { "user_manual", "../../etc/passwd" } });
    zelvtest::writeDictionary (library(), "c.ZVD", "none", {});
    auto& translation = start();
    const auto folderPath = library().getFullPathName();

    EXPECT_EQ (translation.getUserManualPath(), folderPath + "/manuals/manual_en.pdf");
    EXPECT_EQ (translation.getTutorialLink(), "https://example.org/en");

    language->setSelectedValue (2, false);
    // The answer is then the library folder with a slash, not an empty text. The dictionary
    // without a manual gets the same answer below.
    EXPECT_EQ (translation.getUserManualPath(), folderPath + "/");  // a path out of the library is not given
    EXPECT_EQ (translation.getTutorialLink(), "");

    language->setSelectedValue (3, false);
    EXPECT_EQ (translation.getUserManualPath(), folderPath + "/");
}

TEST_F (TranslationTest, OneSharedInstanceUntilTheLastUserReleasesIt)
{
    zelvtest::writeDictionary (library(), "a.ZVD", "english", {});
    const juce::File otherLibrary = folders.root().getChildFile ("Other");
    zelvtest::writeDictionary (otherLibrary, "a.ZVD", "other", {});

    // Taken directly and not through start(), whose helper would add a user of its own and upset
    // the count.
    auto* first = Translation::getInstance (library());
    auto* second = Translation::getInstance (otherLibrary);  // the folder of a later call is not used
    EXPECT_EQ (first, second);
    EXPECT_EQ (second->getCurrentLanguage(), "english");

    // Two calls to getInstance need two releases. Only after the second does the next call build a
    // new instance and read the folder it is given.
    Translation::releaseInstance();
    Translation::releaseInstance();

    auto* fresh = Translation::getInstance (otherLibrary);
    EXPECT_EQ (fresh->getCurrentLanguage(), "other");
    Translation::releaseInstance();
}

TEST_F (TranslationTest, ALanguageSwitchRetranslatesEnumLabelsUnitTextsAndHostNames)
{
    // English has no entry for the half-tone unit and neither dictionary has one for _mono, so
    // those keys must appear unchanged where they are missing.
    zelvtest::writeDictionary (library(), "a.ZVD", "english",
                               { { "_stereo", "Stereo" }, { "_general", "General" }, { "_volume", "Volume" } });
    zelvtest::writeDictionary (library(), "b.ZVD", "français",
                               { { "_stereo", "Stéréo" }, { "_general", "Écoute générale" }, { "_volume", "Volume" },
                                 { "_1/2_tone", "demi-ton" } });
    auto& translation = start();

    // The parameters keep using the translation, and as locals they are destroyed before
    // TearDown() lets go of it.
    ZelvStringEnumParameter output ("AUDIO_OUTPUT_TYPE", "_output", "_general", &translation, true);
    output.addItem (1, "_stereo");
    output.addItem (2, "_mono");
    output.setSelectedValue (1, true);
    ZelvDoubleParameter tone ("TONE", "_volume", "_general", &translation, -12, 12, 1, 0, 0, 2, "_1/2_tone", false, 1, 0);
    const int versionBefore = output.getItemsVersion();

    EXPECT_EQ (output.getValueText(), "Stereo");
    // The label is a space followed by the unit, here the bare key because English does not
    // translate it.
    EXPECT_EQ (tone.getLabel(), " _1/2_tone");
    // The host name joins the translated group and the translated parameter name with a dash; 64
    // is the longest length allowed.
    EXPECT_EQ (tone.getName (64), "General - Volume");

    zelvtest::ChangeCounter enumChanges (output), doubleChanges (tone);
    enumChanges.take();
    doubleChanges.take();
    language->setSelectedValue (2, false);

    EXPECT_EQ (enumChanges.take(), 1);
    EXPECT_EQ (doubleChanges.take(), 1);
    EXPECT_EQ (output.getValueText(), juce::CharPointer_UTF8 ("Stéréo"));
    EXPECT_EQ (output.getItemText (1), "_mono");
    // The items are the same, but their texts have changed, so the version has to differ from the
    // one noted before the switch.
    EXPECT_NE (output.getItemsVersion(), versionBefore);
    EXPECT_EQ (tone.getLabel(), " demi-ton");
    // The label brings its own leading space, so number and unit are simply joined.
    EXPECT_EQ (tone.getValueText(), juce::String (0.0) + " demi-ton");
    EXPECT_EQ (tone.getName (64), juce::CharPointer_UTF8 ("Ecoute générale - Volume"));  // only É and Á are replaced
}
}
