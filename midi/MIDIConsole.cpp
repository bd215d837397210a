/*
 * Shows the text of received MIDI messages in a read-only editor, with buttons to switch the
 * console on, empty it and copy it. The page holds no text of its own: consoleText finds the
 * string parameter behind the editor whenever it is needed, and both getText and the clear button
 * go through it.
 */
#include "midi/MIDIConsole.h"

#include "params/ZelvParameterIds.h"
#include "params/ZelvStringParameter.h"
#include "platform/ZelvClipboard.h"
#include "ui/ZelvTextEditor.h"

namespace
{
using Row = ZelvWidgetRow;

constexpr juce::uint32 onColour = 0xff008000;

const ZelvWidgetRow consoleRows[] {
    { "clear", "clearConsoleButton", Row::textButton, "_clear_console", "", { 888, 45, 120, 38 },
      { .listened = true } },
    { "copy", "copyConsoleButton", Row::textButton, "_copy_console", "", { 888, 85, 120, 38 }, { .listened = true } },
    { "console", "consoleTextEditor", Row::textEditor, "", ZelvIds::MIDI_LAST_INPUT, { 8, 8, 872, 384 },
      { .fontHeight = 17.0f, .justification = juce::Justification::topLeft } },
    { "activate", "activateConsoleButton", Row::textButton, "", ZelvIds::MIDI_CONSOLE_ACTIVE, { 888, 5, 120, 38 },
      { .colour = onColour, .listened = true } },
};
}

std::span<const ZelvWidgetRow> MIDIConsole::widgetRows()
{
    return consoleRows;
}

MIDIConsole::MIDIConsole (ZelvContext& context)
    : widgets (context)
{
    widgets.build (consoleRows, *this, this);

    // A read-only view of the text, which columns of figures read best in a fixed-width face.
    auto& view = widgets.get<ZelvTextEditor> ("console");
    view.setMultiLine (true, true);
    view.setReturnKeyStartsNewLine (true);
    view.setReadOnly (true);
    view.setScrollbarsShown (true);
    view.setCaretVisible (false);
    view.setPopupMenuEnabled (false);
    // In JUCE setFont applies to text inserted afterwards, so refreshText must follow it for the
    // text already there to take the fixed-width face.
    view.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 17.0f, juce::Font::plain));
    view.refreshText();

    setSize (width, height);
}

MIDIConsole::~MIDIConsole() = default;

// The cast gives null when the editor has no parameter or one of another type, so callers must
// test the result.
ZelvStringParameter* MIDIConsole::consoleText() const
{
    return dynamic_cast<ZelvStringParameter*> (widgets.get<ZelvTextEditor> ("console").getParameter());
}

juce::String MIDIConsole::getText() const
{
    auto* text = consoleText();
    return text != nullptr ? text->getText() : juce::String();
}

// A click on activate matches neither branch, as that switch works through its own parameter.
void MIDIConsole::buttonClicked (juce::Button* button)
{
    const auto field = widgets.fieldOf (button);

    if (field == "clear")
    {
        // Silently: the mapper is not told, the view still hears of it.
        if (auto* text = consoleText())
            text->setValue (juce::String(), true);
    }
    else if (field == "copy")
    {
        ZelvClipboard::get().copyText (getText());
    }
}
