#include "params/ZelvAbstractParameterManager.h"

#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

ZelvAbstractParameterManager::ZelvAbstractParameterManager (Translation* translationService,
                                                            NotationManager* notationService)
    : translation (translationService),
      notation (notationService)
{
}

ZelvAbstractParameterManager::~ZelvAbstractParameterManager()
{
    for (auto* parameter : parameters)
        if (parameter->isHostVisible())
            parameter->detachFromServices();

    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it)
        if (! (*it)->isHostVisible())
            delete *it;
}

ZelvParameter* ZelvAbstractParameterManager::findParameter (const juce::String& id) const
{
    for (auto* parameter : parameters)
        if (parameter->getId() == id)
            return parameter;

    return nullptr;
}

int ZelvAbstractParameterManager::getParameterType (const juce::String& id) const
{
    if (auto* parameter = findParameter (id))
        return parameter->getType();

    return -1;
}

ZelvParameter* ZelvAbstractParameterManager::getParameter (int index) const
{
    return juce::isPositiveAndBelow (index, getNumParameters()) ? parameters[(size_t) index] : nullptr;
}

template <typename ParameterType>
ParameterType* ZelvAbstractParameterManager::find (const juce::String& id, juce::int32 typeCode) const
{
    auto* parameter = findParameter (id);
    return parameter != nullptr && parameter->getType() == typeCode ? dynamic_cast<ParameterType*> (parameter)
                                                                    : nullptr;
}

ZelvDoubleParameter* ZelvAbstractParameterManager::getDoubleParameter (const juce::String& id) const
{
    return find<ZelvDoubleParameter> (id, zelvDoubleType);
}

ZelvStringParameter* ZelvAbstractParameterManager::getStringParameter (const juce::String& id) const
{
    return find<ZelvStringParameter> (id, zelvStringType);
}

ZelvNoteParameter* ZelvAbstractParameterManager::getNoteParameter (const juce::String& id) const
{
    return find<ZelvNoteParameter> (id, zelvNoteType);
}

ZelvBoolParameter* ZelvAbstractParameterManager::getBoolParameter (const juce::String& id) const
{
    return find<ZelvBoolParameter> (id, zelvBoolType);
}

ZelvStringEnumParameter* ZelvAbstractParameterManager::getStringEnumParameter (const juce::String& id) const
{
    return find<ZelvStringEnumParameter> (id, zelvStringEnumType);
}

ZelvNoteEnumParameter* ZelvAbstractParameterManager::getNoteEnumParameter (const juce::String& id) const
{
    return find<ZelvNoteEnumParameter> (id, zelvNoteEnumType);
}
