#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the keys of the note keyboards share: a push button in the editor's look, light while its
// note is the selected one, its text coloured by the note's role (the fundamental orange, a
// flagged note teal, any other in the caption colour) and set in the serif face at up to 18
// pixels. Message thread only.
class ZelvNoteKey : public juce::TextButton
{
public:
    ZelvNoteKey();

    static constexpr juce::uint32 keyColour = 0xfff5f5f5;
    static constexpr juce::uint32 keyOnColour = 0xff008000;
    static constexpr juce::uint32 fundamentalTextColour = 0xffff8d10;
    static constexpr juce::uint32 flaggedTextColour = 0xff7ec1c1;
    static constexpr juce::uint32 plainTextColour = 0xffcdc8c3;

    bool isFundamentalKey() const { return isFundamental; }
    bool hasItemFlag() const { return itemFlag; }
    int getFontStyle() const { return fontStyle; }

    // The colour the key's text is drawn in.
    juce::Colour getTextColour() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

protected:
    int fontStyle = 0;
    bool isFundamental = false;
    bool itemFlag = false;

    JUCE_DECLARE_NON_COPYABLE (ZelvNoteKey)
};
