// The home page on the real engine and the factory presets: every widget bound as the table
// says and following its parameter, the preset buttons (chooser, previous and next across the
// folders, reload, save, save as into a new folder, delete), panic, and the preset picture,
// which comes only from the library's picture folder.
#include "ui/panels/SimpleMainPanel.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"

#include "EditorFixtures.h"
#include "MessagePump.h"
#include "PageFixtures.h"
#include "WidgetTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using zelvtest::FactoryWorld;
using namespace ZelvIds;

// Runs the home page inside a real main frame. Tests click widgets by their field name in the
// page's table and then look at the engine's parameters, the preset selection or the dialogs.
class SimpleMainPanelTest : public ::testing::Test
{
protected:
    // Takes away the two pages that can lie over the home page, leaving it as the one in use.
    SimpleMainPanelTest()
    {
        frame.getInitPanel().setVisible (false);
        frame.getQuickStartPanel().setVisible (false);
    }

    // Finds a widget by its field name in the table; the caller states the type, which may be a
    // base class such as juce::Button.
    template <typename Widget>
    Widget& widget (const char* field) const { return page.getWidgets().get<Widget> (field); }

    // Works for text and picture buttons alike through their common base. The click arrives by
    // message, so the pump has to run before a result can be seen.
    void click (const char* field)
    {
        widget<juce::Button> (field).triggerClick();
        zelvtest::pumpMessages (10);
    }

    ZelvPresetSelection& presets() const { return world.selection(); }
    juce::String name() const { return world.currentPresetName(); }
    ZelvBoolParameter& modified() const { return *world.presets().getBoolParameter (PRESET_MODIFIED); }

    FactoryWorld world;
    ZVMainFrame frame { world.context() };
    // Looked up in the frame, which in turn is built from the world, so these three members depend
    // on their order.
    SimpleMainPanel& page = *dynamic_cast<SimpleMainPanel*> (frame.getPage (ZVMainFrame::home));
};

// Gives the id of the parameter a widget is bound to, trying the four widget types that can have
// one. An unbound widget and one of another type both give an empty string, so either fails
// against a row that names a parameter.
juce::String widgetParameter (juce::Component& w)
{
    if (auto* label = dynamic_cast<ZelvLabel*> (&w))
        return label->getParameter() != nullptr ? label->getParameter()->getParameterID() : juce::String();
    if (auto* button = dynamic_cast<ZelvTextButton*> (&w))
        return button->getParameter() != nullptr ? button->getParameter()->getParameterID() : juce::String();
    if (auto* picture = dynamic_cast<ZelvImageButton*> (&w))
        return picture->getParameter() != nullptr ? picture->getParameter()->getParameterID() : juce::String();
    if (auto* slider = dynamic_cast<ZelvSlider*> (&w))
        return slider->getParameter() != nullptr ? slider->getParameter()->getParameterID() : juce::String();
    return {};
}

TEST_F (SimpleMainPanelTest, EveryWidgetIsBoundAsTheTableSaysAndFollowsItsParameter)
{
    EXPECT_TRUE (zelvtest::problemsOfWidgetTable (SimpleMainPanel::rows, world.context(), page.getLocalBounds()).isEmpty());
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (0, 49, 1024, 563));
    EXPECT_TRUE (page.isVisible());

    // Each row's widget is bound to the registry's parameter of its id.
    for (const auto& row : SimpleMainPanel::rows)
    {
        auto* w = page.getWidgets().find (row.field);
        ASSERT_NE (w, nullptr) << row.field;
        EXPECT_EQ (w->getName(), row.name) << row.field;
        EXPECT_EQ (w->getBounds(), row.bounds) << row.field;
        // Rows without a parameter id have no binding to compare; for them only the field, name
        // and bounds count.
        if (juce::String (row.parameterId).isNotEmpty())
        {
            EXPECT_EQ (widgetParameter (*w), row.parameterId) << row.field;
        }
    }

    // No program change for this preset: its number and caption are hidden.
    zelvtest::pumpMessages (20);
    EXPECT_FALSE (widget<ZelvLabel> ("programChange").isVisible());
    EXPECT_FALSE (widget<ZelvLabel> ("programChangeCaption").isVisible());

    // A change of the parameter reaches its widget.
    auto& r = world.presets();
    // The changes are made on the parameters, never on the widgets, so what the widgets show
    // afterwards can only have come through their bindings.
    r.getDoubleParameter (LA3_FREQUENCY)->setDoubleValue (445.0, false, true);
    r.getStringParameter (PRESET_FOLDER)->setValue ("Own tunes", false);
    r.getDoubleParameter (VOLUME)->setDoubleValue (-12.0, false, true);
    r.getDoubleParameter (TONE)->setDoubleValue (3.0, false, true);
    // Inverted, not set to a fixed value, so that it is a change whatever the preset holds.
    r.getBoolParameter (TEMPERED)->setBoolValue (! r.getBoolParameter (TEMPERED)->getBoolValue(), false, true);
    zelvtest::pumpMessages (20);

    EXPECT_TRUE (widget<ZelvLabel> ("la3").getText().startsWith ("445"));
    EXPECT_EQ (widget<ZelvLabel> ("folder").getText(), "Own tunes");
    // Compared with the display value instead of the -12 set above, since the slider works in the
    // unit shown; the tone is compared with its plain 3.0.
    EXPECT_DOUBLE_EQ (widget<ZelvSlider> ("volume").getValue(), r.getDoubleParameter (VOLUME)->getDisplayValue());
    EXPECT_DOUBLE_EQ (widget<ZelvSlider> ("tone").getValue(), 3.0);
    EXPECT_EQ (widget<ZelvTextButton> ("tempered").getToggleState(), r.getBoolParameter (TEMPERED)->getBoolValue());
    // The changes above have made the preset a modified one, which the caption of the save button
    // has to tell.
    EXPECT_EQ (widget<ZelvTextButton> ("save").getButtonText(), world.translate ("_preset_modified"));
}

// Two buttons share one parameter. If a click were applied twice, the value would end where it
// began, which the comparison with the value before the click would catch.
TEST_F (SimpleMainPanelTest, BothDroneSwitchesToggleTheDronesOnceAndFollowThem)
{
    auto& drones = *world.presets().getBoolParameter (DRONE_ON_GEN);

    for (const auto* field : { "drones", "droneSwitch" })
    {
        SCOPED_TRACE (field);
        const auto before = drones.getBoolValue();
        click (field);
        EXPECT_NE (drones.getBoolValue(), before);
        // Both buttons are checked after either click, so the one not clicked must follow as well.
        EXPECT_EQ (widget<juce::Button> ("drones").getToggleState(), drones.getBoolValue());
        EXPECT_EQ (widget<juce::Button> ("droneSwitch").getToggleState(), drones.getBoolValue());
    }

    // Switched on first, because panic could not be seen to switch off drones that are already
    // silent.
    drones.setBoolValue (true, false, false);
    click ("panic");
    EXPECT_FALSE (drones.getBoolValue());
}

TEST_F (SimpleMainPanelTest, PreviousAndNextWalkEveryPresetAcrossTheFoldersAndAroundTheEnds)
{
    auto& list = *world.presets().getStringEnumParameter (PRESET_LIST);
    // The expected walk: the items in list order without the headers, which are entries of the
    // list but not presets.
    juce::Array<int> listed;
    for (int i = 0; i < list.getNumItems(); ++i)
        if (! ZelvPresetList::isHeaderId (list.getItemValue (i)))
            listed.add (list.getItemValue (i));
    ASSERT_EQ (listed.size(), 7);

    for (const auto* field : { "next", "previous" })
    {
        SCOPED_TRACE (field);
        const auto step = juce::String (field) == "next" ? 1 : -1;
        juce::StringArray folders;

        // As many steps as there are presets make one full round, so the walk must end on the
        // preset it began with.
        for (int n = 1; n <= listed.size(); ++n)
        {
            const auto from = listed.indexOf (world.currentPresetId());
            click (field);
            ASSERT_TRUE (world.loadPending());
            // Adding the size keeps the remainder from going negative. With seven presets, next
            // from index 6 gives (6 + 1 + 7) % 7 = 0, and previous from index 0 gives (0 - 1 + 7)
            // % 7 = 6.
            EXPECT_EQ (world.currentPresetId(), listed[(from + step + listed.size()) % listed.size()]);
            folders.addIfNotAlreadyThere (world.presets().getStringParameter (PRESET_FOLDER)->getText());
        }

        EXPECT_EQ (name(), "Highland Pipes");   // around and back
        // Both folders have to be met in each direction, so a walk that stayed inside one folder
        // would fail.
        EXPECT_EQ (folders.size(), 2);
    }
}

TEST_F (SimpleMainPanelTest, ReloadSaveAndSaveAsKeepOrDropTheChangesOfThePreset)
{
    auto& balance = *world.presets().getDoubleParameter (BALANCE);
    const auto stored = balance.getDoubleValue();
    // Half the stored value serves as the change; it must differ from the stored one, so the
    // preset may not have a balance of zero.
    const auto changed = stored / 2;

    // Reload brings back the stored preset, also when nothing changed.
    balance.setDoubleValue (changed, false, true);
    EXPECT_TRUE (modified().getBoolValue());
    click ("reload");
    // The button only requests the preset; the balance comes back when loadPending carries the
    // request out.
    EXPECT_EQ (presets().getPendingPresetId(), world.currentPresetId());
    ASSERT_TRUE (world.loadPending());
    EXPECT_DOUBLE_EQ (balance.getDoubleValue(), stored);
    click ("reload");
    EXPECT_EQ (presets().getPendingPresetId(), world.currentPresetId());
    world.loadPending();

    // Save keeps the change in the user's list: a reload finds it.
    balance.setDoubleValue (changed, false, true);
    click ("save");
    EXPECT_FALSE (modified().getBoolValue());
    EXPECT_TRUE (world.userFolder().getChildFile ("zelv_preset.PST").existsAsFile());
    // Reloading after the save tells a stored change from one that is merely still set: the
    // balance must now come back as the changed value, where the first reload brought the old one.
    click ("reload");
    ASSERT_TRUE (world.loadPending());
    EXPECT_DOUBLE_EQ (balance.getDoubleValue(), changed);
    EXPECT_EQ (name(), "Highland Pipes");

    // Save as, into a folder that does not exist yet.
    click ("saveAs");
    auto& dialog = page.getSavePresetDialog();
    ASSERT_TRUE (dialog.isVisible());
    // Both fields are filled without a notification, so the dialog has to read them when save is
    // clicked and cannot rely on having heard of each change.
    dialog.getNameEditor().setText ("Evening Set", false);
    dialog.getFolderBox().setText ("My Sets", juce::dontSendNotification);
    dialog.getSaveButton().triggerClick();
    zelvtest::pumpMessages (20);

    const auto id = world.presetId ("Evening Set");
    ASSERT_NE (id, -1);
    EXPECT_EQ (world.currentPresetId(), id);
    // The folder is found through the new id: groupOf gives its group, whose name must be the one
    // typed into the box.
    EXPECT_EQ (presets().getList().getGroup (ZelvPresetList::groupOf (id))->name, "My Sets");
    EXPECT_NE (world.presetId ("Highland Pipes"), -1);   // the preset saved from stays
}

TEST_F (SimpleMainPanelTest, DeleteRefusesFactoryPresetsAndDeletesOthersOnlyOnYes)
{
    auto& dialog = frame.getConfirmationDialog();

    // A factory preset: the message, never the question.
    ASSERT_TRUE (presets().getList().isPresetReadOnly (world.currentPresetId()));
    click ("delete");
    EXPECT_TRUE (dialog.isVisible());
    // The same dialog serves as message and as question; isAsking tells which, and the message is
    // closed with OK instead of yes or no.
    EXPECT_FALSE (dialog.isAsking());
    EXPECT_EQ (dialog.getTextLabel().getText(), world.translate ("_factory_preset_cant_be_deleted"));
    dialog.getOkButton().triggerClick();
    zelvtest::pumpMessages (10);

    ASSERT_TRUE (presets().savePreset ("Practice Tune", -1, "Mine", false, false));
    const auto own = world.presetId ("Practice Tune");
    // Saving makes the new preset the current one, and that is the one the delete button acts on.
    ASSERT_EQ (world.currentPresetId(), own);

    // No comes first because the preset must still exist for the second round: after no it is
    // still found by name, after yes it is gone.
    for (const bool yes : { false, true })
    {
        click ("delete");
        ASSERT_TRUE (dialog.isAsking());
        EXPECT_EQ (dialog.getTitleLabel().getText(), world.translate ("_deletation_confirmation"));
        (yes ? dialog.getYesButton() : dialog.getNoButton()).triggerClick();
        zelvtest::pumpMessages (10);
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_EQ (world.presetId ("Practice Tune") != -1, ! yes);
    }

    EXPECT_NE (name(), "Practice Tune");
    EXPECT_NE (presets().getList().getEntry (world.currentPresetId()), nullptr);   // another one loaded
}

TEST_F (SimpleMainPanelTest, ThePictureComesOnlyFromTheLibrarysPictureFolder)
{
    auto& image = *world.presets().getStringParameter (PRESET_IMAGE);

    struct Case
    {
        const char* value;
        bool shown;
    };

    // The first case shows a picture, so the refusals after it also prove that the old one is
    // removed. The two paths ending in ghb.png are refused although that picture exists, as the
    // last case shows by giving the bare name.
    for (const auto& c : { Case { "smallpipe.png", true }, Case { "../bagpipe_img/ghb.png", false },
                           Case { "bagpipe_img/ghb.png", false }, Case { "..", false }, Case { "nothing.png", false },
                           Case { "", false }, Case { "ghb.png", true } })
    {
        SCOPED_TRACE (c.value);
        image.setValue (c.value, false);
        zelvtest::pumpMessages (20);
        EXPECT_EQ (page.getPresetPicture().isValid(), c.shown);
    }

    // The picture folder must lie directly inside the factory library: parent "bagpipe_img", and
    // the library as the parent of that.
    const auto picture = SimpleMainPanel::pictureFile ("ghb.png");
    EXPECT_EQ (picture.getParentDirectory().getFileName(), "bagpipe_img");
    EXPECT_EQ (picture.getParentDirectory().getParentDirectory(), juce::File (ZelvContext::factoryLibraryFolder()));
}

// Needs a world of its own, set up without the factory library, so that the current preset id
// leads to no entry and the buttons have nothing to work on.
TEST (SimpleMainPanelWithoutPresets, ThePresetButtonsDoNothingWithoutACurrentEntry)
{
    // Declared before the world, and so still there while the world is being destroyed.
    zelvtest::RecordingNotices notices;
    zelvtest::EditorWorld::Setup empty;
    empty.factoryLibrary = false;
    zelvtest::EditorWorld world (empty);
    auto& frame = world.openEditor().getMainFrame();
    auto& page = *dynamic_cast<SimpleMainPanel*> (frame.getPage (ZVMainFrame::home));
    auto& presets = world.source().getPresetSelection();
    auto& modified = *world.presets().getBoolParameter (PRESET_MODIFIED);
    // The condition the whole test rests on; with an entry present the buttons would be expected
    // to act.
    ASSERT_EQ (presets.getList().getEntry (presets.getCurrentPresetId()), nullptr);
    // Compared with the flag as it was, since only a change made by a button matters here, not
    // which state an empty world starts in.
    const auto wasModified = modified.getBoolValue();

    for (const auto* field : { "reload", "save", "saveAs", "delete" })
    {
        SCOPED_TRACE (field);
        page.getWidgets().get<juce::Button> (field).triggerClick();
        zelvtest::pumpMessages (10);
        // Each click is checked for every effect one of the four could have: a requested load, a
        // changed flag, an opened save dialog, a question or message.
        EXPECT_EQ (presets.getPendingPresetId(), -1);
        EXPECT_EQ (modified.getBoolValue(), wasModified);
        EXPECT_FALSE (page.getSavePresetDialog().isVisible());
        EXPECT_FALSE (frame.getConfirmationDialog().isVisible());
    }

    EXPECT_FALSE (juce::File (ZelvContext::userDataFolder()).getChildFile ("zelv_preset.PST").exists());
    // Having no group counts as zero entries; asking for the count first keeps group 0 from being
    // used where there is none.
    EXPECT_EQ (presets.getList().getNumGroups() > 0 ? presets.getList().getGroup (0)->entries.size() : 0, 0);
}
}
