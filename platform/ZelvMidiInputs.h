#pragma once

#include "platform/ZelvSeam.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The computer's MIDI inputs: which there are, and opening one so that its messages arrive.
// Real: juce::MidiInput (ALSA sequencer ports). Test double: an in-memory list of inputs whose
// messages the test sends itself.
//
// getAvailableDevices and open run on the message thread; an open input calls its callback on
// its own thread (JUCE's MIDI thread for real inputs) until the returned object goes.
class ZelvMidiInputs : public ZelvSeam<ZelvMidiInputs>
{
public:
    virtual ~ZelvMidiInputs() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices() = 0;

    // An input that is open and delivering; closing it is deleting it.
    class OpenInput
    {
    public:
        virtual ~OpenInput() = default;
    };

    // Opens the input with this identifier and starts it: its messages go to the callback (with a
    // null source for inputs that are not JUCE's). Null when it cannot be opened.
    virtual std::unique_ptr<OpenInput> open (const juce::String& identifier, juce::MidiInputCallback& callback) = 0;

    static ZelvMidiInputs& defaultInstance();
};
