#pragma once

#include "params/ZelvChangeMessagePump.h"
#include "params/ZelvParameterOwner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class Translation;
class MidiAssignment;

// The type code every parameter carries; the registries' typed look-ups test it.
enum ZelvParameterType : juce::int32
{
    zelvDoubleType = 0,
    zelvStringType = 1,
    zelvNoteType = 2,
    zelvBoolType = 3,
    zelvStringEnumType = 4,
    zelvNoteEnumType = 5
};

// Base of every typed parameter: a host parameter (handed to the host in the plug-in), a change
// broadcaster for the widgets bound to it (asynchronous, message thread), a change listener for
// the text services, and the subject of one synchronous observer, its owner.
//
// Setters may run on any thread (widgets on the message thread, MIDI inside the render, host
// automation on the audio thread or a host's own thread): everything a setter reads or writes is
// atomic. What a setter cannot do on its thread is handed to the message thread, flagged on the
// parameter and carried out by ZelvChangeMessagePump: the owner's reaction (see
// ZelvParameterOwner), the change message (the audio thread posts no message) and the host's
// notification (JUCE's notification locks; the host hears of a change made on another thread
// from the message thread, while the sound follows at once).
class ZelvParameter : public juce::ChangeBroadcaster,
                      public juce::ChangeListener,
                      public juce::AudioProcessorParameterWithID
{
public:
    ~ZelvParameter() override;

    virtual juce::String getValueText() const;

    // Host change gestures: they reach the host only for host-visible parameters, and never twice.
    virtual void beginChangeGesture();
    virtual void endChangeGesture();

    // juce::AudioProcessorParameter
    float getValue() const override { return 0.0f; }
    void setValue (float) override {}
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    bool isMetaParameter() const override { return meta.load (std::memory_order_relaxed); }
    float getValueForText (const juce::String&) const override { return 0.0f; }

    // juce::ChangeListener
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    juce::int32 getType() const { return type; }
    const juce::String& getId() const { return id; }
    juce::String getLabelKey() const;
    const juce::String& getGroupKey() const { return groupKey; }
    juce::String getShortName() const;

    void setLabelKey (const juce::String& key);  // always sends a change message

    void setEnabled (bool shouldBeEnabled);
    void setHidden (bool shouldBeHidden);
    bool isEnabled() const { return enabled.load (std::memory_order_relaxed); }
    bool isHidden() const { return hidden.load (std::memory_order_relaxed); }

    // Message thread. The owner is asked once here whether it reacts on the audio thread.
    void setOwner (ZelvParameterOwner* newOwner);
    ZelvParameterOwner* getOwner() const;

    // Runs the owner's reaction on the message thread soon, instead of now (an owner that
    // reactsOnAudioThread and cannot react at this moment).
    void handReactionToMessageThread() noexcept { handOver (reactionPending); }

    MidiAssignment* getMidiAssignment() const { return midiAssignment.load (std::memory_order_acquire); }
    bool isHostVisible() const { return hostVisible.load (std::memory_order_relaxed); }

    // Registration for MIDI control and host automation: keeps the assignment, takes the short
    // host code as the short name and sets the meta flag. In the plug-in the parameter also
    // becomes host-visible and is added to the processor, which owns it from then on.
    void registerForHost (MidiAssignment* assignment, const juce::String& hostCode, bool isMeta,
                          juce::AudioProcessor& processor);

    // Called by a registry that lets the parameter go while the processor keeps it: forgets every
    // object of the instance and process that may be deleted before the parameter (owner, linked
    // parameter, MIDI assignment, text services), so that later calls and the destructor never
    // reach a deleted object.
    virtual void detachFromServices();

    Translation* getTranslation() const { return translation.load (std::memory_order_acquire); }

    // Tells the widgets bound to the parameter, asynchronously. On the audio thread, which must not
    // post to the message queue, the change is flagged and the message follows from the message
    // thread within a timer interval; elsewhere it is posted at once.
    void sendChangeMessage();

protected:
    ZelvParameter (juce::int32 typeCode, juce::String id, juce::String labelKey, juce::String groupKey,
                   Translation* translation);

    // The key's text in the current language; the key itself without a translation service.
    juce::String translate (const juce::String& key) const;

    // Calls the owner's reaction as ZelvParameterOwner says: now, or soon on the message thread.
    void tellOwner();
    // Tells the host of the value, for a host-visible parameter: now on the message thread,
    // soon from there when changed on another thread.
    void notifyHost();
    // The host's notification itself (message thread): the double and bool types send their value.
    virtual void notifyHostNow() {}
    // The host's own gesture calls, without the open-gesture bookkeeping.
    void beginHostGesture() { juce::AudioProcessorParameter::beginChangeGesture(); }
    void endHostGesture() { juce::AudioProcessorParameter::endChangeGesture(); }
    bool isGestureOpen() const { return gestureOpen.load (std::memory_order_relaxed); }

private:
    enum Pending
    {
        changeMessagePending = 1,
        reactionPending = 2,
        hostNotificationPending = 4
    };

    void handOver (Pending what) noexcept;
    // Message thread: does what was handed over.
    void deliver (int what);

    const juce::int32 type;
    std::atomic<Translation*> translation;
    std::atomic<bool> gestureOpen { false };
    const juce::String id;
    juce::String labelKey;
    const juce::String groupKey;
    juce::String shortName;
    mutable juce::SpinLock textLock;  // guards labelKey and shortName
    std::atomic<MidiAssignment*> midiAssignment { nullptr };
    std::atomic<bool> enabled { true };
    std::atomic<bool> hidden { false };
    std::atomic<bool> hostVisible { false };
    std::atomic<bool> meta { false };
    // The owner's address, with reactsAtOnceBit set for an owner that reacts on the audio thread.
    static constexpr std::uintptr_t reactsAtOnceBit = 1;
    std::atomic<std::uintptr_t> ownerWord { 0 };
    std::atomic<int> pending { 0 };
    juce::SharedResourcePointer<ZelvChangeMessagePump> changePump;

    friend class ZelvChangeMessagePump;

    // Widgets bound to the parameter hold weak references (message thread), so that one that
    // outlives its registry never reaches a deleted parameter.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ZelvParameter)
    JUCE_DECLARE_NON_COPYABLE (ZelvParameter)
};
