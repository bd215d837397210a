/*
 * Returns the gallery frame as built, with no grid around it.
 */
#include "ZelvGalleryFrame.h"
#include "ZelvGallerySheets.h"

std::unique_ptr<juce::Component> makeHomeSheet (ZelvGalleryContext& sheet)
{
    return makeGalleryFrame (sheet);
}
