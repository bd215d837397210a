/*
 * Draws the preset's name over a screen picture and colours it by the modified flag. Binding only
 * marks the colour as pending, and the next paint settles it; after that changeListenerCallback
 * recolours as soon as the flag's parameter reports a change.
 */
#include "ui/ZelvPresetLabel.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvParameterIds.h"

ZelvPresetLabel::ZelvPresetLabel (const juce::String& widgetName, const juce::String& key)
    : ZelvLabel (widgetName, key)
{
}

ZelvPresetLabel::~ZelvPresetLabel() = default;

void ZelvPresetLabel::bindToParameters (ZelvContext& context)
{
    bindToParameters (ZelvWidgetServices::of (context, false));
}

void ZelvPresetLabel::bindToParameters (const ZelvWidgetServices& services)
{
    bindToParameter (services, ZelvIds::PRESET_NAME, true, 0);
    presetModified.attach (services.registry != nullptr ? services.registry->getBoolParameter (ZelvIds::PRESET_MODIFIED)
                                                        : nullptr);
    colourPending = true;
    screen = ZelvArt::get ("preset_screen");
}

void ZelvPresetLabel::applyModifiedColour()
{
    // With no flag attached the preset counts as saved.
    const bool modified = presetModified && presetModified->getBoolValue();
    setTextColour (juce::Colour (modified ? modifiedColour : savedColour));
    colourPending = false;
}

void ZelvPresetLabel::paint (juce::Graphics& g)
{
    if (colourPending)
        applyModifiedColour();

    if (getWidth() <= widestWithScreen && screen.isValid())
        screen.draw (g, getLocalBounds().toFloat());

    getLookAndFeel().drawLabel (g, *this);
}

void ZelvPresetLabel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The colour follows only the flag's messages, while the text is refreshed for every source,
    // as the label also listens on behalf of its name.
    if (presetModified.isSource (source))
        applyModifiedColour();

    refreshText();
}
