/*
 * Builds the editor's MIDI page in the constructor and fetches its parts again by tab index. The
 * three pages are added in the order of the Page enum, and each getter asks the tab group for the
 * page at its enum value and casts it to the concrete type, so the enum and the order of the
 * addTranslatedTab calls must change together.
 */
#include "ui/panels/MidiChanterPanel.h"

#include "midi/MIDIComponent.h"
#include "midi/MIDIConsole.h"
#include "midi/MIDIControllerPanel.h"

namespace
{
// The pages lie on the frame's own background.
constexpr juce::uint32 pageColour = 0x00232323;
const juce::Rectangle<int> tabsBounds { 0, 8, 1024, 488 };
}

MidiChanterPanel::MidiChanterPanel (ZelvContext& context)
{
    tabs.setTabBarDepth (tabBarDepth);
    addAndMakeVisible (tabs);

    tabs.addTranslatedTab ("_midi_chanter", juce::Colour (pageColour), new MIDIControllerPanel (context));
    tabs.addTranslatedTab ("_midi_parameter", juce::Colour (pageColour), new MIDIComponent (context));
    tabs.addTranslatedTab ("_midi_console", juce::Colour (pageColour), new MIDIConsole (context));
    tabs.setCurrentTabIndex (controllerPage);

    tabs.setBounds (tabsBounds);
    tabs.attachTranslation (context);

    setSize (width, height);
}

MidiChanterPanel::~MidiChanterPanel() = default;

MIDIControllerPanel& MidiChanterPanel::getControllerPanel() const
{
    // Holds because the constructor adds this page first, at index 0; with another component at
    // that index the cast would yield null.
    return *dynamic_cast<MIDIControllerPanel*> (tabs.getTabContentComponent (controllerPage));
}

MIDIComponent& MidiChanterPanel::getMappingPage() const
{
    return *dynamic_cast<MIDIComponent*> (tabs.getTabContentComponent (mappingPage));
}

MIDIConsole& MidiChanterPanel::getConsole() const
{
    return *dynamic_cast<MIDIConsole*> (tabs.getTabContentComponent (consolePage));
}
