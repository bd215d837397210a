#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ZelvContext;
class ZelvLookAndFeel;

// What a gallery sheet is built with: a running instance's context (its registries, engine,
// translation and look-and-feel) in one of the languages.
struct ZelvGalleryContext
{
    ZelvContext& context;
    ZelvLookAndFeel& lookAndFeel;
    juce::String language;          // the current language, as the dictionaries name it
    juce::StringArray languages;    // every language, in the dictionaries' order

    juce::String translate (const juce::String& key) const;
};

// One sheet of the gallery: a component that shows some of the editor, painted into
// build/gallery/<name>_<language>.png (or <name>.png when nothing on it is translated), and
// also at twice the size (<name>_2x...) when the art's double-size renderings should be seen.
struct ZelvGallerySheet
{
    const char* name;
    const char* description;
    bool translated;
    bool alsoAtDoubleSize;
    std::unique_ptr<juce::Component> (*make) (ZelvGalleryContext&);
};

// Every sheet, in the order they are painted (ZelvGallerySheets.cpp).
const std::vector<ZelvGallerySheet>& zelvGallerySheets();
