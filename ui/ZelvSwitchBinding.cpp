/*
 * Keeps a button in step with one switch: a click writes only to the parameter, and the button's
 * toggle state is set from the parameter's value.
 */
#include "ui/ZelvSwitchBinding.h"

#include "params/ZelvAbstractParameterManager.h"

ZelvSwitchBinding::ZelvSwitchBinding (juce::Button& owner, juce::ChangeListener& listener)
    : button (owner),
      parameter (listener)
{
}

bool ZelvSwitchBinding::bind (ZelvAbstractParameterManager* registry, const juce::String& parameterId)
{
    // Dropping the old switch first means that a failed bind still undoes its hiding and disabling
    // of the button.
    parameter.reset();
    id.clear();
    flags.release (button);

    auto* p = registry != nullptr ? registry->getBoolParameter (parameterId) : nullptr;

    if (p == nullptr)
        return false;

    id = parameterId;
    parameter.attach (p);
    show (*p);
    return true;
}

bool ZelvSwitchBinding::follow (const juce::ChangeBroadcaster* source)
{
    if (! parameter.isSource (source))
        return false;

    show (*parameter.get());
    return true;
}

void ZelvSwitchBinding::show (const ZelvBoolParameter& p)
{
    // A notification here would count as a click and could flip the switch again.
    button.setToggleState (p.getBoolValue(), juce::dontSendNotification);
    flags.follow (button, p.isEnabled(), p.isHidden());
}

void ZelvSwitchBinding::toggle()
{
    if (auto* p = parameter.get())
        p->setBoolValue (! p->getBoolValue(), false, false);
}
