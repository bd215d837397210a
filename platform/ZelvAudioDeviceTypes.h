#pragma once

#include "platform/ZelvSeam.h"

#include <juce_audio_devices/juce_audio_devices.h>

// The kinds of audio device (drivers) the standalone program can play through, in the order the
// user sees them. Real: ALSA, then JACK (when the JACK library is present; a JACK server need not
// run). Test double: device types of the test's own, without any sound card.
class ZelvAudioDeviceTypes : public ZelvSeam<ZelvAudioDeviceTypes>
{
public:
    virtual ~ZelvAudioDeviceTypes() = default;

    // Appends new device types, which the caller then owns. Message thread.
    virtual void createTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) = 0;

    static ZelvAudioDeviceTypes& defaultInstance();
};
