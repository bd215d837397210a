#pragma once

#include "params/ZelvBoolParameter.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvLabel.h"

// The name of the current preset on a small screen, in amber while the preset is modified since
// it was loaded or saved, in teal otherwise. A label 400 pixels wide or wider shows no screen.
// Message thread only; the parameters may be deleted before the label.
class ZelvPresetLabel : public ZelvLabel
{
public:
    ZelvPresetLabel (const juce::String& widgetName, const juce::String& textKey);
    ~ZelvPresetLabel() override;

    void bindToParameters (ZelvContext& context);
    void bindToParameters (const ZelvWidgetServices& services);

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    static constexpr juce::uint32 modifiedColour = 0xdcffae27;
    static constexpr juce::uint32 savedColour = 0xff87d0d0;
    static constexpr int widestWithScreen = 399;

private:
    void applyModifiedColour();

    ZelvBroadcasterLink<ZelvBoolParameter, ZelvParameter> presetModified { *this };
    bool colourPending = true;
    ZelvArt::Picture screen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvPresetLabel)
};
