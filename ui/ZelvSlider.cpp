/*
 * Turns presses and drags on a rotary slider into values of a numerical parameter, and mirrors
 * that parameter's value, range and visibility. In the jog style a press enlarges the slider and
 * opens a change gesture, a drag locks to one axis and changes the value along it, and the last
 * release or a long press shrinks it and closes the gesture. One timer serves both the long press
 * and the release of a locked axis. A jog writes to the parameter first and then reads the value
 * back, so the slider shows what the parameter holds.
 */
#include "ui/ZelvSlider.h"

#include "params/ZelvAbstractParameterManager.h"

#include <cmath>

namespace
{
constexpr float eighthTurn = juce::MathConstants<float>::pi / 4.0f;  // angles: 0 up, clockwise
constexpr float arrowInnerRadius = 30.0f;
const juce::Colour unlockedColour (0x80ff0000);
const juce::Colour lockedColour (0x8000ff00);
}

ZelvSlider::ZelvSlider (const juce::String& widgetName)
    : juce::Slider (widgetName)
{
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

ZelvSlider::~ZelvSlider()
{
    // A slider deleted in the middle of a press still ends the gesture it began.
    closeGesture();
}

void ZelvSlider::bindToParameter (ZelvContext& context, const juce::String& id, bool global)
{
    bindToParameter (ZelvWidgetServices::of (context, global), id);
}

void ZelvSlider::bindToParameter (const ZelvWidgetServices& services, const juce::String& id)
{
    attachParameter (services.registry, id);
    toFront (false);
}

void ZelvSlider::attachParameter (ZelvAbstractParameterManager* registry, const juce::String& id)
{
    // Unbinding comes first, so an id of another type leaves the slider without a parameter
    // instead of on the old one.
    unbind();

    const int type = registry != nullptr ? registry->getParameterType (id) : -1;

    if (type != zelvDoubleType && type != zelvNoteType)
        return;

    parameterId = id;
    parameter.attach (dynamic_cast<ZelvNumericalParameter*> (registry->findParameter (id)));
    syncFromParameter();
}

void ZelvSlider::unbind()
{
    // The gesture must close while the link still reaches the parameter; after the reset there
    // would be nothing to send its end to.
    closeGesture();
    parameter.reset();
    parameterId.clear();
}

void ZelvSlider::syncFromParameter()
{
    auto* p = parameter.get();

    if (p == nullptr)
        return;

    // While this is set valueChanged writes nothing, so a value clipped by the new range cannot
    // travel back to the parameter.
    syncing = true;
    setRange (p->getDisplayMinimum(), p->getDisplayMaximum(), p->getDisplayStep());
    setValue (p->getDisplayValue(), juce::dontSendNotification);
    rangeVersionMirror = p->getRangeVersion();

    if (p->isHidden() != hiddenMirror)
    {
        hiddenMirror = p->isHidden();
        setVisible (! hiddenMirror);
    }

    enabledMirror = p->isEnabled();
    syncing = false;
}

void ZelvSlider::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (! parameter.isSource (source))
        return;

    auto* p = parameter.get();

    // The mirrors show what has changed since the last message, and one message takes one branch.
    // A slider that becomes visible syncs everything, because the range branch is not reached in
    // that pass.
    if (p->isHidden() != hiddenMirror)
    {
        hiddenMirror = p->isHidden();
        setVisible (! hiddenMirror);

        if (! hiddenMirror)
            syncFromParameter();
    }
    else if (p->getRangeVersion() != rangeVersionMirror)
    {
        syncFromParameter();
    }
    else if (p->isEnabled() != enabledMirror)
    {
        takeDisplayValue();
        enabledMirror = p->isEnabled();
    }

    // During a jog the shown value is set by jogTo alone.
    if (! jogActive)
        takeDisplayValue();
}

void ZelvSlider::valueChanged()
{
    if (! syncing)
        setParameterFromDisplay (getValue());
}

void ZelvSlider::setParameterFromDisplay (double displayValue)
{
    if (auto* p = parameter.get())
        p->setDisplayValue (displayValue, false);
}

void ZelvSlider::takeDisplayValue()
{
    if (auto* p = parameter.get())
    {
        const juce::ScopedValueSetter<bool> quiet (syncing, true);
        setValue (p->getDisplayValue(), juce::dontSendNotification);
    }
}

double ZelvSlider::dragDivisor() const
{
    const double divisor = parameter ? parameter->getDragDivisor() : 1.0;
    // A zero or negative divisor counts as 1, since jogTo divides by it.
    return divisor > 0.0 ? divisor : 1.0;
}

void ZelvSlider::mouseDown (const juce::MouseEvent& e)
{
    // The count rises before the other tests so that every press, even an ignored one, balances
    // its release in mouseUp. Only the first of several presses starts anything.
    if (++pressCount > 1 || ! enabledMirror || ! parameter)
        return;

    // If this delay runs out with no axis locked, timerCallback sets the middle of the range.
    startTimer (holdToCentreMs);
    jogActive = true;
    direction = none;

    if (isJogStyle())
        startJog();

    sliderPressed = true;
    juce::Slider::mouseDown (e);
}

void ZelvSlider::startJog()
{
    parameter->beginChangeGesture();
    gestureOpen = true;

    setBounds (getBounds().expanded (growth));
    normalSize = false;

    // Built after the slider has grown, because the shapes are computed from its current width and
    // height.
    if (! arrowsBuilt)
        buildArrows();

    // A zero origin means not yet known; the first drag records it.
    dragOrigin = {};
    currentScreenPosition = {};
}

void ZelvSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! enabledMirror || ! parameter || pressCount == 0)
        return;

    if (! isJogStyle())
    {
        if (isEnabled())
            juce::Slider::mouseDrag (e);

        setParameterFromDisplay (getValue());
        return;
    }

    // After a long press has set the middle, the finger still down moves nothing.
    if (jogActive)
        jogTo (e);
}

void ZelvSlider::jogTo (const juce::MouseEvent& e)
{
    double v = getValue();

    if (dragOrigin.isOrigin())
        dragOrigin = e.getScreenPosition();

    const auto screen = e.getScreenPosition();
    const auto moved = screen - dragOrigin;
    const auto distance = (int) std::hypot ((double) moved.x, (double) moved.y);

    // Past the lock distance the larger part of the movement picks the axis: (12, 5) locks
    // horizontal, while a tie such as (8, 8) goes to vertical. Value and position are both taken
    // at this moment, so the value does not jump by the distance already covered.
    if (distance > lockDistance && direction == none)
    {
        stopTimer();
        lockPosition = e.getPosition();
        startValue = v;
        direction = std::abs (moved.x) > std::abs (moved.y) ? horizontal : vertical;
    }

    const auto offset = e.getPosition() - lockPosition;
    currentScreenPosition = screen;
    const double span = getMaximum() - getMinimum();

    if (direction == horizontal)
    {
        // Each drag event restarts the timer, so the axis unlocks only after the pointer has
        // rested.
        startTimer (unlockMs);
        v = startValue + offset.x / pixelsPerRange * span;
    }
    else if (direction == vertical)
    {
        startTimer (unlockMs);
        // Subtracted because y grows downwards, so dragging up raises the value. The divisor makes
        // this the finer axis: with 10, the same distance counts a tenth of what it does
        // horizontally.
        v = startValue - (offset.y / pixelsPerRange) / dragDivisor() * span;
    }

    setParameterFromDisplay (juce::jlimit (getMinimum(), getMaximum(), v));
    takeDisplayValue();
    repaint();
}

void ZelvSlider::mouseUp (const juce::MouseEvent& e)
{
    stopTimer();
    pressCount = juce::jmax (0, pressCount - 1);

    if (pressCount > 0)
        return;

    // The last release ends everything the press began, whatever happened to the parameter meanwhile.
    jogActive = false;

    // The size is tested too, so an enlarged slider shrinks back even if the jog style no longer
    // applies.
    if (isJogStyle() || ! normalSize)
        endJog();

    // The base class gets a release only for a press it was given.
    if (std::exchange (sliderPressed, false))
        juce::Slider::mouseUp (e);
}

void ZelvSlider::endJog()
{
    jogActive = false;

    // After a long press the jog has already ended, and the release that follows must not shrink
    // the slider a second time.
    if (normalSize)
        return;

    stopTimer();
    closeGesture();
    setBounds (getBounds().reduced (growth));
    normalSize = true;
    repaint();
}

void ZelvSlider::closeGesture()
{
    // The flag is cleared even when the parameter is gone, so each begun gesture is ended at most
    // once.
    if (! std::exchange (gestureOpen, false))
        return;

    if (auto* p = parameter.get())
        p->endChangeGesture();
}

void ZelvSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! enabledMirror || ! parameter)
        return;

    stopTimer();

    if (isJogStyle())
    {
        setParameterFromDisplay ((getMinimum() + getMaximum()) * 0.5);
        takeDisplayValue();
    }
    else if (isEnabled())
    {
        juce::Slider::mouseDoubleClick (e);
    }
}

void ZelvSlider::timerCallback()
{
    // No axis locked means a long press: the value goes to the middle, for example 5 in a range of
    // 0 to 10, and the jog ends with the finger still down.
    if (direction == none)
    {
        stopTimer();

        if (parameter)
        {
            setParameterFromDisplay ((getMinimum() + getMaximum()) * 0.5);
            takeDisplayValue();
        }

        endJog();
        return;
    }

    // An axis was locked and the pointer rested. The next lock is measured from here, so the user
    // can change axis without letting go, and the value stays.
    dragOrigin = currentScreenPosition;
    direction = none;
    takeDisplayValue();
    stopTimer();
    repaint();
}

void ZelvSlider::buildArrows()
{
    // Each sector spans a quarter turn: left from -135 to -45 degrees, top to 45, right to 135 and
    // bottom to 225.
    buildArrowSector (leftArrow, -3.0f * eighthTurn, -eighthTurn);
    buildArrowSector (topArrow, -eighthTurn, eighthTurn);
    buildArrowSector (rightArrow, eighthTurn, 3.0f * eighthTurn);
    buildArrowSector (bottomArrow, 3.0f * eighthTurn, 5.0f * eighthTurn);
    arrowsBuilt = true;
}

void ZelvSlider::buildArrowSector (juce::Path& path, float from, float to) const
{
    const float cx = (float) getWidth() / 2.0f;
    const float cy = (float) getHeight() / 2.0f;

    path.clear();
    path.addCentredArc (cx, cy, arrowInnerRadius, arrowInnerRadius, 0.0f, from, to, true);
    // With 0 pointing up and angles running clockwise, x takes the sine and y the negative cosine:
    // 90 degrees gives the middle of the right edge. The outer arc then runs backwards to close
    // the ring piece.
    path.lineTo (cx + cx * std::sin (to), cy - cy * std::cos (to));
    path.addCentredArc (cx, cy, cx, cy, 0.0f, to, from, false);
    path.lineTo (cx + arrowInnerRadius * std::sin (from), cy - arrowInnerRadius * std::cos (from));
    path.closeSubPath();
}

void ZelvSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    if (isJogStyle() && jogActive && ! normalSize)
        paintJogOverlay (g);
}

void ZelvSlider::paintJogOverlay (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // Until an axis is locked both pairs of arrows show, afterwards only the locked pair.
    const bool showsHorizontal = direction != vertical;
    const bool showsVertical = direction != horizontal;
    const juce::PathStrokeType outline (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    g.setColour (direction == none ? unlockedColour : lockedColour);

    for (auto* sector : { &rightArrow, &leftArrow, &topArrow, &bottomArrow })
    {
        const bool isHorizontal = sector == &rightArrow || sector == &leftArrow;

        if (isHorizontal ? showsHorizontal : showsVertical)
        {
            g.strokePath (*sector, outline);
            g.fillPath (*sector);
        }
    }

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (25.0f, juce::Font::bold));

    if (showsHorizontal)
    {
        g.drawText ("-", 15, h / 2 - 20, 60, 30, juce::Justification::centredLeft);
        g.drawText ("+", w - 75, h / 2 - 20, 60, 30, juce::Justification::centredRight);
    }

    if (showsVertical)
    {
        g.drawText (juce::CharPointer_UTF8 ("\xc2\xb5+"), w / 2 - 30, 15, 60, 30, juce::Justification::centredTop);
        g.drawText (juce::CharPointer_UTF8 ("\xc2\xb5-"), w / 2 - 30, h - 45, 60, 30, juce::Justification::centredBottom);
    }

    if (auto* p = parameter.get())
    {
        const juce::Font valueFont (20.0f, juce::Font::bold);
        const auto text = p->getValueText();
        const int tw = (int) std::ceil (valueFont.getStringWidthFloat (text));
        const int th = (int) valueFont.getHeight();

        // Drawn last on a black box as wide as the text, so the value stays readable over the top
        // arrow.
        g.setColour (juce::Colours::black);
        g.fillRect ((w - tw) / 2, 0, tw, th);
        g.setColour (juce::Colours::white);
        g.setFont (valueFont);
        g.drawText (text, 0, 0, w, 30, juce::Justification::centredTop);
    }
}
