/*
 * Shows a practice knob with hints around it and hides itself on continue. The constructor builds
 * the controls from the static rows and draws the wood once into an image, which paint then only
 * copies. Turning the knob triggers nothing in this class, as its slider callback is empty.
 */
#include "ui/panels/QuickStartPanel.h"

#include "params/ZelvParameterIds.h"
#include "ui/ZelvArt.h"
#include "ui/ZelvSlider.h"
#include "ui/ZelvTextButton.h"

namespace
{
using Row = ZelvWidgetRow;
constexpr auto centred = juce::Justification::centred;
// Shared by the hints above, below and at the bottom. The two side hints spell out their own look
// because they align towards the knob: the left text ends at x 416 (80 + 336) and the right one
// starts at 616, with the knob between them from 472 to 576.
const Row::Look hint { .fontHeight = 30, .justification = centred };
}

// The hints lie around the knob (centre 524, 298): up above it, down below, right and left
// beside it (their texts starting and ending at its sides), the centre hint at the bottom.
const ZelvWidgetRow QuickStartPanel::rows[8] {
    { "title", "new ZelvLabel", Row::label, "_try_our_rotary_knob", "", { 8, 32, 1008, 80 },
      { .fontHeight = 55.1f, .justification = centred } },
    { "down", "new ZelvLabel", Row::label, "_knob_down_slow_decrease", "", { 344, 414, 376, 32 }, hint },
    { "right", "new ZelvLabel", Row::label, "_knob_right_fast_increase", "", { 616, 278, 336, 32 },
      { .fontHeight = 30, .justification = juce::Justification::centredLeft } },
    { "centre", "new ZelvLabel", Row::label, "_knob_center", "", { 104, 504, 840, 32 }, hint },
    { "continue", "continueButton", Row::textButton, "_continue", "", { 784, 536, 152, 48 }, { .listened = true } },
    { "knob", "volumeSlider_B", Row::rotarySlider, "", ZelvIds::DUMMY, { 472, 246, 104, 104 }, { .listened = true } },
    { "up", "new ZelvLabel", Row::label, "_knob_up_slow_increase", "", { 344, 150, 376, 32 }, hint },
    { "left", "new ZelvLabel", Row::label, "_knob_left_fast_decrease", "", { 80, 278, 336, 32 },
      { .fontHeight = 30, .justification = juce::Justification::centredRight } },
};

// The frame argument is left unnamed because the page never calls back into it; closing is a plain
// setVisible.
QuickStartPanel::QuickStartPanel (ZelvContext& context, ZVMainFrame&)
    : widgets (context),
      background (juce::Image::ARGB, 1024, 612, true)
{
    setName ("QuickStartPanel");
    widgets.build (rows, *this, this, this);
    // Has to follow build, which creates the knob and the hints it is raised above. The false
    // keeps it from taking the keyboard focus.
    getKnob().toFront (false);   // its jog grows over the hints
    setSize (width, height);

    // Drawn at the image's own size, 1024 by 612, and not the panel's height of 650. The image
    // starts out transparent, so a part the art leaves uncovered stays see-through.
    juce::Graphics g (background);
    ZelvArt::get ("background_wood").draw (g, background.getBounds().toFloat());
}

QuickStartPanel::~QuickStartPanel() = default;

ZelvSlider& QuickStartPanel::getKnob() const { return widgets.get<ZelvSlider> ("knob"); }
ZelvTextButton& QuickStartPanel::getContinueButton() const { return widgets.get<ZelvTextButton> ("continue"); }

void QuickStartPanel::buttonClicked (juce::Button* button)
{
    // Hides the page without deleting it, so the knob and its widgets stay alive for the main
    // frame.
    if (widgets.fieldOf (button) == "continue")
        setVisible (false);
}

void QuickStartPanel::paint (juce::Graphics& g)
{
    // The band below the picture (612 to 650) is left unpainted.
    if (background.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (background, 0, 0);
}
