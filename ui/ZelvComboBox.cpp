/*
 * Keeps a JUCE combo box in step with a string choice. Binding and each change message from the
 * parameter or the translation lead to refreshItems, which mirrors the parameter's flags, rebuilds
 * the list only when its version has moved, then selects the current value. The user's pick
 * travels the other way, through handleAsyncUpdate into the parameter.
 */
#include "ui/ZelvComboBox.h"

#include "params/ZelvAbstractParameterManager.h"
#include "ui/ParameterChooserPanel.h"

ZelvComboBox::ZelvComboBox (const juce::String& widgetName)
    : juce::ComboBox (widgetName)
{
}

ZelvComboBox::~ZelvComboBox() = default;

void ZelvComboBox::bindToParameter (ZelvContext& context, const juce::String& id, bool global)
{
    bindToParameter (ZelvWidgetServices::of (context, global), id);
}

void ZelvComboBox::bindToParameter (const ZelvWidgetServices& services, const juce::String& id)
{
    translation.attach (services.translation);
    chooser = services.chooser;

    parameter.reset();
    parameterId.clear();
    // Forgets the version of the former list, since a newly bound parameter could carry the same
    // number and its items would then not be loaded.
    itemsVersionMirror = -1;
    flags.release (*this);

    if (auto* p = services.registry != nullptr ? services.registry->getStringEnumParameter (id) : nullptr)
    {
        parameterId = id;
        parameter.attach (p);
        refreshItems();
    }
}

void ZelvComboBox::refreshItems()
{
    auto* p = parameter.get();

    if (p == nullptr)
        return;

    flags.follow (*this, p->isEnabled(), p->isHidden());
    setEnabled (p->isEnabled());

    if (p->getItemsVersion() != itemsVersionMirror)
        rebuildItems (*p);

    // Silent, so that showing the parameter's value is not taken for a user's choice and written
    // back.
    setSelectedId (p->getSelectedValue(), juce::dontSendNotification);
}

void ZelvComboBox::rebuildItems (const ZelvStringEnumParameter& p)
{
    clear (juce::dontSendNotification);

    const auto& values = p.getValues();

    for (int i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            addSeparator();

        const auto text = p.getItemText (i);

        // The value itself serves as the item id, so getSelectedId can go straight into the
        // parameter. JUCE reserves id 0 for "nothing selected", hence the skip.
        if (text.isNotEmpty() && values[i] != 0)
            addItem (text, values[i]);
    }

    itemsVersionMirror = p.getItemsVersion();
}

void ZelvComboBox::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (parameter.isSource (source) || translation.isSource (source))
        refreshItems();
}

void ZelvComboBox::handleAsyncUpdate()
{
    if (auto* p = parameter.get())
        p->setSelectedValue (getSelectedId(), false);
}

void ZelvComboBox::showPopup()
{
    auto* p = parameter.get();

    if (p == nullptr)
    {
        hidePopup();  // nothing to choose from: the box's press opens nothing
        return;
    }

    if (p->isStandardPopup() || chooser == nullptr)
    {
        juce::ComboBox::showPopup();
        return;
    }

    chooser->showForParameter (p);
    // The press has already marked the box's menu as active; unless that is cleared here, the next
    // press would be ignored.
    hidePopup();
}

void ZelvComboBox::setVisible (bool shouldBeVisible)
{
    flags.allowVisible (*this, shouldBeVisible);
}
