#pragma once

class ZelvParameterTab;

// Hears that a row of a parameter tab was double-clicked (message thread). The tab has handled
// the row as a new selection first (applied to its parameter, or kept as its pending row when it
// defers its choice), so the listener reads the choice from the tab or its parameter.
class ZelvParameterTabListener
{
public:
    virtual void parameterTabItemChosen (ZelvParameterTab* tab) = 0;
    virtual ~ZelvParameterTabListener() = default;
};
