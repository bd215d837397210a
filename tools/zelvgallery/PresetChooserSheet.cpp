/*
 * Builds the main frame with its preset chooser open and one row selected that differs from the
 * marked one.
 */
#include "ZelvGalleryFrame.h"
#include "ZelvGallerySheets.h"

#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"

std::unique_ptr<juce::Component> makePresetChooserSheet (ZelvGalleryContext& sheet)
{
    auto frame = makeGalleryFrame (sheet);
    frame->showPresetChooser (0);

    // Another preset touched: its row selected beside the marked current one.
    auto& presets = frame->getPresetChooser().getPresetList();
    // Row 2, or 3 when 2 is the marked row.
    const int touched = presets.getMarkedRow() == 2 ? 3 : 2;
    // A list too short keeps its selection.
    if (touched < presets.getNumRows())
        presets.getListBox().selectRow (touched, false, true);

    return frame;
}
