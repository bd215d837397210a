#include "platform/ZelvAudioDeviceTypes.h"

namespace
{
class LinuxAudioDeviceTypes final : public ZelvAudioDeviceTypes
{
public:
    void createTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        // Either may be missing from the build; a null type is not added.
        types.add (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
        types.add (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        types.removeObject (nullptr);
    }
};
}

ZelvAudioDeviceTypes& ZelvAudioDeviceTypes::defaultInstance()
{
    static LinuxAudioDeviceTypes types;
    return types;
}
