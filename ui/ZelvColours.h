#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the editor's look: dark wood, brushed metal and the highlights drawn on them.
// The art (resources/images/art) is painted in the same colours.
namespace ZelvColours
{
inline const juce::Colour text { 0xffcdc8c3 };          // captions and labels on dark ground
inline const juce::Colour mutedText { 0xff8a817a };     // titles, outlines of quiet frames
inline const juce::Colour frameOutline { 0xff5a534e };
inline const juce::Colour teal { 0xff257d81 };          // the front tab, selected bars
inline const juce::Colour lightTeal { 0xff87d0d0 };     // "_blue" text, displays
inline const juce::Colour pressedCaption { 0xff579495 };
inline const juce::Colour blueRing { 0xff7ec0c1 };
inline const juce::Colour greenRing { 0xff9ba300 };
inline const juce::Colour orangeRing { 0xffff8d10 };
inline const juce::Colour amber { 0xffffa100 };         // "on" colour of many buttons
inline const juce::Colour modified { 0xdcffae27 };      // a modified preset's name
inline const juce::Colour tickOn { 0xffadff2f };
inline const juce::Colour tickOff { 0xffff0000 };
inline const juce::Colour brownText { 0xffa52a2a };
inline const juce::Colour metalLight { 0xffddd9d6 };    // combo boxes
inline const juce::Colour metalDark { 0xff8a8782 };
inline const juce::Colour panel { 0xff242424 };         // behind the widgets of an overlay
inline const juce::Colour veil { 0x90242424 };          // over the editor behind an overlay
inline const juce::Colour editorSurround { 0xff232323 };
inline const juce::Colour wood { 0xff2b1d13 };          // plain fills that stand for the wood
inline const juce::Colour woodDark { 0xff1a110b };
}
