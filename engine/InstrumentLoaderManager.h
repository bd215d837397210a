#pragma once

#include "params/ZelvParameterOwner.h"

#include <juce_events/juce_events.h>

class Translation;
class ZelvContext;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// The additional instrument packs beside the basic set, with the status of each, published in
// two per-instance parameters: the list ADDITIONAL_INSTRUMENTS (values 1001 to 1011, labelled
// "<pack name> - <status>") and the text ADDITIONAL_INSTRUMENT_STATUS (the selected pack's
// status). Every pack is in the library, so every status reads as loaded. The labels and the
// status follow the language; a language change keeps the selected pack selected.
class InstrumentLoaderManager : public ZelvParameterOwner,
                                public juce::ChangeListener
{
public:
    static constexpr int numPacks = 11;
    static constexpr int firstPackValue = 1001;

    // Message thread; the context's registry, translation and global settings must exist.
    explicit InstrumentLoaderManager (ZelvContext& context);
    ~InstrumentLoaderManager() override;

    // Rebuilds the eleven items in list order, with labels in the current language.
    void fillItems();

    void parameterChanged (ZelvParameter* parameter) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The pack's name (value 1001 to 1011), from the table compiled into the program.
    static juce::String getPackName (int value);

    // The values in the order of the list.
    static const int listOrder[numPacks];

private:
    juce::String statusText (int packIndex) const;

    ZelvStringEnumParameter* instruments = nullptr;
    ZelvStringParameter* status = nullptr;
    Translation* translation = nullptr;
    ZelvStringEnumParameter* language = nullptr; // the global language choice, heard through its change messages
    std::atomic<int> selectedPack { -1 };
    bool loaded[numPacks];

    JUCE_DECLARE_NON_COPYABLE (InstrumentLoaderManager)
};
