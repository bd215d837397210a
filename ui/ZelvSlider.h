#pragma once

#include "params/ZelvNumericalParameter.h"
#include "ui/ZelvBroadcasterLink.h"
#include "ui/ZelvWidgetServices.h"

class ZelvContext;

// The editor's knob: a slider bound to a double or note parameter, showing and setting its display
// value. The rotary knob (style RotaryHorizontalDrag) has its own jog gesture, made for fingers:
// a press enlarges the knob by 50 pixels on every side and opens a host gesture; a move of more
// than 8 pixels locks the direction, horizontal for coarse steps (the whole range per 150 pixels)
// or vertical for fine ones (divided by the parameter's drag divisor); 800 ms without moving
// unlocks it again; a press held still for 3 s, or a double-click, sets the middle of the range.
// The last release always ends the jog and the gesture, also when the parameter was disabled
// meanwhile; so does destroying the slider mid-drag.
//
// Message thread only (mouse, timer, change messages). The parameter may be deleted before the
// slider, which then takes no input into it.
class ZelvSlider : public juce::Slider,
                   public juce::ChangeListener,
                   private juce::Timer
{
public:
    explicit ZelvSlider (const juce::String& widgetName);
    ~ZelvSlider() override;

    // Binds to the double or note parameter with that id in the global settings (global) or the
    // preset registry; any other id leaves the slider unbound. Then brought to the front.
    void bindToParameter (ZelvContext& context, const juce::String& parameterId, bool global);
    void bindToParameter (const ZelvWidgetServices& services, const juce::String& parameterId);
    // The same without bringing it to the front, for code that owns a registry of its own.
    void attachParameter (ZelvAbstractParameterManager* registry, const juce::String& parameterId);

    void syncFromParameter();

    ZelvNumericalParameter* getParameter() const { return parameter.get(); }
    const juce::String& getParameterId() const { return parameterId; }

    enum Direction { none = 0, horizontal = 1, vertical = 2 };
    bool isJogActive() const { return jogActive; }
    Direction getDirection() const { return direction; }
    bool hasNormalSize() const { return normalSize; }

    static constexpr int growth = 50;
    static constexpr int lockDistance = 8;
    static constexpr double pixelsPerRange = 150.0;
    static constexpr int holdToCentreMs = 3000;
    static constexpr int unlockMs = 800;

    // The jog's timer: the long press, or the stillness that unlocks the direction.
    void timerCallback() override;
    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    bool isJogStyle() const { return getSliderStyle() == juce::Slider::RotaryHorizontalDrag; }
    void unbind();
    void startJog();
    void jogTo (const juce::MouseEvent& e);
    void endJog();
    void closeGesture();
    void setParameterFromDisplay (double displayValue);
    void takeDisplayValue();
    double dragDivisor() const;
    void buildArrows();
    void buildArrowSector (juce::Path& path, float from, float to) const;
    void paintJogOverlay (juce::Graphics& g);

    juce::String parameterId;
    bool jogActive = false;
    bool normalSize = true;
    juce::Point<int> lockPosition;
    juce::Point<int> dragOrigin;
    juce::Point<int> currentScreenPosition;
    double startValue = 0.0;
    Direction direction = none;
    ZelvBroadcasterLink<ZelvNumericalParameter, ZelvParameter> parameter { *this };
    int rangeVersionMirror = 0;
    juce::Path rightArrow, leftArrow, topArrow, bottomArrow;
    bool arrowsBuilt = false;
    bool enabledMirror = true;
    bool hiddenMirror = false;
    bool syncing = true;
    int pressCount = 0;
    bool gestureOpen = false;    // the host gesture this slider began and has not ended
    bool sliderPressed = false;  // JUCE's own press handling ran for the current press

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvSlider)
};
