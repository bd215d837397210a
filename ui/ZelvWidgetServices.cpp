/*
 * Collects from the instance context what a widget needs to bind, and picks a label font with or
 * without a look-and-feel.
 */
#include "ui/ZelvWidgetServices.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "ui/ZelvLookAndFeel.h"

ZelvWidgetServices ZelvWidgetServices::of (const ZelvContext& context, bool global)
{
    ZelvWidgetServices services;
    // The two managers are different types, so the conditional needs both cast to their common
    // base.
    services.registry = global ? static_cast<ZelvAbstractParameterManager*> (context.globalSettings)
                               : static_cast<ZelvAbstractParameterManager*> (context.parameterRegistry);
    services.translation = context.translation;
    services.chooser = context.chooserPanel;
    services.lookAndFeel = context.lookAndFeel;
    return services;
}

juce::Font ZelvWidgetServices::fontForStyle (int style, float height, int styleFlags) const
{
    if (lookAndFeel != nullptr)
        return lookAndFeel->getFontForStyle (style, height, styleFlags);

    // The style number has no effect here; a height of 0 becomes 0.1.
    return juce::Font (juce::jlimit (0.1f, 10000.0f, height), styleFlags);
}
