#pragma once

// One instance of the instrument with its editor, as a host or the standalone program builds
// them, over fresh folders with the factory library the build makes: components on no screen,
// clicked with synthetic mouse events, the message loop pumped.
#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvFolders.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZelvaneAudioProcessorEditor.h"

#include <memory>

namespace zelvtest
{
class EditorWorld
{
public:
    struct Setup
    {
        ZelvDeliverable::Kind deliverable = ZelvDeliverable::Kind::plugin;
        bool firstRun = false;            // no preferences file yet
        juce::String latestVersion;       // the newest version the preferences know of ("" none)
        bool factoryLibrary = true;       // the built library, or an empty one (no presets, no notes)
    };

    EditorWorld();
    explicit EditorWorld (const Setup& setup);
    ~EditorWorld();

    ZelvaneAudioProcessor& processor() const { return *instance; }
    ZelvContext& context() const { return instance->getContext(); }
    ZelvSource& source() const { return *context().getSource(); }
    ZelvInstanceParameterManager& presets() const { return *context().parameterRegistry; }
    ZelvCommonParameterManager& global() const { return *context().globalSettings; }

    // The editor, made by the processor as a host asks for it.
    ZelvaneAudioProcessorEditor& openEditor();
    void closeEditor();
    ZelvaneAudioProcessorEditor* getEditor() const { return editor.get(); }
    ZVMainFrame& frame() const { return editor->getMainFrame(); }

    // Renders blocks of 512 samples at 48 kHz (prepared at construction); MIDI in the first one.
    juce::AudioBuffer<float> render (int blocks, const juce::MidiBuffer& firstBlockMidi = {});

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

private:
    ZelvDeliverable::ScopedForce deliverable;
    juce::File root;
    std::unique_ptr<ZelvFolders::ScopedOverride> folders;
    std::unique_ptr<ZelvaneAudioProcessor> instance;
    std::unique_ptr<ZelvaneAudioProcessorEditor> editor;
};

// The first child of `parent` (at any depth) with that component name, or null.
juce::Component* findNamed (juce::Component& parent, const juce::String& name);

template <typename ComponentType>
ComponentType* findNamedAs (juce::Component& parent, const juce::String& name)
{
    return dynamic_cast<ComponentType*> (findNamed (parent, name));
}

// Where a component lies in an ancestor's coordinates (transforms included).
juce::Rectangle<int> boundsIn (const juce::Component& ancestor, const juce::Component& component);

// True when the component and all its parents up to `top` are visible.
bool isShowing (const juce::Component& component, const juce::Component& top);
}
