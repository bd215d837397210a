// zelvgallery <factory library folder> <output folder>
// Paints every sheet of the gallery into PNG files (see ZelvGallerySheets.cpp).
#include "ZelvGallery.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: zelvgallery <factory library folder> <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;

    try
    {
        ZelvGallery gallery { juce::File (juce::String (argv[1])) };
        const auto files = gallery.writeAll (juce::File (juce::String (argv[2])));

        for (auto& file : files)
            std::cout << file.getFullPathName() << "\n";
    }
    catch (const std::exception& e)
    {
        std::cerr << "zelvgallery: " << e.what() << "\n";
        return 1;
    }

    return 0;
}
