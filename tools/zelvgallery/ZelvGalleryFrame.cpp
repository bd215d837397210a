#include "ZelvGalleryFrame.h"

#include "engine/ZelvContext.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"

namespace
{
// What the message loop, which the gallery does not run, would have delivered by now: the
// parameters' change messages (the program-change display follows the preset's name through
// them), twice, for what the first round changes.
void deliverChanges (ZelvContext& context)
{
    for (int round = 0; round < 2; ++round)
        for (ZelvAbstractParameterManager* registry : { (ZelvAbstractParameterManager*) context.parameterRegistry,
                                                        (ZelvAbstractParameterManager*) context.globalSettings })
            for (int i = 0; i < registry->getNumParameters(); ++i)
                registry->getParameter (i)->dispatchPendingMessages();
}
}

std::unique_ptr<ZVMainFrame> makeGalleryFrame (ZelvGalleryContext& sheet)
{
    deliverChanges (sheet.context);
    auto frame = std::make_unique<ZVMainFrame> (sheet.context);
    frame->setVisible (true);
    frame->getInitPanel().setVisible (false);
    frame->getQuickStartPanel().setVisible (false);
    frame->showTab (ZVMainFrame::home);
    deliverChanges (sheet.context);
    return frame;
}
