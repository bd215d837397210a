#pragma once

#include "ui/ZelvWidgetTable.h"

class ZelvContext;
class ZelvTextButton;

// The notice that a newer version of the program exists, over the whole editor. Remind me later
// keeps it away until another day, skip until a still newer version is announced; both are kept
// in the preferences and close the notice. Download opens the download page and leaves the
// notice open. The main frame decides when it shows.
//
// Message thread only.
class NewVersionDialog : public juce::Component,
                         public juce::Button::Listener
{
public:
    explicit NewVersionDialog (ZelvContext& context);
    ~NewVersionDialog() override;

    // The whole width of the editor, so that no strip of the page behind takes clicks.
    static constexpr int width = 1024, height = 740;

    ZelvTextButton& getRemindButton() const;
    ZelvTextButton& getSkipButton() const;
    ZelvTextButton& getDownloadButton() const;
    const ZelvWidgetTable& getWidgets() const { return widgets; }

    static const ZelvWidgetRow rows[5];

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;

private:
    ZelvContext& context;
    ZelvWidgetTable widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewVersionDialog)
};
