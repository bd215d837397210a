#include "ui/panels/ConfirmationDialog.h"

#include "engine/ZelvContext.h"
#include "ui/ZelvOverlayVeil.h"

namespace
{
std::unique_ptr<ZelvLabel> makeLabel (const char* name, const char* key, float height)
{
    auto label = std::make_unique<ZelvLabel> (name, key);
    label->setFont (juce::Font (height));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    return label;
}
}

ConfirmationDialog::ConfirmationDialog (ZelvContext& instance)
    : context (&instance)
{
    group = std::make_unique<juce::GroupComponent> ("new group", juce::String());
    confirmationText = makeLabel ("confirmationText", "_preset_folder", 22.0f);
    yesButton = std::make_unique<ZelvTextButton> ("okButton", "_ok");
    noButton = std::make_unique<ZelvTextButton> ("cancelButton", "_cancel");
    titleLabel = makeLabel ("titleLabel", "title", 30.0f);
    okSoloButton = std::make_unique<ZelvTextButton> ("okSoloButton", "_ok");

    group->setBounds (224, 134, 552, 278);
    confirmationText->setBounds (248, 240, 496, 32);
    yesButton->setBounds (272, 336, 150, 46);
    noButton->setBounds (577, 336, 150, 46);
    titleLabel->setBounds (248, 168, 496, 48);
    okSoloButton->setBounds (424, 336, 150, 46);

    for (juce::Component* child : { (juce::Component*) group.get(), (juce::Component*) confirmationText.get(),
                                    (juce::Component*) yesButton.get(), (juce::Component*) noButton.get(),
                                    (juce::Component*) titleLabel.get(), (juce::Component*) okSoloButton.get() })
        addAndMakeVisible (child);

    for (auto* button : { yesButton.get(), noButton.get(), okSoloButton.get() })
    {
        button->addListener (this);
        button->bindToParameter (instance, {}, false);
    }

    for (auto* label : { confirmationText.get(), titleLabel.get() })
        label->bindToParameter (instance, {}, false, false, 0);

    setSize (width, height);
}

ConfirmationDialog::~ConfirmationDialog()
{
    for (auto* button : { yesButton.get(), noButton.get(), okSoloButton.get() })
        button->removeListener (this);
}

void ConfirmationDialog::showConfirmation (const juce::String& titleKey, const juce::String& textKey,
                                           const juce::String& yesKey, const juce::String& noKey,
                                           ConfirmationDialogCallbackHandler* asker)
{
    titleLabel->setTextKey (titleKey);
    confirmationText->setTextKey (textKey);
    yesButton->setTextKey (yesKey);
    yesButton->setVisible (true);
    noButton->setTextKey (noKey);
    noButton->setVisible (true);
    okSoloButton->setVisible (false);

    handler = asker;
    answer = 1;

    toFront (true);
    setVisible (true);
}

void ConfirmationDialog::showMessage (const juce::String& titleKey, const juce::String& textKey)
{
    titleLabel->setTextKey (titleKey);
    confirmationText->setTextKey (textKey);
    yesButton->setVisible (false);
    noButton->setVisible (false);
    okSoloButton->setVisible (true);
    okSoloButton->setTextKey ("OK");

    answer = -1;
    handler = nullptr;
    setVisible (true);
}

void ConfirmationDialog::buttonClicked (juce::Button* button)
{
    if (button == yesButton.get())
    {
        // Closed first, so that a handler that asks again (or whose work reports through this
        // dialog) leaves its new question showing.
        auto* asker = handler;
        const auto reported = answer;
        handler = nullptr;
        setVisible (false);

        if (asker != nullptr)
            asker->confirmationAnswered (reported);
    }
    else if (button == noButton.get() || button == okSoloButton.get())
    {
        setVisible (false);
    }
}

void ConfirmationDialog::paint (juce::Graphics& g)
{
    ZelvOverlayVeil::paint (g, *this, { 222, 136, 556, 280 });
}
