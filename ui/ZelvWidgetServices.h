#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvAbstractParameterManager;
class ZelvContext;
class Translation;
class ParameterChooserPanel;

// What a widget binds with: the registry its parameter is looked up in, the translation of its
// texts and the instance's parameter chooser. Panels take them from the instance context (the
// global settings or the preset registry); code that owns a registry of its own gives them
// directly. Any of them may be null. Message thread only.
struct ZelvWidgetServices
{
    ZelvAbstractParameterManager* registry = nullptr;
    Translation* translation = nullptr;
    ParameterChooserPanel* chooser = nullptr;

    // The global settings when global is set, else the instance's preset registry.
    static ZelvWidgetServices of (const ZelvContext& context, bool global);

    // The font of a font style number (labels): styles 1 to 5 are the program's typefaces, every
    // other number JUCE's default font with the given height and style flags. The height is kept
    // within 0.1 to 10000.
    static juce::Font fontForStyle (int style, float height, int styleFlags);
};
