#pragma once

#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "ui/ZelvBroadcasterLink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class ZelvAbstractParameterManager;

// What the keys of the note keyboards share: one item (by its value) of a note choice, lit while
// that item is selected, which a click selects (the owner told) before the key asks the engine
// for its note through NEXT_NOTE. A push button in the editor's look, its text coloured by the
// note's role (the fundamental orange, a flagged note teal, any other in the caption colour) and
// set in the serif face at up to 18 pixels.
//
// Message thread only; the parameters may be deleted before the key.
class ZelvNoteKey : public juce::TextButton,
                    public juce::ChangeListener
{
public:
    ZelvNoteKey (ZelvNoteEnumParameter& parameter, ZelvAbstractParameterManager& registry, int itemValue);
    ~ZelvNoteKey() override;

    static constexpr juce::uint32 keyColour = 0xfff5f5f5;
    static constexpr juce::uint32 keyOnColour = 0xff008000;
    static constexpr juce::uint32 fundamentalTextColour = 0xffff8d10;
    static constexpr juce::uint32 flaggedTextColour = 0xff7ec1c1;
    static constexpr juce::uint32 plainTextColour = 0xffcdc8c3;

    int getValue() const { return value; }
    bool isFundamentalKey() const { return isFundamental; }
    bool hasItemFlag() const { return itemFlag; }
    int getFontStyle() const { return fontStyle; }

    // The colour the key's text is drawn in.
    juce::Colour getTextColour() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    // Selects the key's item (the owner told) and gives its note; none without the choice.
    std::optional<int> selectItem();
    // Asks the engine for that note, or with -2 to stop.
    void requestNote (int note);
    // The change messages of other broadcasters than the key's choice.
    virtual void otherChange (juce::ChangeBroadcaster*) {}
    void setItemFlag (bool flagged);

    ZelvBroadcasterLink<ZelvNoteEnumParameter, ZelvParameter> noteParameter { *this };
    const int value;
    bool isFundamental = false;

private:
    void showSelection();

    juce::WeakReference<ZelvParameter> nextNote;
    int fontStyle = 0;
    bool itemFlag = false;

    JUCE_DECLARE_NON_COPYABLE (ZelvNoteKey)
};
