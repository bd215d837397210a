// The editor's main frame as the user sees it: on each of its pages, and with each of its
// overlays open.
#include "ZelvGallerySheets.h"

#include "engine/ZelvContext.h"
#include "platform/ZelvDeliverable.h"
#include "ui/FileSelectionPanel.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvSavePreset.h"

namespace juce
{
// JUCE's own single step of the Linux event loop (juce_events): the file browser reads its
// folder on a thread and tells its list through the message queue.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// The frame with, over it, what a page would open (a dialog the page owns).
class FrameSheet final : public juce::Component
{
public:
    explicit FrameSheet (ZelvContext& context)
        : frame (context)
    {
        setSize (ZVMainFrame::width, ZVMainFrame::height);
        addAndMakeVisible (frame);

        // The first-run pages are a sheet of their own.
        frame.getInitPanel().setVisible (false);
        // Hidden at the start, so a sheet that wants one of these panels has to switch it on
        // itself, as the first-run and new-version sheets do.
        frame.getQuickStartPanel().setVisible (false);
        frame.getNewVersionDialog().setVisible (false);
    }

    // Puts an overlay above the frame and keeps it alive in extra. The returned reference stays
    // valid until the sheet is destroyed or open is called again, which deletes the earlier
    // overlay.
    template <typename Overlay>
    Overlay& open (std::unique_ptr<Overlay> made)
    {
        auto& overlay = *made;
        // This adds the overlay without making it visible; callers go on to call prepare() or
        // show() on the returned reference.
        addChildComponent (overlay);
        overlay.setTopLeftPosition (0, 0);
        extra = std::move (made);
        return overlay;
    }

    // As the standalone program shows it: with the player's page.
    ZelvDeliverable::ScopedForce standalone { ZelvDeliverable::Kind::standalone };
    // Must stay declared after standalone: members are built in this order, so the forced kind is
    // already in place when the frame is constructed, and it is lifted only after the frame is
    // destroyed.
    ZVMainFrame frame;
    // Declared last and so destroyed first, while the frame beneath it still exists.
    std::unique_ptr<juce::Component> extra;
};

// Returns the concrete type, not a plain component, so that the sheets below can still reach frame
// and open() before handing the result on.
std::unique_ptr<FrameSheet> frameOnTab (ZelvGalleryContext& sheet, int tab)
{
    auto made = std::make_unique<FrameSheet> (sheet.context);
    made->frame.showTab (tab);
    return made;
}

// The tab is a template argument, so it must be a compile-time constant.
template <int tab>
std::unique_ptr<juce::Component> makeTab (ZelvGalleryContext& sheet)
{
    return frameOnTab (sheet, tab);
}

// Runs for the full time given, even if the reading ends sooner, because nothing here tells when
// the list is complete. It must be called on the message thread.
void pumpWhileReading (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // Passing true makes the call return false once the queue is empty, which ends this inner
        // loop; with false it would wait for a message and could overrun the time.
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        // The short sleep leaves the processor to the reading thread instead of spinning on an
        // empty queue.
        juce::Thread::sleep (5);
    }
}
}

// These page sheets build a new frame per call, so a page shown in one does not carry over to
// another; the context is shared between them.
std::unique_ptr<juce::Component> makeFrameHomeSheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::home> (s); }
std::unique_ptr<juce::Component> makeFrameHarmonySheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::harmony> (s); }
std::unique_ptr<juce::Component> makeFrameEffectsSheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::effects> (s); }
std::unique_ptr<juce::Component> makeFramePlayerSheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::player> (s); }
std::unique_ptr<juce::Component> makeFrameHardwareSheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::hardware> (s); }
std::unique_ptr<juce::Component> makeFrameTuningSheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::fineTuning> (s); }
std::unique_ptr<juce::Component> makeFrameMidiSheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::midi> (s); }
std::unique_ptr<juce::Component> makeFrameOptionsSheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::options> (s); }
std::unique_ptr<juce::Component> makeFramePianoSheet (ZelvGalleryContext& s) { return makeTab<ZVMainFrame::piano> (s); }

std::unique_ptr<juce::Component> makeFrameQuestionSheet (ZelvGalleryContext& sheet)
{
    auto made = frameOnTab (sheet, ZVMainFrame::home);
    // The texts are handed over as keys, without the sheet.translate call that the button sheet
    // makes for its captions.
    made->frame.showConfirmation ("_deletation_confirmation", "_do_you_want_to_delete_the_preset", "_delete", "_cancel",
                                  nullptr);
    return made;
}

std::unique_ptr<juce::Component> makeFrameMessageSheet (ZelvGalleryContext& sheet)
{
    auto made = frameOnTab (sheet, ZVMainFrame::effects);
    made->frame.showMessage ("_existing_preset", "_A_preset_with_the_same_name_already_exists_in_other_folder");
    return made;
}

std::unique_ptr<juce::Component> makeFrameRenameSheet (ZelvGalleryContext& sheet)
{
    auto made = frameOnTab (sheet, ZVMainFrame::midi);
    // Unlike the keys passed to the other dialogs, "Chanter 1" is a literal name and stands for
    // what a user might have typed.
    made->frame.showMidiConfRenameDialog (nullptr, "Chanter 1");
    return made;
}

std::unique_ptr<juce::Component> makeFrameChooserSheet (ZelvGalleryContext& sheet)
{
    auto made = frameOnTab (sheet, ZVMainFrame::home);
    made->frame.showPresetChooser (0);
    return made;
}

std::unique_ptr<juce::Component> makeFrameFirstRunSheet (ZelvGalleryContext& sheet)
{
    auto made = frameOnTab (sheet, ZVMainFrame::home);
    // Both panels were hidden by FrameSheet's constructor. Their stacking is left as the frame set
    // it up, since neither is brought to the front here.
    made->frame.getQuickStartPanel().setVisible (true);
    made->frame.getInitPanel().setVisible (true);
    return made;
}

std::unique_ptr<juce::Component> makeFrameNewVersionSheet (ZelvGalleryContext& sheet)
{
    auto made = frameOnTab (sheet, ZVMainFrame::home);
    // Raised above its siblings so that no other part of the frame covers it; false keeps it from
    // taking the keyboard focus.
    made->frame.getNewVersionDialog().toFront (false);
    made->frame.getNewVersionDialog().setVisible (true);
    return made;
}

std::unique_ptr<juce::Component> makeFrameSavePresetSheet (ZelvGalleryContext& sheet)
{
    auto made = frameOnTab (sheet, ZVMainFrame::home);
    // prepare() runs after open(), when the dialog already has its parent and position.
    made->open (std::make_unique<ZelvSavePreset> (juce::String(), sheet.context)).prepare();
    return made;
}

std::unique_ptr<juce::Component> makeFrameFileSheet (ZelvGalleryContext& sheet)
{
    auto made = frameOnTab (sheet, ZVMainFrame::options);
    auto& panel = made->open (std::make_unique<FileSelectionPanel> (sheet.context));
    panel.show (true, ZelvContext::factoryLibraryFolder(), "*.ZVL;*.ZVC", "_import_preset", "_preset_folder", nullptr);
    // Has to follow show(), which names the folder to list. The wait is fixed, so the reading must
    // finish within 300 ms for the list to appear complete in the picture.
    pumpWhileReading (300);
    return made;
}
