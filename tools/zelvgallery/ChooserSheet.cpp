/*
 * Shows the parameter chooser as it looks when opened on the chanter list, with a second row
 * selected beside the marked one. The chooser is filled and its row selected before it moves into
 * the grid.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ParameterChooserPanel.h"

std::unique_ptr<juce::Component> makeChooserSheet (ZelvGalleryContext& sheet)
{
    auto& context = sheet.context;
    auto grid = std::make_unique<ZelvGalleryGrid> ("Parameter chooser: " + sheet.language,
                                                   ParameterChooserPanel::panelWidth + 2 * ZelvGalleryGrid::margin);
    grid->newRow ("The chooser opened by a combo box on CHANTER_LIST: the current chanter ticked, another one touched");

    auto chooser = std::make_unique<ParameterChooserPanel> (context);
    auto* chanters = context.parameterRegistry->getStringEnumParameter (ZelvIds::CHANTER_LIST);
    chooser->showForParameter (chanters);

    auto& list = chooser->getList();
    // Row 1 is selected unless it is the marked one, then row 2, so the two highlights never share
    // a row. A list too short for that gets no selection.
    const int touched = list.getMarkedRow() == 1 ? 2 : 1;
    if (touched < list.getNumRows())
        list.getListBox().selectRow (touched);

    grid->add (std::move (chooser), ParameterChooserPanel::panelWidth, ParameterChooserPanel::panelHeight);
    grid->finish();
    return grid;
}
