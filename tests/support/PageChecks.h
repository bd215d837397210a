#pragma once

// What the tests of the editor's pages check on every page: a page's widgets follow the
// parameters the page's table binds them to, and the pages' requests to the UI hub.

#include "ui/ZelvUiHub.h"
#include "ui/ZelvWidgetTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvContext;
class ZelvParameter;

namespace zelvtest
{
// How a widget shows its parameter: its value both ways (knobs, switches, lists: a change of the
// parameter shows on the widget, and the user's change reaches the parameter), its value text
// (value labels) or its caption, the translated label key (caption labels).
enum class Follows { value, valueText, caption };

// One line of a page's binding table: the widget of a field, the parameter it must follow (in
// the global settings when global is set) and how.
struct Binding
{
    const char* field;
    const char* parameterId;
    Follows follows = Follows::value;
    bool global = false;
};

// What goes wrong with one binding of the page's widgets ("" when nothing does): the widget is
// missing or bound elsewhere, or does not follow its parameter as the binding says. The message
// loop is pumped for the change messages.
juce::String bindingProblem (const ZelvWidgetTable& widgets, ZelvContext& context, const Binding& binding);

// A UI hub that only records what it is asked for: every request in order, and the last rename
// request's handler and name.
class RecordingUiHub : public ZelvUiHub
{
public:
    struct Request
    {
        juce::String kind, titleKey, textKey;
        ConfirmationDialogCallbackHandler* handler = nullptr;
        int mode = -1;
    };

    void showConfirmation (const juce::String& titleKey, const juce::String& textKey, const juce::String&,
                           const juce::String&, ConfirmationDialogCallbackHandler* handler) override
    {
        requests.push_back ({ "confirmation", titleKey, textKey, handler });
    }

    void showMessage (const juce::String& titleKey, const juce::String& textKey) override
    {
        requests.push_back ({ "message", titleKey, textKey });
    }

    void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler* handler, const juce::String& name) override
    {
        requests.push_back ({ "rename", name });
        renameHandler = handler;
        renameName = name;
        ++renameRequests;
    }

    void showPresetChooser (int mode) override { requests.push_back ({ "chooser", {}, {}, nullptr, mode }); }

    std::vector<Request> requests;
    MidiConfRenameDialogCallbackHandler* renameHandler = nullptr;
    juce::String renameName;
    int renameRequests = 0;
};
}
