/*
 * Builds parameters of each kind, keeps them in one vector and finds them again by id or by
 * position. Every create method passes its new object through addParameter, so creation order is
 * the order of the indices and of the searches. The typed getters share one template that searches
 * by id and then checks the type. At the end of its life the registry deletes the parameters that
 * the host does not see and detaches the others.
 */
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

// Two passes, and their order matters: host-visible parameters outlive the registry, so they drop
// their references first, while everything they may point to still exists. A switch, for example,
// clears its link to another switch here, which may be deleted in the second pass. Each pointer
// must be registered once, since a second registration of a hidden parameter would delete it
// twice.
ZelvAbstractParameterManager::~ZelvAbstractParameterManager()
{
    for (auto* parameter : parameters)
        if (parameter->isHostVisible())
            parameter->detachFromServices();

    // Reverse order, so a parameter created later goes before the ones it could have been built
    // upon.
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it)
        if (! (*it)->isHostVisible())
            delete *it;
}

ZelvDoubleParameter* ZelvAbstractParameterManager::createDouble (const juce::String& id, const juce::String& groupKey,
                                                                const juce::String& labelKey, double minimum,
                                                                double maximum, double step, double defaultValue,
                                                                int decimals, double dragDivisor,
                                                                const juce::String& unitKey, bool decibels,
                                                                double scale, double offset)
{
    // The constructors take the label before the group, the reverse of this method's own
    // arguments. Both are strings, so the compiler accepts them swapped; keep this order in every
    // create method.
    return addParameter (new ZelvDoubleParameter (id, labelKey, groupKey, translation, minimum, maximum, step,
                                                  defaultValue, decimals, dragDivisor, unitKey, decibels, scale,
                                                  offset));
}

ZelvBoolParameter* ZelvAbstractParameterManager::createBool (const juce::String& id, const juce::String& groupKey,
                                                            const juce::String& labelKey, bool defaultValue)
{
    return addParameter (new ZelvBoolParameter (id, labelKey, groupKey, translation, defaultValue));
}

ZelvStringParameter* ZelvAbstractParameterManager::createString (const juce::String& id, const juce::String& groupKey,
                                                                const juce::String& labelKey,
                                                                const juce::String& initialText)
{
    // The text given here is only the starting content; the registry keeps no copy of it.
    return addParameter (new ZelvStringParameter (id, labelKey, groupKey, translation, initialText));
}

ZelvNoteParameter* ZelvAbstractParameterManager::createNote (const juce::String& id, const juce::String& groupKey,
                                                            const juce::String& labelKey, int note)
{
    // Note parameters also receive the notation service, after the note number.
    return addParameter (new ZelvNoteParameter (id, labelKey, groupKey, translation, note, notation));
}

ZelvStringEnumParameter* ZelvAbstractParameterManager::createStringEnum (const juce::String& id,
                                                                        const juce::String& groupKey,
                                                                        const juce::String& labelKey,
                                                                        bool standardPopup)
{
    // The parameter is registered without items; whoever asked for it adds them through the
    // returned pointer, as Translation does for the languages.
    return addParameter (new ZelvStringEnumParameter (id, labelKey, groupKey, translation, standardPopup));
}

ZelvNoteEnumParameter* ZelvAbstractParameterManager::createNoteEnum (const juce::String& id,
                                                                    const juce::String& groupKey,
                                                                    const juce::String& labelKey)
{
    // Takes both services and, like the other enum, starts without items from here.
    return addParameter (new ZelvNoteEnumParameter (id, labelKey, groupKey, translation, notation));
}

ZelvParameter* ZelvAbstractParameterManager::findParameter (const juce::String& id) const
{
    // The first match wins. Nothing refuses a duplicate id on registration, so a later parameter
    // with the same id is still owned and reachable by index, but not found here.
    for (auto* parameter : parameters)
        if (parameter->getId() == id)
            return parameter;

    return nullptr;
}

int ZelvAbstractParameterManager::getParameterType (const juce::String& id) const
{
    // Gives -1 for an unknown id, which lets a caller tell that case from a wrong type; the typed
    // getters return null for both.
    if (auto* parameter = findParameter (id))
        return parameter->getType();

    return -1;
}

ZelvParameter* ZelvAbstractParameterManager::getParameter (int index) const
{
    // A negative index or one equal to the count gives null, so with 3 parameters the valid range
    // is 0 to 2.
    return juce::isPositiveAndBelow (index, getNumParameters()) ? parameters[(size_t) index] : nullptr;
}

// Defined here because only the getters below use it. Both the type code and the C++ class must
// match: asking for a switch with the id of a number fails on the code and gives null. Only the
// first parameter with the id is tested; a later one of the right type is not tried.
template <typename ParameterType>
ParameterType* ZelvAbstractParameterManager::find (const juce::String& id, juce::int32 typeCode) const
{
    auto* parameter = findParameter (id);
    return parameter != nullptr && parameter->getType() == typeCode ? dynamic_cast<ParameterType*> (parameter)
                                                                    : nullptr;
}

ZelvDoubleParameter* ZelvAbstractParameterManager::getDoubleParameter (const juce::String& id) const
{
    // In this getter and those that follow, the class and the type code must belong together; a
    // mismatched pair would give null for every id.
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
    // A new parameter type needs its own getter of this form, plus a create method if the registry
    // is to build it.
    return find<ZelvNoteEnumParameter> (id, zelvNoteEnumType);
}
