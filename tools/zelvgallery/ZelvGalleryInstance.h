#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelvContext;
class ZelvaneAudioProcessor;

// A sheet's own instance of the VST3 plug-in, for pages that need what only a processor has (the
// host parameters that MIDI controllers can move). It shares the gallery's folders, language and
// global settings. The sheet's component holds it: the pages built on it go first, then it.
class ZelvGalleryInstance : public juce::Component
{
public:
    ZelvGalleryInstance();
    ~ZelvGalleryInstance() override;

    ZelvContext& context() const;

    // Delivers the change messages of every parameter (global and the instance's) now: what
    // follows a parameter hears of a change made after it was built (the gallery runs no
    // message loop).
    void deliverChangeMessages();

    // Shows the component (the page) over the whole of this one, which takes its size.
    void show (std::unique_ptr<juce::Component> content);

    void resized() override;

private:
    std::unique_ptr<ZelvaneAudioProcessor> processor;
    std::unique_ptr<juce::Component> shown;
};
