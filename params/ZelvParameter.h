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
// automation on a host thread): everything a setter reads or writes is atomic.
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

    void setOwner (ZelvParameterOwner* newOwner) { owner.store (newOwner, std::memory_order_release); }
    ZelvParameterOwner* getOwner() const { return owner.load (std::memory_order_acquire); }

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

    void tellOwner();
    // The host's own gesture calls, without the open-gesture bookkeeping.
    void beginHostGesture() { juce::AudioProcessorParameter::beginChangeGesture(); }
    void endHostGesture() { juce::AudioProcessorParameter::endChangeGesture(); }
    bool isGestureOpen() const { return gestureOpen.load (std::memory_order_relaxed); }

private:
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
    std::atomic<ZelvParameterOwner*> owner { nullptr };
    std::atomic<bool> changePending { false };
    juce::SharedResourcePointer<ZelvChangeMessagePump> changePump;

    friend class ZelvChangeMessagePump;

    // Widgets bound to the parameter hold weak references (message thread), so that one that
    // outlives its registry never reaches a deleted parameter.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ZelvParameter)
    JUCE_DECLARE_NON_COPYABLE (ZelvParameter)
};
