#pragma once

#include "params/ZelvParameter.h"

// The numeric face that sliders and the MIDI mapper use for double and note parameters alike:
// values in display units, the display range and step, and MIDI values 0..127.
class ZelvNumericalParameter : public ZelvParameter
{
public:
    virtual void setDisplayValue (double displayValue, bool silent) = 0;
    virtual double getDisplayValue() const = 0;
    virtual double getDisplayMinimum() const = 0;
    virtual double getDisplayMaximum() const = 0;
    virtual double getDisplayStep() const = 0;
    virtual double getDragDivisor() const = 0;
    // Changes whenever the range changes, so that widgets re-read it.
    virtual int getRangeVersion() const = 0;
    virtual void setFromMidiValue (int midiValue) = 0;

protected:
    using ZelvParameter::ZelvParameter;
};
