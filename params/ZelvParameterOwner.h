#pragma once

class ZelvParameter;

// The one object that reacts to a parameter's value: a voice, an effect, the MIDI mapper, the
// settings manager, the translation or the notation. The setters call parameterChanged
// synchronously, on their own thread, after the new value is stored.
class ZelvParameterOwner
{
public:
    virtual ~ZelvParameterOwner() = default;

    virtual void parameterChanged (ZelvParameter* parameter) = 0;

    virtual void reserved() {}
};
