/*
 * Checks the binding between a page's widget and its parameter by moving each side and reading the
 * other. The entry point looks up both by the names in the binding, confirms that the widget holds
 * that very parameter, and picks a check by widget type. Each check returns an empty string on
 * success or a description of the first mismatch, which gets the field and parameter id in front.
 * Parameters are really changed and are not restored afterwards, so later checks start from the
 * values left here.
 */
#include "PageChecks.h"

#include "MessagePump.h"
#include "ParameterTestSupport.h"

#include "engine/ZelvContext.h"
#include "params/Translation.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvEnumParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNumericalParameter.h"
#include "ui/ZelvComboBox.h"
#include "ui/ZelvImageButton.h"
#include "ui/ZelvLabel.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"

namespace zelvtest
{
namespace
{
juce::String numberProblem (ZelvSlider& slider, ZelvNumericalParameter& p)
{
    // The parameter moves first and the knob second, so each direction is tested by itself. The
    // pump delivers the change messages before the knob is read.
    changeParameter (p);
    pumpMessages (5);

    // The knob shows the value on its own grid (the parameter's step).
    if (std::abs (slider.getValue() - p.getDisplayValue()) > p.getDisplayStep() / 2 + 1.0e-9)
        return "the knob shows " + juce::String (slider.getValue()) + " for " + juce::String (p.getDisplayValue());

    // The end farther from the current value is chosen, so the turn is a real change. With a range
    // of 0 to 100 and a value of 30, changeParameter gives 75, which is above the middle 50, so
    // the target is 0.
    const auto target = slider.getValue() > (slider.getMinimum() + slider.getMaximum()) / 2 ? slider.getMinimum()
                                                                                             : slider.getMaximum();
    slider.setValue (target, juce::sendNotificationSync);
    pumpMessages (5);

    // Half a step is allowed for rounding to the grid: with a step of 0.5 the two may differ by
    // 0.25, plus a tiny margin for floating-point error.
    if (std::abs (p.getDisplayValue() - target) > p.getDisplayStep() / 2 + 1.0e-9)
        return "turning the knob to " + juce::String (target) + " leaves " + juce::String (p.getDisplayValue());

    return {};
}

juce::String switchProblem (juce::Button& button, ZelvBoolParameter& p)
{
    changeParameter (p);
    pumpMessages (5);

    if (button.getToggleState() != p.getBoolValue())
        return "the switch does not show " + p.getValueText();

    // The state is kept from before the click because triggerClick only posts the click; it takes
    // effect during the pump. Both the parameter and the button must then have changed over.
    const auto before = p.getBoolValue();
    button.triggerClick();
    pumpMessages (5);

    if (p.getBoolValue() == before || button.getToggleState() != p.getBoolValue())
        return "a click does not toggle the parameter";

    return {};
}

juce::String listProblem (ZelvComboBox& box, ZelvEnumParameter& p)
{
    changeParameter (p);
    pumpMessages (5);

    if (box.getSelectedId() != p.getSelectedValue())
        return "the list shows " + juce::String (box.getSelectedId()) + " for " + juce::String (p.getSelectedValue());

    // Picks an item that is not selected, so the list needs at least two. With ids 1, 2, 3 and 3
    // selected, changeParameter selects 1, and the choice here is then 2.
    const auto other = box.getSelectedId() == box.getItemId (0) ? box.getItemId (1) : box.getItemId (0);
    box.setSelectedId (other);
    pumpMessages (5);

    if (p.getSelectedValue() != other)
        return "choosing " + juce::String (other) + " in the list leaves " + juce::String (p.getSelectedValue());

    return {};
}

juce::String labelProblem (ZelvLabel& label, ZelvParameter& p, Follows follows, const Translation& translation)
{
    if (follows == Follows::caption)
    {
        // A caption depends on the label key and the language, not on the value, so the parameter
        // is left alone here.
        const auto caption = translation.translate (p.getLabelKey());
        return label.getText() == caption ? juce::String() : "the label shows \"" + label.getText() + "\", not \"" + caption + "\"";
    }

    changeParameter (p);
    pumpMessages (5);
    return label.getText() == p.getValueText() ? juce::String()
                                               : "the label shows \"" + label.getText() + "\", not \"" + p.getValueText() + "\"";
}
}

juce::String bindingProblem (const ZelvWidgetTable& widgets, ZelvContext& context, const Binding& binding)
{
    const juce::String where = juce::String (binding.field) + " on " + binding.parameterId + ": ";
    auto* widget = widgets.find (binding.field);
    // The two managers are different types, so both are cast to their shared base to give the
    // conditional one type.
    ZelvAbstractParameterManager* registry = binding.global
        ? static_cast<ZelvAbstractParameterManager*> (context.globalSettings)
        : static_cast<ZelvAbstractParameterManager*> (context.parameterRegistry);
    auto* parameter = registry->findParameter (binding.parameterId);

    if (widget == nullptr || parameter == nullptr)
        return where + "no such widget or parameter";

    // Compares identity, not ids: another parameter object with the same id would not pass.
    const auto boundTo = [&] (ZelvParameter* bound) { return bound == parameter; };

    if (auto* label = dynamic_cast<ZelvLabel*> (widget))
    {
        if (! boundTo (label->getParameter()))
            return where + "the label is bound elsewhere";

        const auto problem = labelProblem (*label, *parameter, binding.follows, *context.getTranslation());
        return problem.isEmpty() ? problem : where + problem;
    }

    juce::String problem;

    // A widget of the right type but bound to another parameter fails its branch as well, and
    // falls through to the final message.
    if (auto* slider = dynamic_cast<ZelvSlider*> (widget); slider != nullptr && boundTo (slider->getParameter()))
        problem = numberProblem (*slider, *slider->getParameter());
    else if (auto* text = dynamic_cast<ZelvTextButton*> (widget); text != nullptr && boundTo (text->getParameter()))
        problem = switchProblem (*text, *text->getParameter());
    else if (auto* picture = dynamic_cast<ZelvImageButton*> (widget); picture != nullptr && boundTo (picture->getParameter()))
        problem = switchProblem (*picture, *picture->getParameter());
    else if (auto* box = dynamic_cast<ZelvComboBox*> (widget); box != nullptr && boundTo (box->getParameter()))
        problem = listProblem (*box, *box->getParameter());
    else
        return where + "the widget is not bound to it";

    return problem.isEmpty() ? problem : where + problem;
}
}
