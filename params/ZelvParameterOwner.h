#pragma once

class ZelvParameter;

// The one object that reacts to a parameter's value: a voice, an effect, the MIDI mapper, the
// settings manager, the translation or the notation.
//
// One rule for every reaction, whatever thread changed the value (the message thread for the
// user interface, the audio thread for MIDI and for host automation delivered with the blocks,
// a host's own thread for its edit controller, possibly at the same time): parameterChanged runs
// on the message thread, synchronously when the value changed there, otherwise soon after (within
// ZelvChangeMessagePump::intervalMs), once for a burst of changes, with the value as it then is.
//
// An owner that reactsOnAudioThread is also called at once on the audio thread, so that the
// sound follows the change in the same block. Its reaction must then keep the audio thread's
// rules: atomics only, no lock beyond a spin lock, no allocation, lists, texts or files (those it
// hands over itself). It is never called on a host's own thread.
class ZelvParameterOwner
{
public:
    virtual ~ZelvParameterOwner() = default;

    virtual void parameterChanged (ZelvParameter* parameter) = 0;

    virtual void reserved() {}

    // Asked once, when the owner takes a parameter (message thread).
    virtual bool reactsOnAudioThread() const { return false; }
};
