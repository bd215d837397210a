/*
 * Shows the notice of a newer version and turns its three buttons into actions. The widget table
 * builds the controls from the static rows, and buttonClicked maps the clicked button back to its
 * row's field name. Download opens a link and returns early, while the two answers are recorded in
 * the global settings and then hide the notice.
 */
#include "ui/panels/NewVersionDialog.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "ui/ZelvOverlayVeil.h"
#include "ui/ZelvTextButton.h"
#include "ui/panels/ZelvHelpLinks.h"

namespace
{
using Row = ZelvWidgetRow;
}

// Code finds a row by its first string, not by its second: the button named cancelButton is looked
// up as "skip". Renaming a first string must be matched in the getters and in buttonClicked.
const ZelvWidgetRow NewVersionDialog::rows[5] {
    { "group", "new group", Row::plainGroup, "", "", { 224, 134, 552, 278 } },
    { "remind", "okButton", Row::textButton, "_remind_me_later", "", { 272, 336, 200, 46 }, { .listened = true } },
    { "skip", "cancelButton", Row::textButton, "_skip", "", { 527, 336, 200, 46 }, { .listened = true } },
    { "title", "titleLabel", Row::label, "_new_version_available", "", { 248, 168, 496, 48 },
      { .fontHeight = 30, .justification = juce::Justification::centred } },
    { "download", "downloadButton", Row::textButton, "_download_new_version", "", { 272, 240, 454, 46 },
      { .listened = true } },
};

NewVersionDialog::NewVersionDialog (ZelvContext& instance)
    : context (instance), widgets (instance)
{
    setName ("NewVersionDialog");
    widgets.build (rows, *this, this);
    setSize (width, height);
}

NewVersionDialog::~NewVersionDialog() = default;

ZelvTextButton& NewVersionDialog::getRemindButton() const { return widgets.get<ZelvTextButton> ("remind"); }
ZelvTextButton& NewVersionDialog::getSkipButton() const { return widgets.get<ZelvTextButton> ("skip"); }
ZelvTextButton& NewVersionDialog::getDownloadButton() const { return widgets.get<ZelvTextButton> ("download"); }

void NewVersionDialog::buttonClicked (juce::Button* button)
{
    const auto field = widgets.fieldOf (button);
    auto* settings = context.globalSettings;

    if (field == "download")
    {
        // Without a translation no link can be looked up, so the click does nothing.
        if (auto* translation = context.getTranslation())
            ZelvHelpLinks::openTranslatedLink (*translation, "_download_link");
        return;
    }

    // From here on the field is one of the two answers, which lets the else below stand for skip.
    if (field != "remind" && field != "skip")
        return;

    // Each answer saves the preferences.
    if (settings != nullptr)
    {
        if (field == "remind")
            settings->remindLater();
        else
            settings->skipThisVersion();
    }

    // Reached even when there are no settings: the notice still closes, but the answer is not
    // recorded.
    setVisible (false);
}

void NewVersionDialog::paint (juce::Graphics& g)
{
    ZelvOverlayVeil::paint (g, *this, { 222, 136, 556, 280 });
}
