#include "engine/InstrumentLoaderManager.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "MessagePump.h"
#include "ParameterTestSupport.h"
#include "TempFolders.h"

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;

namespace
{
class InstrumentLoaderManagerTest : public zelvtest::TempFoldersTest
{
protected:
    InstrumentLoaderManagerTest()
    {
        zelvtest::writeDictionary (folders.factoryLibrary(), "a.ZVD", "english", { { "_loaded", "loaded" } });
        zelvtest::writeDictionary (folders.factoryLibrary(), "b.ZVD", "fran\xc3\xa7" "ais", { { "_loaded", "charg\xc3\xa9" } });

        context = ZelvContext::createForTest ({});
        language = context->globalSettings->getStringEnumParameter (ZelvIds::LANGUAGE);

        instruments = context->getParameterRegistry()->getStringEnumParameter ("ADDITIONAL_INSTRUMENTS");
        status = context->getParameterRegistry()->getStringParameter ("ADDITIONAL_INSTRUMENT_STATUS");
    }

    std::vector<juce::String> labels() const
    {
        std::vector<juce::String> texts;

        for (int i = 0; i < instruments->getNumItems(); ++i)
            texts.push_back (instruments->getItemText (i));

        return texts;
    }

    static std::vector<juce::String> expectedLabels (const juce::String& statusText)
    {
        std::vector<juce::String> texts;

        for (const int value : InstrumentLoaderManager::listOrder)
            texts.push_back (InstrumentLoaderManager::getPackName (value) + " - " + statusText);

        return texts;
    }

    std::unique_ptr<ZelvContext> context;
    ZelvStringEnumParameter* language = nullptr;
    ZelvStringEnumParameter* instruments = nullptr;
    ZelvStringParameter* status = nullptr;
};

TEST_F (InstrumentLoaderManagerTest, ListsTheElevenPacksInListOrderWithAnEmptyStatus)
{
    ASSERT_NE (instruments, nullptr);
    ASSERT_NE (status, nullptr);

    const std::vector<int> order { 1001, 1008, 1009, 1002, 1003, 1004, 1005, 1006, 1007, 1011, 1010 };
    EXPECT_THAT (std::vector<int> (instruments->getValues().begin(), instruments->getValues().end()), ElementsAreArray (order));
    EXPECT_THAT (labels(), ElementsAreArray (expectedLabels ("loaded")));
    EXPECT_EQ (instruments->getSelectedValue(), -1);
    EXPECT_EQ (status->getText(), "");
    EXPECT_EQ (instruments->getOwner(), context->additionalInstruments);

    juce::StringArray names;

    for (const int value : order)
        names.addIfNotAlreadyThere (InstrumentLoaderManager::getPackName (value));

    names.removeEmptyStrings();
    EXPECT_EQ (names.size(), 11);
    EXPECT_EQ (InstrumentLoaderManager::getPackName (1000), "");
}

TEST_F (InstrumentLoaderManagerTest, SelectingAPackShowsItsStatusAndAnythingElseClearsIt)
{
    struct Case
    {
        int value;
        const char* expected;
    };

    const Case cases[] = { { 1010, "loaded" }, { 1000, "" }, { 1001, "loaded" }, { 0, "" }, { 1011, "loaded" }, { 1012, "" } };

    for (const auto& c : cases)
    {
        instruments->setSelectedValue (c.value, false);
        EXPECT_EQ (status->getText(), c.expected) << c.value;
    }
}

TEST_F (InstrumentLoaderManagerTest, ALanguageChangeRelabelsTheListAndKeepsTheChosenPack)
{
    instruments->setSelectedValue (1004, false);
    ASSERT_EQ (status->getText(), "loaded");
    const int versionBefore = instruments->getItemsVersion();

    language->setSelectedValue (2, false);
    const juce::String french = juce::CharPointer_UTF8 ("charg\xc3\xa9");
    ASSERT_TRUE (zelvtest::pumpUntil ([&] { return status->getText() == french; }));

    EXPECT_THAT (labels(), ElementsAreArray (expectedLabels (french)));
    EXPECT_EQ (instruments->getSelectedValue(), 1004);
    EXPECT_NE (instruments->getItemsVersion(), versionBefore);

    instruments->setSelectedValue (-1, false);
    language->setSelectedValue (1, false);
    ASSERT_TRUE (zelvtest::pumpUntil ([&] { return labels() == expectedLabels ("loaded"); }));
    EXPECT_EQ (status->getText(), "");
    EXPECT_EQ (instruments->getSelectedValue(), -1);
}
}
