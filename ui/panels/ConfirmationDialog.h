#pragma once

#include "ui/ConfirmationDialogCallbackHandler.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvTextButton.h"

class ZelvContext;

// The one dialog through which the instance asks a yes/no question or shows a message, over the
// whole editor: it dims what lies beneath and takes every click while it shows. A question has
// two buttons with the asker's captions; only yes is reported, once, to the asker's handler. A
// message has one "OK" button that reports nothing. A new request while it shows replaces the
// one before, whose asker never hears an answer. Every text is a translation key, shown in the
// current language and again when the language changes.
//
// Message thread only.
class ConfirmationDialog : public juce::Component,
                           public juce::Button::Listener
{
public:
    explicit ConfirmationDialog (ZelvContext& context);
    ~ConfirmationDialog() override;

    static constexpr int width = 1018, height = 740;

    void showConfirmation (const juce::String& titleKey, const juce::String& textKey, const juce::String& yesKey,
                           const juce::String& noKey, ConfirmationDialogCallbackHandler* handler);
    // The caller brings the dialog to the front.
    void showMessage (const juce::String& titleKey, const juce::String& textKey);

    bool isAsking() const { return yesButton->isVisible(); }
    ZelvLabel& getTitleLabel() { return *titleLabel; }
    ZelvLabel& getTextLabel() { return *confirmationText; }
    ZelvTextButton& getYesButton() { return *yesButton; }
    ZelvTextButton& getNoButton() { return *noButton; }
    ZelvTextButton& getOkButton() { return *okSoloButton; }

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    ZelvContext* const context;
    int answer = -1;
    ConfirmationDialogCallbackHandler* handler = nullptr;
    std::unique_ptr<juce::GroupComponent> group;
    std::unique_ptr<ZelvLabel> confirmationText;
    std::unique_ptr<ZelvTextButton> yesButton, noButton;
    std::unique_ptr<ZelvLabel> titleLabel;
    std::unique_ptr<ZelvTextButton> okSoloButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmationDialog)
};
