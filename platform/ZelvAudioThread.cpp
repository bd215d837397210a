#include "platform/ZelvAudioThread.h"

#include <juce_events/juce_events.h>

namespace
{
thread_local bool rendering = false;
}

bool ZelvAudioThread::isCurrent() noexcept
{
    return rendering;
}

bool ZelvAudioThread::isMessageThread()
{
    return ! rendering && juce::MessageManager::existsAndIsCurrentThread();
}

ZelvAudioThread::Scope::Scope() noexcept : wasCurrent (rendering)
{
    rendering = true;
}

ZelvAudioThread::Scope::~Scope()
{
    rendering = wasCurrent;
}
