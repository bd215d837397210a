/*
 * A picture button that leaves its switch behaviour to a binding: clicks, change messages and
 * visibility requests are handed straight to it. What the class works out itself is the pressed
 * picture's tint, lightened on its way into JUCE's setImages.
 */
#include "ui/ZelvImageButton.h"

ZelvImageButton::ZelvImageButton (const juce::String& widgetName)
    : juce::ImageButton (widgetName)
{
}

ZelvImageButton::~ZelvImageButton() = default;

juce::Colour ZelvImageButton::lightenedOverlay (juce::Colour colour)
{
    // The distance to 255 shrinks to about 43.5 %, and the cast drops the fraction: 0 gives 144,
    // 100 gives 187 and 255 stays 255, so the result fits a byte.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0 - (255 - c) * 0.43478262); };
    return juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()),
                         colour.getAlpha());
}

// Hides JUCE's non-virtual method rather than overriding it, so a call through a juce::ImageButton
// reference skips the lightening.
void ZelvImageButton::setImages (bool resizeNow, bool rescale, bool keepProportions,
                                 const juce::Image& normalPicture, float normalAlpha, juce::Colour normalTint,
                                 const juce::Image& overPicture, float overAlpha, juce::Colour overTint,
                                 const juce::Image& downPicture, float downAlpha, juce::Colour downTint)
{
    juce::ImageButton::setImages (resizeNow, rescale, keepProportions, normalPicture, normalAlpha, normalTint,
                                  overPicture, overAlpha, overTint, downPicture, downAlpha,
                                  lightenedOverlay (downTint), 0.0f);
}

void ZelvImageButton::bindToParameter (ZelvContext& context, const juce::String& id, bool global)
{
    bindToParameter (ZelvWidgetServices::of (context, global), id);
}

void ZelvImageButton::bindToParameter (const ZelvWidgetServices& services, const juce::String& id)
{
    binding.bind (services.registry, id);
}

void ZelvImageButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    binding.follow (source);
}

void ZelvImageButton::clicked()
{
    binding.toggle();
}

void ZelvImageButton::setVisible (bool shouldBeVisible)
{
    binding.allowVisible (shouldBeVisible);
}
