#include "ui/panels/InitPanel.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvParameterIds.h"

InitPanel::InitPanel (ZelvContext& instance, ZVMainFrame&)
    : ZelvPagePlaceholder (instance, "_need_init", width, height, Kind::overlay)
{
}

void InitPanel::dismissed()
{
    if (context.globalSettings != nullptr)
        if (auto* needInit = context.globalSettings->getBoolParameter (ZelvIds::NEED_INIT))
            needInit->setBoolValue (false, false, false);
}
