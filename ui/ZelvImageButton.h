#pragma once

#include "ui/ZelvSwitchBinding.h"
#include "ui/ZelvWidgetServices.h"

class ZelvContext;

// A picture button. Bound to a switch it shows the switch's state, and a click toggles it (owner
// and host told); the parameter's enabled and hidden flags enable and hide it. Its pressed
// picture is tinted with a lightened form of the colour given for it.
//
// Message thread only. The parameter may be deleted before the button, which then toggles nothing.
class ZelvImageButton : public juce::ImageButton,
                        public juce::ChangeListener
{
public:
    explicit ZelvImageButton (const juce::String& widgetName);
    ~ZelvImageButton() override;

    // As juce::ImageButton::setImages, with the down overlay lightened (lightenedOverlay) and every
    // pixel of the button hit-testable.
    void setImages (bool resizeButtonNowToFitThisImage, bool rescaleImagesWhenButtonSizeChanges,
                    bool preserveImageProportions, const juce::Image& normalPicture, float normalAlpha,
                    juce::Colour normalTint, const juce::Image& overPicture, float overAlpha,
                    juce::Colour overTint, const juce::Image& downPicture, float downAlpha,
                    juce::Colour downTint);

    // Each of red, green and blue moves 56.5 % of the way to 255; alpha is kept.
    static juce::Colour lightenedOverlay (juce::Colour colour);

    // Binds to the switch with that id in the global settings (global) or the preset registry; an
    // empty or unknown id, or a parameter that is no switch, leaves the button unbound.
    void bindToParameter (ZelvContext& context, const juce::String& parameterId, bool global);
    void bindToParameter (const ZelvWidgetServices& services, const juce::String& parameterId);

    // Shows the button only while allowed here and not hidden by the parameter.
    void setVisible (bool shouldBeVisible) override;

    ZelvBoolParameter* getParameter() const { return binding.get(); }
    const juce::String& getParameterId() const { return binding.getId(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void clicked() override;

private:
    ZelvSwitchBinding binding { *this, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvImageButton)
};
