#pragma once

#include "ui/ZelvParameterTab.h"
#include "ui/ZelvParameterTabListener.h"
#include "ui/ZelvTextButton.h"

class ZelvContext;

// The instance's full-screen chooser: a veil over the editor with one deferred parameter tab and
// OK and cancel buttons. Combo boxes whose choice is made for it open it instead of a drop-down
// list. A single click only moves the selection; OK, or a double-click, selects the value and
// closes; cancel closes without changing anything.
//
// One per instance context, created with it, hidden; the main frame shows it as a child. Message
// thread only.
class ParameterChooserPanel : public juce::Component,
                              public ZelvParameterTabListener,
                              public juce::Button::Listener
{
public:
    explicit ParameterChooserPanel (ZelvContext& context);
    explicit ParameterChooserPanel (const ZelvWidgetServices& services);
    ~ParameterChooserPanel() override;

    // Shows the choice's items, brought to the front; true.
    bool showForParameter (ZelvEnumParameter* parameter);

    void buttonClicked (juce::Button* button) override;
    void parameterTabItemChosen (ZelvParameterTab* tab) override;
    void paint (juce::Graphics& g) override;

    ZelvParameterTab& getList() { return list; }
    ZelvTextButton& getOkButton() { return okButton; }
    ZelvTextButton& getCancelButton() { return cancelButton; }

    static constexpr int panelWidth = 1018;
    static constexpr int panelHeight = 620;

private:
    ZelvTextButton okButton { "okButton", "OK" };
    ZelvTextButton cancelButton { "cancelButton", "_cancel" };
    ZelvParameterTab list { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChooserPanel)
};
