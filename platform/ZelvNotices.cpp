#include "platform/ZelvNotices.h"

namespace
{
class AlertWindowNotices final : public ZelvNotices
{
public:
    void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
    {
        juce::AlertWindow::showMessageBoxAsync (icon, title, text);
    }
};
}

ZelvNotices& ZelvNotices::defaultInstance()
{
    static AlertWindowNotices notices;
    return notices;
}

void ZelvNotices::notify (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager != nullptr && manager->isThisTheMessageThread())
    {
        get().show (icon, title, text);
        return;
    }

    juce::MessageManager::callAsync ([icon, title, text] { get().show (icon, title, text); });
}
