#pragma once

#include "ui/ConfirmationDialogCallbackHandler.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"
#include "ui/ZelvWidgetTable.h"

class ZelvContext;

// The one dialog through which the instance asks a yes/no question or shows a message, over the
// whole editor: it dims what lies beneath and takes every click while it shows. A question has
// two buttons with the asker's captions; only yes is reported, once, to the asker's handler. A
// message has one "OK" button that reports nothing. A new request while it shows replaces the
// one before, whose asker never hears an answer. Every text is a translation key, shown in the
// current language and again when the language changes.
//
// The dialog closes before it reports a yes, so that what the handler shows through this dialog
// (a new question, a message about its work) stays on screen.
//
// Message thread only.
class ConfirmationDialog : public juce::Component,
                           public juce::Button::Listener
{
public:
    explicit ConfirmationDialog (ZelvContext& context);
    ~ConfirmationDialog() override;

    // The whole width of the editor, so that no strip of the page behind takes clicks.
    static constexpr int width = 1024, height = 740;

    void showConfirmation (const juce::String& titleKey, const juce::String& textKey, const juce::String& yesKey,
                           const juce::String& noKey, ConfirmationDialogCallbackHandler* handler);
    // The caller brings the dialog to the front.
    void showMessage (const juce::String& titleKey, const juce::String& textKey);

    bool isAsking() const;
    ZelvLabel& getTitleLabel() const;
    ZelvLabel& getTextLabel() const;
    ZelvTextButton& getYesButton() const;
    ZelvTextButton& getNoButton() const;
    ZelvTextButton& getOkButton() const;
    const ZelvWidgetTable& getWidgets() const { return widgets; }

    // The dialog's widgets, in creation order.
    static const ZelvWidgetRow rows[6];

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    int answer = -1;
    ConfirmationDialogCallbackHandler* handler = nullptr;
    ZelvWidgetTable widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmationDialog)
};
