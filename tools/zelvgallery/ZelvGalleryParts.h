#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE widgets as the pages make them (named with their style keys), for the gallery's sheets
// to show how the look-and-feel draws each style. The states a mouse would give them are set
// directly.
namespace ZelvGalleryParts
{
enum class Press { up, down, over };

std::unique_ptr<juce::TextButton> button (const juce::String& name, const juce::String& caption, bool toggled = false,
                                          Press press = Press::up, bool enabled = true);
std::unique_ptr<juce::ToggleButton> toggle (bool on, bool enabled = true);
std::unique_ptr<juce::Label> label (const juce::String& name, const juce::String& text, juce::Font font,
                                    juce::Justification justification = juce::Justification::centred);
std::unique_ptr<juce::Slider> knob (const juce::String& name, double minimum, double maximum, double value, bool enabled = true);
std::unique_ptr<juce::GroupComponent> group (const juce::String& name, const juce::String& text = {});
std::unique_ptr<juce::ComboBox> comboBox (const juce::String& name, const juce::StringArray& items, int selectedIndex,
                                          bool enabled = true);

// A popup menu as it looks while open, painted by the look-and-feel's menu drawing; the item
// at `highlighted` is under the mouse, the one at `ticked` is the current choice.
std::unique_ptr<juce::Component> openMenu (const juce::StringArray& items, int highlighted, int ticked);
juce::Rectangle<int> openMenuSize (const juce::StringArray& items);

// The item standing on a picture of the art set (stretched under it), `border` pixels in.
std::unique_ptr<juce::Component> onPicture (std::unique_ptr<juce::Component> item, const juce::String& picture, int border);

// A page of the editor (its own size) on the part of the frame's page background it lies on, `top`
// design pixels below the editor's top.
std::unique_ptr<juce::Component> onPageBackground (std::unique_ptr<juce::Component> page, int top);

// A picture of the art set at its design size, on a faint frame, for the art sheet.
std::unique_ptr<juce::Component> picture (const juce::String& name, int maximumWidth, int maximumHeight);
}
