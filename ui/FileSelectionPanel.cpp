/*
 * Lays out fixed widgets once, then builds a fresh browser for each request and hands back the
 * path chosen in it. show() stores the handler, swaps the filter and the browser, sets the two
 * texts and reveals the panel; buttonClicked() reads the selection, hides the panel and, for OK,
 * calls the handler. The browser holds only a plain pointer to the filter, so the filter must
 * outlive it. The handler is not owned either and must stay valid until the panel is answered.
 */
#include "ui/FileSelectionPanel.h"

#include "engine/ZelvContext.h"
#include "params/Translation.h"
#include "ui/ZelvColours.h"
#include "ui/ZelvOverlayVeil.h"

namespace
{
// Files whose names match one of the patterns (";" or "," between them) in any letter case, and
// every folder.
class CaselessWildcardFilter final : public juce::FileFilter
{
public:
    explicit CaselessWildcardFilter (const juce::String& patterns)
        : juce::FileFilter (patterns)
    {
        // Patterns are lowered here and file names in isFileSuitable(), so both sides compare in
        // one case. "*.ZVL; *.PST" is split into "*.zvl" and " *.pst", and the trim below takes
        // off the blank, which would otherwise have to match a character of the name. A separator
        // inside quotes does not split.
        wildcards.addTokens (patterns.toLowerCase(), ";,", "\"'");
        wildcards.trim();
        // A trailing separator, as in "*.pst;", leaves an empty entry that is dropped here. An
        // empty pattern leaves no entries at all, so the browser then lists folders but no files.
        wildcards.removeEmptyStrings();
    }

    bool isFileSuitable (const juce::File& file) const override
    {
        const auto name = file.getFileName().toLowerCase();

        for (const auto& wildcard : wildcards)
            if (name.matchesWildcard (wildcard, true))
                return true;

        return false;
    }

    bool isDirectorySuitable (const juce::File&) const override { return true; }

private:
    juce::StringArray wildcards;
};

// The browser's list and name field in the colours of the editor's dialogs, its caption in the
// user's language.
void styleBrowser (juce::Component& component, const Translation* translation)
{
    // Walks the whole component tree, as the browser's parts have children of their own, such as
    // the label inside its path box. The parts are told apart by type because the browser does not
    // hand them out.
    for (auto* child : component.getChildren())
    {
        if (auto* list = dynamic_cast<juce::ListBox*> (child))
        {
            list->setColour (juce::ListBox::backgroundColourId, ZelvColours::woodDark);
            list->setColour (juce::ListBox::outlineColourId, ZelvColours::frameOutline);
            list->setColour (juce::DirectoryContentsDisplayComponent::textColourId, ZelvColours::text);
            list->setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, ZelvColours::teal);
            list->setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, juce::Colours::white);
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
        {
            editor->setColour (juce::TextEditor::backgroundColourId, ZelvColours::woodDark);
            editor->setColour (juce::TextEditor::textColourId, ZelvColours::text);
            editor->setColour (juce::TextEditor::outlineColourId, ZelvColours::frameOutline);
            editor->setColour (juce::TextEditor::focusedOutlineColourId, ZelvColours::lightTeal);
            editor->setColour (juce::CaretComponent::caretColourId, ZelvColours::lightTeal);
        }
        else if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setColour (juce::Label::textColourId, ZelvColours::text);

            // The caption is recognised by JUCE's own English text, so other labels keep theirs.
            // The change is sent to no listener, as it is not an edit by the user.
            if (translation != nullptr && label->getText() == "file:")
                label->setText (translation->translate ("_file_name"), juce::dontSendNotification);
        }

        styleBrowser (*child, translation);
    }
}

juce::File startingPoint (const juce::String& path)
{
    // juce::File expects an absolute path, so an empty or relative one falls back to the user's
    // home folder.
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
}

FileSelectionPanel::FileSelectionPanel (ZelvContext& context)
    : translation (context.getTranslation())
{
    group = std::make_unique<juce::GroupComponent> ("new group", juce::String());
    okButton = std::make_unique<ZelvTextButton> ("okButton", "_ok");
    cancelButton = std::make_unique<ZelvTextButton> ("cancelButton", "_cancel");
    selectionText = std::make_unique<ZelvLabel> ("selectionText", "_preset_folder");
    titleLabel = std::make_unique<ZelvLabel> ("titleLabel", "title");

    group->setBounds (192, 16, 624, 446);
    okButton->setBounds (256, 399, 150, 46);
    cancelButton->setBounds (608, 400, 150, 46);
    selectionText->setBounds (264, 83, 496, 32);
    titleLabel->setBounds (256, 32, 496, 48);

    for (auto* label : { selectionText.get(), titleLabel.get() })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
    }

    selectionText->setFont (juce::Font (22.0f));
    titleLabel->setFont (juce::Font (30.0f));

    // The casts give the list a single element type. The group is added first and so lies behind
    // the buttons and labels that it frames.
    for (juce::Component* child : { (juce::Component*) group.get(), (juce::Component*) okButton.get(),
                                    (juce::Component*) cancelButton.get(), (juce::Component*) selectionText.get(),
                                    (juce::Component*) titleLabel.get() })
        addAndMakeVisible (child);

    for (auto* button : { okButton.get(), cancelButton.get() })
    {
        button->bindToParameter (context, {}, false);
        button->addListener (this);
    }

    for (auto* label : { selectionText.get(), titleLabel.get() })
        label->bindToParameter (context, {}, false, false, 0);

    // Since resized() is empty, the bounds given above are final: a change of the panel's size
    // moves none of the children.
    setSize (width, height);
}

FileSelectionPanel::~FileSelectionPanel()
{
    okButton->removeListener (this);
    cancelButton->removeListener (this);
    browser.reset();  // its scanning thread stops before the filter goes
    filter.reset();
}

void FileSelectionPanel::show (bool openMode, const juce::String& initialPath, const juce::String& fileWildcard,
                               const juce::String& titleKey, const juce::String& textKey,
                               FileSelectionCallbackHandler* asker)
{
    // Each call replaces the handler of the one before. Null is accepted: OK then only closes the
    // panel.
    handler = asker;

    auto newFilter = std::make_unique<CaselessWildcardFilter> (fileWildcard);

    // Null on the first call. Later the old browser leaves the child list and is destroyed while
    // its filter still exists.
    if (browser != nullptr)
    {
        removeChildComponent (browser.get());
        browser.reset();
    }

    filter = std::move (newFilter);

    // Just one of the two modes is set, and selecting several items is not enabled, so a single
    // path is the complete answer that buttonClicked() has to read.
    const auto browserFlags = juce::FileBrowserComponent::canSelectFiles
                       | (openMode ? juce::FileBrowserComponent::openMode : juce::FileBrowserComponent::saveMode);
    browser = std::make_unique<juce::FileBrowserComponent> (browserFlags, startingPoint (initialPath), filter.get(), nullptr);

    titleLabel->setTextKey (titleKey);
    selectionText->setTextKey (textKey);

    // The colours and the caption belong to the browser's own children, so they must be set again
    // for each new browser.
    styleBrowser (*browser, translation);
    addAndMakeVisible (*browser);
    // Fits between the line of text, which ends at 115, and the buttons, which start at 399: the
    // browser covers 128 to 370.
    browser->setBounds (224, 128, 559, 242);
    toFront (true);
    setVisible (true);
}

void FileSelectionPanel::buttonClicked (juce::Button* button)
{
    if (button == okButton.get())
    {
        // Path and handler are both taken before anything else runs, because a handler may call
        // show() again, which replaces the browser and the stored handler. If show() was never
        // called there is no browser, the path is empty and nobody is told.
        const auto path = browser != nullptr ? browser->getSelectedFile (0).getFullPathName() : juce::String();
        auto* asker = handler;

        // Closed first: a handler that opens the panel again keeps it open.
        setVisible (false);

        if (asker != nullptr && path.isNotEmpty())
            asker->fileSelected (path);
    }
    else if (button == cancelButton.get())
    {
        setVisible (false);
    }
}

void FileSelectionPanel::paint (juce::Graphics& g)
{
    // This rectangle is the group's bounds with two more pixels at the left, the right and the
    // bottom, so the two must be changed together.
    ZelvOverlayVeil::paint (g, *this, { 190, 16, 628, 448 });
}
