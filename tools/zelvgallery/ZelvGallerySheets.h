/*
 * Declares the functions that the sheet table stores in its make column. They share one signature,
 * because the table keeps them as plain function pointers of that type. Each takes the gallery
 * context by reference and gives the caller ownership of the component it returns. Declaring a
 * function here does not put its sheet in the gallery; that takes a row in the table, and a row
 * whose function is never defined fails at link time.
 */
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
std::unique_ptr<juce::Component> makePlayerSheet (ZelvGalleryContext&);

// The main frame on each of its pages and with each of its overlays (FrameSheets.cpp).
std::unique_ptr<juce::Component> makeFrameHomeSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameHarmonySheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameEffectsSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFramePlayerSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameHardwareSheet (ZelvGalleryContext&);
// The order of these declarations has no effect on the gallery: the tuning sheet comes before the
// player sheet in the table, though it is declared after it.
std::unique_ptr<juce::Component> makeFrameTuningSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameMidiSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameOptionsSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFramePianoSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameQuestionSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameMessageSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameRenameSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameChooserSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameFirstRunSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameNewVersionSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameSavePresetSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFrameFileSheet (ZelvGalleryContext&);
// Not a frame sheet, despite its place here; its row stands before the frame rows in the table.
std::unique_ptr<juce::Component> makeKeyboardsSheet (ZelvGalleryContext&);
// The quick start page on the frame (QuickStartSheet.cpp).
std::unique_ptr<juce::Component> makeFrameQuickStartSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeMidiChanterSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeMidiMappingSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeMidiConsoleSheet (ZelvGalleryContext&);
// Go by the table's descriptions for what a sheet shows: this one is the hardware page, and
// makeAboutSheet gives the options page.
std::unique_ptr<juce::Component> makePreferencesSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeFineTuningSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeStudioSheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeHarmonySheet (ZelvGalleryContext&);
std::unique_ptr<juce::Component> makeAboutSheet (ZelvGalleryContext&);
