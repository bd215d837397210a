#pragma once

#include "ZelvTextTable.h"

#include <juce_graphics/juce_graphics.h>

// The instrument pictures of the library's bagpipe_img folder, which the main page shows for
// the current preset: a bag with its cover, drones, chanter and blowpipe, drawn from a few
// figures per picture in resources/images/pictures.txt.
class ZelvPictureBuilder
{
public:
    static juce::Image draw (const ZelvTextTable::Section& picture);
    static juce::MemoryBlock toPng (const juce::Image& image);
};
