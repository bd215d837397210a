#pragma once

#include "ZelvGallerySheet.h"

// The make functions of the sheets listed in ZelvGallerySheets.cpp, one source file each.
std::unique_ptr<juce::Component> makeKeysSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeButtonsSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeKnobsSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeMenusSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeLabelsSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeTypefacesSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeArtSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeWidgetsSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeChooserSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFineTuningSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeStudioSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeHarmonySheet (ZelvGalleryContext&);
