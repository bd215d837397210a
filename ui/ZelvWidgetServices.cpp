#include "ui/ZelvWidgetServices.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"

ZelvWidgetServices ZelvWidgetServices::of (const ZelvContext& context, bool global)
{
    ZelvWidgetServices services;
    services.registry = global ? static_cast<ZelvAbstractParameterManager*> (context.globalSettings)
                               : static_cast<ZelvAbstractParameterManager*> (context.parameterRegistry);
    services.translation = context.translation;
    services.chooser = context.chooserPanel;
    return services;
}

juce::Font ZelvWidgetServices::fontForStyle (int style, float height, int styleFlags)
{
    const float limited = juce::jmin (height, 10000.0f);

    // The typefaces of styles 1 to 5 belong to the look-and-feel; until it gives them, every
    // style draws in JUCE's default face.
    juce::ignoreUnused (style);
    return juce::Font (juce::jmax (limited, 0.1f), styleFlags);
}
