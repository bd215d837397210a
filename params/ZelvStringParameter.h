#pragma once

#include "params/ZelvParameter.h"

// A text that widgets show or edit (preset name, picture, tune title, the last MIDI event).
// The render may write it while widgets read it: the text is guarded by a spin lock and
// readers get a copy.
class ZelvStringParameter : public ZelvParameter
{
public:
    ZelvStringParameter (juce::String id, juce::String labelKey, juce::String groupKey, Translation* translation,
                         juce::String initialText);

    using ZelvParameter::setValue;
    void setValue (juce::String newText, bool silent);
    juce::String getText() const;

    void linkTo (ZelvStringParameter* other);

    juce::String getValueText() const override { return getText(); }

    void detachFromServices() override;

private:
    juce::String text;
    mutable juce::SpinLock textLock;
    std::atomic<ZelvStringParameter*> linked { nullptr };
};
