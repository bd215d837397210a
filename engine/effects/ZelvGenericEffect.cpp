/*
 * Gives the concrete effects their common plumbing. During construction an effect fetches its
 * parameters by id; each one found gets the effect as its owner and goes on a list, which the
 * destructor walks to undo the link. When a preset is loaded, the read helpers write attribute
 * values silently, so the effect itself must carry out whatever a change would have set off.
 */
#include "engine/effects/ZelvGenericEffect.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

#include <cmath>

namespace
{
template <typename ParameterType>
ParameterType* expectFound (ParameterType* parameter)
{
    // The catalogue creates every id the effects use.
    jassert (parameter != nullptr);
    return parameter;
}
}

// presetModified is declared before parameterRegistry and is therefore initialised first: its
// look-up has to go through the argument, since the member reference is not bound yet. It is not
// passed to own, so this effect does not become its owner.
ZelvGenericEffect::ZelvGenericEffect (ZelvAbstractParameterManager& parameters)
    : presetModified (expectFound (parameters.getBoolParameter (ZelvIds::PRESET_MODIFIED))),
      parameterRegistry (parameters)
{
}

ZelvGenericEffect::~ZelvGenericEffect()
{
    // A parameter that has another owner by now keeps it; clearing it regardless would cut that
    // owner off.
    for (auto* parameter : ownedParameters)
        if (parameter->getOwner() == this)
            parameter->setOwner (nullptr);
}

template <typename ParameterType>
ParameterType* ZelvGenericEffect::own (ParameterType* parameter)
{
    // jassert does nothing in a release build, so a null can arrive here; it is not recorded,
    // which spares the destructor a null check.
    if (parameter != nullptr)
    {
        parameter->setOwner (this);
        ownedParameters.push_back (parameter);
    }
    return parameter;
}

void ZelvGenericEffect::setSampleRate (double rate) { sampleRate = rate; }

void ZelvGenericEffect::setBlockSize (int samplesPerBlock) { blockSize = samplesPerBlock; }

ZelvBoolParameter* ZelvGenericEffect::ownBool (const char* id)
{
    return own (expectFound (parameterRegistry.getBoolParameter (id)));
}

ZelvDoubleParameter* ZelvGenericEffect::ownDouble (const char* id)
{
    return own (expectFound (parameterRegistry.getDoubleParameter (id)));
}

ZelvStringEnumParameter* ZelvGenericEffect::ownList (const char* id)
{
    return own (expectFound (parameterRegistry.getStringEnumParameter (id)));
}

void ZelvGenericEffect::fillList (ZelvStringEnumParameter* list,
                                  std::initializer_list<std::pair<int, const char*>> items, int selected)
{
    // The items go in before the selection, so that the selected value already has its entry.
    for (const auto& [value, labelKey] : items)
        list->addItem (value, labelKey);
    list->notifyItemsChanged();
    list->setSelectedValue (selected, true);
}

void ZelvGenericEffect::markPresetModified()
{
    presetModified->setBoolValue (true, false, false);
}

void ZelvGenericEffect::markPresetModifiedWithoutHost()
{
    presetModified->setValue (1.0f);
}

void ZelvGenericEffect::readBool (const juce::XmlElement& element, const char* attribute,
                                  ZelvBoolParameter* parameter, bool fallback)
{
    parameter->setBoolValue (element.getBoolAttribute (attribute, fallback), true, false);
}

void ZelvGenericEffect::readReal (const juce::XmlElement& element, const char* attribute,
                                  ZelvDoubleParameter* parameter, double fallback)
{
    const double value = element.getDoubleAttribute (attribute, fallback);
    setSnapped (parameter, std::isfinite (value) ? value : fallback, true);
}

void ZelvGenericEffect::readReal (const juce::XmlElement& element, const char* attribute,
                                  ZelvDoubleParameter* parameter)
{
    readReal (element, attribute, parameter, parameter->getDefault());
}

int ZelvGenericEffect::readType (const juce::XmlElement& element, const char* attribute)
{
    // A missing attribute gives the custom type, for which no fixed values are written.
    return element.getIntAttribute (attribute, customType);
}

void ZelvGenericEffect::setHidden (std::initializer_list<ZelvParameter*> parameters, bool hidden)
{
    for (auto* parameter : parameters)
        parameter->setHidden (hidden);
}

void ZelvGenericEffect::setSnapped (ZelvDoubleParameter* parameter, double value, bool silent)
{
    parameter->setSnappedValue (value, silent, false);
}

void ZelvGenericEffect::setDefault (ZelvDoubleParameter* parameter, bool silent)
{
    parameter->setDoubleValue (parameter->getDefault(), silent, false);
}
