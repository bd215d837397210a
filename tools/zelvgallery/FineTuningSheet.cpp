/*
 * Shows the tuning page with only the second drone on. The drone switches belong to the shared
 * parameter registry, so the code saves them, sets them for the picture, builds the panel and then
 * puts the saved values back.
 */
#include "ZelvGalleryGrid.h"
#include "ZelvGalleryPages.h"
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "ui/panels/FineTuningPanel.h"

std::unique_ptr<juce::Component> makeFineTuningSheet (ZelvGalleryContext& sheet)
{
    // Static, because the returned grid holds a panel built with this hub and lives on after the
    // function ends.
    static ZelvGalleryPages::SilentHub hub;
    auto& registry = *sheet.context.parameterRegistry;
    auto grid = std::make_unique<ZelvGalleryGrid> ("Tuning page: " + sheet.language,
                                                   FineTuningPanel::width + 2 * ZelvGalleryGrid::margin);

    // The second drone sounding, the others silent, so that both speaker pictures show.
    const bool wasOn[] { registry.getBoolParameter ("DRONE_ON_DR_1")->getBoolValue(),
                         registry.getBoolParameter ("DRONE_ON_DR_2")->getBoolValue(),
                         registry.getBoolParameter ("DRONE_ON_DR_3")->getBoolValue() };
    for (int drone = 1; drone <= 3; ++drone)
        registry.getBoolParameter ("DRONE_ON_DR_" + juce::String (drone))->setBoolValue (drone == 2, true, true);

    grid->newRow ("The page over the frame's background, with the factory start preset; drone 2 on");
    grid->add (ZelvGalleryPages::inFrame (std::make_unique<FineTuningPanel> (sheet.context, hub)),
               FineTuningPanel::width, FineTuningPanel::height);

    // Restored only after the panel has been built, so that later users of the same context find
    // the drones as they were. Drone 1 is at index 0 of wasOn.
    for (int drone = 1; drone <= 3; ++drone)
        registry.getBoolParameter ("DRONE_ON_DR_" + juce::String (drone))->setBoolValue (wasOn[drone - 1], true, true);

    grid->finish();
    return grid;
}
