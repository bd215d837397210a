#pragma once

#include "ui/ZelvUiHub.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class ZelvAbstractParameterManager;

// The editor's pages as the main frame shows them, for the gallery's page sheets.
namespace ZelvGalleryPages
{
// The page on the part of the frame's page background it covers in the frame (its top at
// topInFrame), at the page's own size.
std::unique_ptr<juce::Component> inFrame (std::unique_ptr<juce::Component> page, int topInFrame = 114);

// A part of a component (in its own coordinates) painted at a larger scale, as a still picture.
std::unique_ptr<juce::Component> enlarged (juce::Component& component, juce::Rectangle<int> area, float scale);

// Settings changed for one picture of a page, their owners told (so that what they show, hide
// and fill follows), and put back when it goes.
class Changes
{
public:
    explicit Changes (ZelvAbstractParameterManager& registry) : registry (registry) {}
    ~Changes();

    void flag (const juce::String& id, bool on);
    void choose (const juce::String& id, int value);

private:
    ZelvAbstractParameterManager& registry;
    std::vector<std::function<void()>> undos;
};

// A UI hub that shows nothing: the pages on a sheet stand in no frame.
class SilentHub : public ZelvUiHub
{
public:
    void showConfirmation (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                           ConfirmationDialogCallbackHandler*) override {}
    void showMessage (const juce::String&, const juce::String&) override {}
    void showMidiConfRenameDialog (MidiConfRenameDialogCallbackHandler*, const juce::String&) override {}
    void showPresetChooser (int) override {}
};
}
