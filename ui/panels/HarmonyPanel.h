#pragma once

#include "ui/ZelvChanterKeyboard.h"
#include "ui/ZelvWidgetTable.h"

#include <span>

class ZelvContext;

// The harmony page (tab 1): the instrument's tonality and accompaniment, as preset settings. The
// three drones (switch, note, semitone shift, tuning, gain) across the top; the chanter keyboard
// over the whole page, showing the scale in the instrument's tonality or in the MIDI chanter's;
// and three sub-views in a frame at the lower right: the first voice (A3 frequency, tone,
// keynote and its tuning, the MIDI chanter's scale mode and the switch of scale modes), the
// second voice (switch, harmony, level) and the vibrato (pitch bend from the MIDI chanter, bend
// emphasis).
//
// Every control is a bound widget that writes its parameter itself; the page lays them out,
// switches the sub-views and the keyboard's display, and draws the frame and the drawings.
// The sub-view and tonality shown live only in the widgets and the keyboard.
//
// Message thread only.
class HarmonyPanel : public juce::Component,
                     public juce::Button::Listener
{
public:
    explicit HarmonyPanel (ZelvContext& context);
    ~HarmonyPanel() override;

    static constexpr int width = 1024, height = 494;

    enum Page { firstVoice = 0, secondVoice = 1, vibrato = 2 };

    // Shows that sub-view alone, lights its tab and tells the keyboard whether the second voice
    // shows; a number of no sub-view hides all three.
    void showPage (int page);
    // The keyboard names the notes as the MIDI chanter plays them (true) or as the instrument
    // sounds them; the two tonality tabs show which.
    void selectTonality (bool midiChanter);

    const ZelvWidgetTable& getWidgets() const { return widgets; }
    ZelvChanterKeyboard& getKeyboard() { return keyboard; }
    static std::span<const ZelvWidgetRow> rows();

    // The fields of each sub-view's widgets, and the area the frame's shading fills.
    static std::span<const char* const> fieldsOf (int page);
    const juce::Path& getFrameOutline() const { return frameOutline; }

    void buttonClicked (juce::Button* button) override;
    // Puts the second voice's and the vibrato's widgets in the frame (they share its place).
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void composeBackground();
    bool showsFirstVoice() const;

    juce::Path frameOutline;
    juce::Image background;
    ZelvWidgetTable widgets;
    ZelvChanterKeyboard keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonyPanel)
};
