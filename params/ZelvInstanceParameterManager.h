#pragma once

#include "params/ZelvAbstractParameterManager.h"

// The registry of one processor instance: everything a preset, the host state or one
// instance's editor holds. Its host-visible parameters belong to the processor.
class ZelvInstanceParameterManager : public ZelvAbstractParameterManager
{
public:
    ZelvInstanceParameterManager (Translation* translation, NotationManager* notation);
};
