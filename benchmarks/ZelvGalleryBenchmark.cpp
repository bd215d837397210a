// Painting each sheet of the gallery once, as the editor would paint that many widgets in one
// frame: building the sheet is outside the measure, its paint into an image inside. A frame at
// 60 Hz is 16.7 ms; a sheet holds far more widgets than any page.
#include "ZelvGallery.h"

#include <benchmark/benchmark.h>

namespace
{
ZelvGallery& gallery()
{
    static juce::ScopedJuceInitialiser_GUI gui;
    static ZelvGallery instance { juce::File (ZELVANE_FACTORY_LIBRARY_DIR) };
    return instance;
}

void paintSheet (benchmark::State& state, const ZelvGallerySheet* sheet)
{
    auto& g = gallery();
    g.setLanguage (g.getLanguages()[0]);
    auto sheetContext = g.getSheetContext();
    auto component = sheet->make (sheetContext);
    juce::Image image (juce::Image::ARGB, component->getWidth(), component->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics graphics (image);
        component->paintEntireComponent (graphics, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }

    state.counters["widgets"] = (double) component->getNumChildComponents();
}

const bool registered = []
{
    for (auto& sheet : zelvGallerySheets())
        benchmark::RegisterBenchmark ((std::string ("GallerySheetPaint/") + sheet.name).c_str(), paintSheet, &sheet)
            ->Unit (benchmark::kMillisecond);
    return true;
}();
}
