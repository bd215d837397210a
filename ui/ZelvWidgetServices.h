#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvAbstractParameterManager;
class ZelvContext;
class Translation;
class ParameterChooserPanel;
class ZelvLookAndFeel;

// What a widget binds with: the registry its parameter is looked up in, the translation of its
// texts, the instance's parameter chooser and the look-and-feel that gives the label fonts.
// Panels take them from the instance context (the global settings or the preset registry); code
// that owns a registry of its own gives them directly. Any of them may be null. Message thread only.
struct ZelvWidgetServices
{
    ZelvAbstractParameterManager* registry = nullptr;
    Translation* translation = nullptr;
    ParameterChooserPanel* chooser = nullptr;
    ZelvLookAndFeel* lookAndFeel = nullptr;

    // The global settings when global is set, else the instance's preset registry.
    static ZelvWidgetServices of (const ZelvContext& context, bool global);

    // The font of a label's font style: the look-and-feel's (styles 1 to 5 its typefaces, any
    // other number JUCE's default font with the style flags); without one, JUCE's default font.
    // The height is kept within 0.1 to 10000.
    juce::Font fontForStyle (int style, float height, int styleFlags) const;
};
