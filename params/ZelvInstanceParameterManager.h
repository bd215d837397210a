#pragma once

#include "params/ZelvAbstractParameterManager.h"

// The registry of one processor instance: everything a preset, the host state or one
// instance's editor holds, created in a fixed order (the catalogue). Nothing is bound here: the
// users become owners, fill the enum lists and register the host-visible parameters, which then
// belong to the processor.
class ZelvInstanceParameterManager : public ZelvAbstractParameterManager
{
public:
    ZelvInstanceParameterManager (Translation* translation, NotationManager* notation);

private:
    void addGeneralAndPresetParameters();
    void addEffectAndVoiceParameters();
    void addMidiPlayerAndOtherParameters();
};
