#pragma once

#include "params/ZelvParameterOwner.h"

#include <juce_events/juce_events.h>

#include <atomic>

class ZelvStringEnumParameter;

// Names MIDI notes in the chosen notation: international letter names, bretonne solfege names,
// or scottish bagpipe names for the chanter's range. Listeners hear of a change of notation
// through a change message.
//
// One instance per process, shared with a reference count: getInstance / releaseInstance.
class NotationManager : public juce::ChangeBroadcaster,
                        public ZelvParameterOwner
{
public:
    enum Notation { international = 0, bretonne = 1, scottish = 2 };

    static NotationManager* getInstance();
    static void releaseInstance();

    // Becomes the owner of the global notation choice, lists the three notations and selects the first.
    void attachNotationParameter (ZelvStringEnumParameter* parameter);
    void parameterChanged (ZelvParameter* parameter) override;

    int getNotationIndex() const { return notationIndex.load (std::memory_order_relaxed); }

    // The note's name in the shared instance's notation ("-" outside 0..127); international
    // names while no instance exists. Safe on any thread.
    static juce::String getNoteName (int note);

private:
    template <typename> friend class ZelvSharedInstance;

    NotationManager() = default;
    ~NotationManager() override = default;

    std::atomic<juce::int32> notationIndex { international };
    ZelvStringEnumParameter* notationParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (NotationManager)
};
