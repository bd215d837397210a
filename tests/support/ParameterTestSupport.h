#pragma once

// Helpers for the tests of parameters and their text services.

#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvEnumParameter.h"
#include "params/ZelvNumericalParameter.h"
#include "params/ZelvParameter.h"
#include "params/ZelvStringEnumParameter.h"

#include "MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace zelvtest
{
using TextPairs = std::initializer_list<std::pair<const char*, const char*>>;

// Writes a dictionary file into the library's dictionary folder: the language, the entries
// (label, translation) and any further root attributes.
inline juce::File writeDictionary (const juce::File& libraryFolder, const juce::String& fileName,  // texts are UTF-8
                                   const char* language, TextPairs entries, TextPairs rootAttributes = {})
{
    juce::XmlElement root ("DICTIONNAIRE");
    root.setAttribute ("language", juce::CharPointer_UTF8 (language));

    for (const auto& [name, value] : rootAttributes)
        root.setAttribute (name, juce::CharPointer_UTF8 (value));

    for (const auto& [label, text] : entries)
    {
        auto* entry = root.createNewChildElement ("MOT");
        entry->setAttribute ("label", juce::CharPointer_UTF8 (label));
        entry->setAttribute ("translation", juce::CharPointer_UTF8 (text));
    }

    auto file = libraryFolder.getChildFile ("Dictionnaries").getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    root.writeTo (file);
    return file;
}

// Moves the parameter to another value, as the engine, MIDI or a host would (its owner told): a
// number to a quarter of its range from the end it is nearer, a switch over, a choice to its
// first item or, from the first, to its second.
inline void changeParameter (ZelvParameter& p)
{
    if (auto* numerical = dynamic_cast<ZelvNumericalParameter*> (&p))
    {
        const double low = numerical->getDisplayMinimum(), span = numerical->getDisplayMaximum() - low;
        const bool inLowerHalf = numerical->getDisplayValue() < low + span / 2;
        numerical->setDisplayValue (low + (inLowerHalf ? 0.75 : 0.25) * span, false);
    }
    else if (auto* toggle = dynamic_cast<ZelvBoolParameter*> (&p))
    {
        toggle->setBoolValue (! toggle->getBoolValue(), false, false);
    }
    else if (auto* choice = dynamic_cast<ZelvEnumParameter*> (&p))
    {
        const int first = choice->getItemValue (0), second = choice->getItemValue (1);
        choice->setSelectedValue (choice->getSelectedValue() == first ? second : first, false);
    }
}

// Holds the shared translation and notation for one test, over the given library folder.
class SharedTextServices
{
public:
    explicit SharedTextServices (const juce::File& libraryFolder)
        : translation (Translation::getInstance (libraryFolder)),
          notation (NotationManager::getInstance())
    {
    }

    ~SharedTextServices() { release(); }

    // Lets the services go before the end of the test (they are deleted when nobody else holds them).
    void release()
    {
        if (translation != nullptr)
            Translation::releaseInstance();
        if (notation != nullptr)
            NotationManager::releaseInstance();
        translation = nullptr;
        notation = nullptr;
    }

    Translation* translation;
    NotationManager* notation;
};

// The shared translation over a library folder with a LANGUAGE choice attached, which selects
// the first language loaded, as the global settings do.
class TranslationWithLanguage
{
public:
    explicit TranslationWithLanguage (const juce::File& libraryFolder)
        : services (libraryFolder),
          language ("LANGUAGE", "_language", "_general", services.translation, true)
    {
        services.translation->attachLanguageParameter (&language);
    }

    Translation& translation() const { return *services.translation; }
    ZelvStringEnumParameter& languageChoice() { return language; }

private:
    SharedTextServices services;
    ZelvStringEnumParameter language;
};

// Holds the shared notation while it lives: declared before the parameters that use it.
struct SharedNotation
{
    SharedNotation() : notation (NotationManager::getInstance()) {}
    ~SharedNotation() { NotationManager::releaseInstance(); }

    NotationManager* const notation;
};

// Records the owner calls of the parameters it owns.
class RecordingOwner final : public ZelvParameterOwner
{
public:
    // An owner that reacts on the message thread only, or one that also reacts on the audio thread.
    explicit RecordingOwner (bool reactsAtOnce = false) : atOnce (reactsAtOnce) {}

    void parameterChanged (ZelvParameter* parameter) override { changed.push_back (parameter); }
    bool reactsOnAudioThread() const override { return atOnce; }

    int count() const { return (int) changed.size(); }

    const bool atOnce;
    std::vector<ZelvParameter*> changed;
};

// Counts the change messages a broadcaster delivers (after the queue is pumped).
class ChangeCounter final : public juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++received; }

    // Delivers what is pending and returns the count since the last call.
    int take()
    {
        pumpMessages (5);
        return std::exchange (received, 0);
    }

private:
    juce::ChangeBroadcaster& broadcaster;
    int received = 0;
};

// A processor that owns host parameters and does nothing else, standing for the plug-in's.
class BareProcessor final : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "p"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// What the host hears of one parameter: values and gesture edges, in order.
class HostRecorder final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override { events.add ("value " + juce::String (newValue, 4)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::StringArray events;

private:
    juce::AudioProcessorParameter& parameter;
};
}
