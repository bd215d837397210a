#pragma once

#include "ui/ZelvWidgetTable.h"

class ZelvContext;
class ZelvTextButton;
class ZVMainFrame;

// The page that greets the user on the first run, over the whole editor: the language, the note
// naming and the main MIDI controller, the incoming note that stands for the chanter's keynote,
// the user manual and the tutorials, and a continue button. The main frame shows it while the
// first-run set-up is pending (no preferences file yet).
//
// Continue ends the first run: NEED_INIT turns off (its owner then writes the preferences, the
// MIDI configuration and the program-change list), the MIDI chanter mode switch shows again where
// it was hidden for the first run, and the page closes, uncovering the quick start page.
//
// Message thread only.
class InitPanel : public juce::Component,
                  public juce::Button::Listener,
                  public juce::ComboBox::Listener
{
public:
    InitPanel (ZelvContext& context, ZVMainFrame& mainFrame);
    ~InitPanel() override;

    static constexpr int width = 1024, height = 620;

    ZelvTextButton& getContinueButton() const;
    ZelvTextButton& getManualButton() const;
    ZelvTextButton& getTutorialsButton() const;
    const ZelvWidgetTable& getWidgets() const { return widgets; }

    static const ZelvWidgetRow rows[21];

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override {}

private:
    void finishFirstRun();

    ZelvContext& context;
    ZelvWidgetTable widgets;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitPanel)
};
