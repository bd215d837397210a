/*
 * Holds one on/off state that can be changed by code, by the host or by MIDI presses. Each route
 * stores the state, copies it to a linked switch and informs the owner and listeners, but only
 * when the state really changes. MIDI presses are first turned into a target state according to
 * the assignment's switch type.
 */
#include "params/ZelvBoolParameter.h"

#include "midi/MidiAssignment.h"
#include "platform/ZelvClock.h"

namespace
{
// Compared with "greater than", so a press of exactly 1000 ms still counts as short.
constexpr juce::int64 longPressMilliseconds = 1000;
}

ZelvBoolParameter::ZelvBoolParameter (juce::String parameterId, juce::String caption, juce::String group,
                                      Translation* translationService, bool defaultState)
    : ZelvParameter (zelvBoolType, std::move (parameterId), std::move (caption), std::move (group),
                     translationService),
      defaultValue (defaultState),
      value (defaultState)
{
}

void ZelvBoolParameter::setBoolValue (bool newValue, bool silent, bool noHostNotify)
{
    if (newValue == getBoolValue())
        return;

    value.store (newValue);

    // The mirror's value is written directly, without its own notifications, so two switches
    // linked to each other do not call back and forth.
    if (auto* mirror = linked.load())
        mirror->value.store (newValue);

    if (! silent)
        tellOwner();

    sendChangeMessage();

    if (! noHostNotify)
        notifyHost();
}

void ZelvBoolParameter::notifyHostNow()
{
    beginHostGesture();
    // setValueNotifyingHost calls setValue, which returns at once because the state is already
    // equal; owner and listeners are not told twice.
    setValueNotifyingHost (getValue());
    endHostGesture();
}

void ZelvBoolParameter::linkTo (ZelvBoolParameter* other)
{
    linked.store (other);

    if (other == nullptr || other->getBoolValue() == getBoolValue())
        return;

    // On linking, this switch takes over the other's state, and the owner is not called.
    value.store (other->getBoolValue());
    sendChangeMessage();
    notifyHost();
}

void ZelvBoolParameter::handleMidiSwitch (bool pressed)
{
    const auto* assignment = getMidiAssignment();

    if (assignment == nullptr)
        return;

    const bool press = assignment->inversed ? ! pressed : pressed;

    switch (assignment->switchType.load())
    {
        case MidiAssignment::automatic:
        {
            const auto now = ZelvClock::now().toMilliseconds();

            // From off, the press switches on and a short release keeps it on. From on, the press
            // changes nothing and a short release switches off. After a long press the release
            // always switches off.
            if (press)
            {
                wasOnAtPress = getBoolValue();

                if (! wasOnAtPress)
                    setBoolValue (true, false, false);

                pressTime = now;
            }
            else if (now - pressTime > longPressMilliseconds)
            {
                setBoolValue (false, false, false);
            }
            else
            {
                setBoolValue (! wasOnAtPress, false, false);
            }
            break;
        }

        case MidiAssignment::toggle:
            if (press)
                setBoolValue (! getBoolValue(), false, false);
            break;

        default:
            setBoolValue (press, false, false);
            break;
    }
}

juce::String ZelvBoolParameter::getValueText() const
{
    return getBoolValue() ? "1" : "0";
}

void ZelvBoolParameter::setValue (float newValue)
{
    const bool on = newValue > 0.5f;

    if (on == getBoolValue())
        return;

    // The value came from the host, so unlike setBoolValue this does not notify it again.
    value.store (on);

    if (auto* mirror = linked.load())
        mirror->value.store (on);

    tellOwner();
    sendChangeMessage();
}

juce::String ZelvBoolParameter::getText (float normalisedValue, int) const
{
    return normalisedValue > 0.5f ? "ON" : "OFF";
}

float ZelvBoolParameter::getValueForText (const juce::String& text) const
{
    // Only the exact text "ON" means on; "on" or "1" gives 0.
    return text == "ON" ? 1.0f : 0.0f;
}

void ZelvBoolParameter::detachFromServices()
{
    // Cleared first, so a later change from the host cannot write to a deleted mirror.
    linked.store (nullptr);
    ZelvParameter::detachFromServices();
}
