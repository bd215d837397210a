#pragma once

#include "params/ZelvParameter.h"

#include <vector>

class NotationManager;
class ZelvDoubleParameter;
class ZelvStringParameter;
class ZelvNoteParameter;
class ZelvBoolParameter;
class ZelvStringEnumParameter;
class ZelvNoteEnumParameter;

// A registry: the parameters it owns, in registration order, found by id, with the two text
// services the parameters are built with. Filled on the message thread during construction and
// only read afterwards. Look-ups are linear: users look up once and keep the pointers.
class ZelvAbstractParameterManager
{
public:
    ZelvAbstractParameterManager (Translation* translation, NotationManager* notation);

    // Deletes the parameters, last first. A host-visible parameter belongs to the processor: it is
    // only let go, detached from everything that may be deleted before the processor deletes it.
    virtual ~ZelvAbstractParameterManager();

    // The registry owns the parameter from now on; returns it.
    template <typename ParameterType>
    ParameterType* addParameter (ParameterType* parameter)
    {
        parameters.push_back (parameter);
        return parameter;
    }

    // Creation into the registry, with its services. Captions are given as the catalogues list
    // them: group key first, then label key. Enum items are filled later by their users.
    ZelvDoubleParameter* createDouble (const juce::String& id, const juce::String& groupKey, const juce::String& labelKey,
                                       double minimum, double maximum, double step, double defaultValue, int decimals,
                                       double dragDivisor, const juce::String& unitKey, bool decibels = false,
                                       double scale = 1.0, double offset = 0.0);
    ZelvBoolParameter* createBool (const juce::String& id, const juce::String& groupKey, const juce::String& labelKey,
                                   bool defaultValue);
    ZelvStringParameter* createString (const juce::String& id, const juce::String& groupKey,
                                       const juce::String& labelKey, const juce::String& initialText);
    ZelvNoteParameter* createNote (const juce::String& id, const juce::String& groupKey, const juce::String& labelKey,
                                   int note);
    ZelvStringEnumParameter* createStringEnum (const juce::String& id, const juce::String& groupKey,
                                               const juce::String& labelKey, bool standardPopup);
    ZelvNoteEnumParameter* createNoteEnum (const juce::String& id, const juce::String& groupKey,
                                           const juce::String& labelKey);

    // The first parameter with exactly that id (case-sensitive), or null.
    ZelvParameter* findParameter (const juce::String& id) const;
    // The type code of the parameter with that id; -1 when there is none.
    int getParameterType (const juce::String& id) const;

    // The parameter with that id when it has that type, else null.
    ZelvDoubleParameter* getDoubleParameter (const juce::String& id) const;
    ZelvStringParameter* getStringParameter (const juce::String& id) const;
    ZelvNoteParameter* getNoteParameter (const juce::String& id) const;
    ZelvBoolParameter* getBoolParameter (const juce::String& id) const;
    ZelvStringEnumParameter* getStringEnumParameter (const juce::String& id) const;
    ZelvNoteEnumParameter* getNoteEnumParameter (const juce::String& id) const;

    int getNumParameters() const { return (int) parameters.size(); }
    ZelvParameter* getParameter (int index) const;

    Translation* getTranslation() const { return translation; }
    NotationManager* getNotation() const { return notation; }

private:
    template <typename ParameterType>
    ParameterType* find (const juce::String& id, juce::int32 typeCode) const;

    std::vector<ZelvParameter*> parameters;
    Translation* const translation;
    NotationManager* const notation;

    JUCE_DECLARE_NON_COPYABLE (ZelvAbstractParameterManager)
};
