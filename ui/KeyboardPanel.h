#pragma once

#include "ui/ZelvPianoComponent.h"

class ZelvContext;

// The piano page: one piano the width of the page on the engine's keyboard state, over the notes
// the chanter can play. Message thread only.
class KeyboardPanel : public juce::Component
{
public:
    explicit KeyboardPanel (ZelvContext& context);
    ~KeyboardPanel() override;

    static constexpr int width = 1024, height = 494;

    ZelvPianoComponent& getPiano() { return *piano; }

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    juce::MidiKeyboardState unheard;  // played into when the instance has no engine
    std::unique_ptr<ZelvPianoComponent> piano;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardPanel)
};
