/*
 * Lists and opens JUCE's MIDI inputs; an opened one is wrapped in an object that starts it when
 * built and stops it when deleted.
 */
#include "platform/ZelvMidiInputs.h"

namespace
{
class JuceOpenInput final : public ZelvMidiInputs::OpenInput
{
public:
    explicit JuceOpenInput (std::unique_ptr<juce::MidiInput> opened) : input (std::move (opened)) { input->start(); }
    ~JuceOpenInput() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceMidiInputs final : public ZelvMidiInputs
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return juce::MidiInput::getAvailableDevices(); }

    std::unique_ptr<OpenInput> open (const juce::String& identifier, juce::MidiInputCallback& callback) override
    {
        // JUCE keeps the callback's address, so the callback must outlive the returned object.
        if (auto input = juce::MidiInput::openDevice (identifier, &callback))
            return std::make_unique<JuceOpenInput> (std::move (input));

        return nullptr;
    }
};
}

ZelvMidiInputs& ZelvMidiInputs::defaultInstance()
{
    static JuceMidiInputs inputs;
    return inputs;
}
