#include "params/ZelvInstanceParameterManager.h"

ZelvInstanceParameterManager::ZelvInstanceParameterManager (Translation* translationService,
                                                            NotationManager* notationService)
    : ZelvAbstractParameterManager (translationService, notationService)
{
}
