/*
 * Shows either a yes/no question or a plain message with one set of widgets. showConfirmation and
 * showMessage set the texts, choose the visible buttons and store the handler and answer,
 * replacing whatever was there. buttonClicked then closes the dialog and passes a yes on to the
 * handler.
 */
#include "ui/panels/ConfirmationDialog.h"

#include "ui/ZelvOverlayVeil.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"

namespace
{
using Row = ZelvWidgetRow;
constexpr auto centred = juce::Justification::centred;
}

// The texts here are placeholders that each request replaces. "ok" fits between the other two,
// from x = 424 to 574, where "yes" ends at 422 and "no" begins at 577. A new row also needs the
// array size changed in the header.
const ZelvWidgetRow ConfirmationDialog::rows[6] {
    { "group", "new group", Row::plainGroup, "", "", { 224, 134, 552, 278 } },
    { "text", "confirmationText", Row::label, "_preset_folder", "", { 248, 240, 496, 32 },
      { .fontHeight = 22, .justification = centred } },
    { "yes", "okButton", Row::textButton, "_ok", "", { 272, 336, 150, 46 }, { .listened = true } },
    { "no", "cancelButton", Row::textButton, "_cancel", "", { 577, 336, 150, 46 }, { .listened = true } },
    { "title", "titleLabel", Row::label, "title", "", { 248, 168, 496, 48 }, { .fontHeight = 30, .justification = centred } },
    { "ok", "okSoloButton", Row::textButton, "_ok", "", { 424, 336, 150, 46 }, { .listened = true } },
};

ConfirmationDialog::ConfirmationDialog (ZelvContext& context)
    : widgets (context)
{
    setName ("ConfirmationDialog");
    widgets.build (rows, *this, this);
    setSize (width, height);
}

ConfirmationDialog::~ConfirmationDialog() = default;

// Reads the button's own visibility, which closing the dialog leaves unchanged, so it tells the
// kind of the last request rather than whether the dialog is open.
bool ConfirmationDialog::isAsking() const { return getYesButton().isVisible(); }
ZelvLabel& ConfirmationDialog::getTitleLabel() const { return widgets.get<ZelvLabel> ("title"); }
ZelvLabel& ConfirmationDialog::getTextLabel() const { return widgets.get<ZelvLabel> ("text"); }
ZelvTextButton& ConfirmationDialog::getYesButton() const { return widgets.get<ZelvTextButton> ("yes"); }
ZelvTextButton& ConfirmationDialog::getNoButton() const { return widgets.get<ZelvTextButton> ("no"); }
ZelvTextButton& ConfirmationDialog::getOkButton() const { return widgets.get<ZelvTextButton> ("ok"); }

void ConfirmationDialog::showConfirmation (const juce::String& titleKey, const juce::String& textKey,
                                           const juce::String& yesKey, const juce::String& noKey,
                                           ConfirmationDialogCallbackHandler* asker)
{
    getTitleLabel().setTextKey (titleKey);
    getTextLabel().setTextKey (textKey);
    getYesButton().setTextKey (yesKey);
    getYesButton().setVisible (true);
    getNoButton().setTextKey (noKey);
    getNoButton().setVisible (true);
    getOkButton().setVisible (false);

    // The handler is not owned and must stay alive while the question is open.
    handler = asker;
    answer = 1;

    toFront (true);
    setVisible (true);
}

void ConfirmationDialog::showMessage (const juce::String& titleKey, const juce::String& textKey)
{
    getTitleLabel().setTextKey (titleKey);
    getTextLabel().setTextKey (textKey);
    getYesButton().setVisible (false);
    getNoButton().setVisible (false);
    getOkButton().setVisible (true);
    getOkButton().setTextKey ("OK");

    answer = -1;
    // Drops the asker of a question this message replaces, so no later click can reach it.
    handler = nullptr;
    setVisible (true);
}

// Taking the handler out means one question reports at most one yes. Nothing is reset after the
// callback, because the handler may already have stored a new request here. "no" only hides the
// dialog, and the asker is not told.
void ConfirmationDialog::buttonClicked (juce::Button* button)
{
    const auto field = widgets.fieldOf (button);

    if (field == "yes")
    {
        // Taken and closed first: what the handler shows through this dialog stays showing.
        auto* asker = std::exchange (handler, nullptr);
        const auto reported = answer;
        setVisible (false);

        if (asker != nullptr)
            asker->confirmationAnswered (reported);
    }
    else if (field == "no" || field == "ok")
    {
        setVisible (false);
    }
}

void ConfirmationDialog::paint (juce::Graphics& g)
{
    // Lies close around the "group" row's bounds, so the two need to move together.
    ZelvOverlayVeil::paint (g, *this, { 222, 136, 556, 280 });
}
