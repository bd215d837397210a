#pragma once

#include "ZelvGallerySheet.h"

#include "platform/ZelvFolders.h"

// Paints the gallery's sheets headless (components painted into images need no display): a
// context over the factory library with a user folder of its own, the sheets built in each
// language in turn and written as PNG files. Message thread only.
class ZelvGallery
{
public:
    explicit ZelvGallery (const juce::File& factoryLibrary);
    ~ZelvGallery();

    const juce::StringArray& getLanguages() const;
    void setLanguage (const juce::String& language);
    ZelvGalleryContext getSheetContext() const;

    // The sheet built now and painted at that scale.
    juce::Image paint (const ZelvGallerySheet& sheet, float scale = 1.0f);

    // Every sheet in every language it needs, as PNG files in the folder; returns the files.
    juce::Array<juce::File> writeAll (const juce::File& folder);

    // The file name stem of a language ("english" -> "en").
    static juce::String languageCode (const juce::String& language);

private:
    // What the message loop, which the gallery does not run, would have delivered by now: the
    // parameters' change messages, which the engine, the MIDI mapper and the widgets follow.
    void deliverParameterChanges();

    juce::TemporaryFile userFolder;
    ZelvFolders::ScopedOverride folders;
    std::unique_ptr<ZelvContext> context;

    JUCE_DECLARE_NON_COPYABLE (ZelvGallery)
};
