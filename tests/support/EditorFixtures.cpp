/*
 * Builds a processor over a throwaway folder tree, opens and closes its editor, renders audio from
 * it and searches component trees. The constructor prepares the folders and preferences, overrides
 * the folder set, and only then makes the processor; the destructor undoes this in reverse, so the
 * processor lives wholly within the override. The free functions work on any component tree.
 */
#include "EditorFixtures.h"

#include "LibraryFixtures.h"
#include "MessagePump.h"

namespace zelvtest
{
EditorWorld::EditorWorld() : EditorWorld (Setup {}) {}

EditorWorld::EditorWorld (const Setup& setup)
    : deliverable (setup.deliverable), root (juce::File::createTempFile ("zelveditor"))
{
    const auto library = setup.factoryLibrary ? builtFactoryLibrary() : root.getChildFile ("library");
    const auto user = root.getChildFile ("user");
    const auto temp = root.getChildFile ("temp");

    // createTempFile only picks an unused name; createDirectory makes missing parents too, so root
    // comes into being here.
    for (const auto& folder : { library, user, temp })
        if (! folder.isDirectory())
            folder.createDirectory();

    if (! setup.firstRun)
    {
        juce::XmlElement prefs ("ZELV_CONFIG");  // the preferences file's root

        if (setup.latestVersion.isNotEmpty())
            prefs.setAttribute ("latestVersion", setup.latestVersion);

        prefs.writeTo (user.getChildFile (ZelvCommonParameterManager::preferencesFileName));
    }

    folders = std::make_unique<ZelvFolders::ScopedOverride> (ZelvFolders::Set { library, user, temp });
    instance = std::make_unique<ZelvaneAudioProcessor>();
    instance->prepareToPlay (sampleRate, blockSize);
    pumpMessages (5);
}

EditorWorld::~EditorWorld()
{
    // The editor has to go before the processor it refers to.
    closeEditor();
    instance->releaseResources();
    instance.reset();
    pumpMessages (5);
    folders.reset();
    root.deleteRecursively();
}

ZelvaneAudioProcessorEditor& EditorWorld::openEditor()
{
    if (editor == nullptr)
        editor.reset (dynamic_cast<ZelvaneAudioProcessorEditor*> (instance->createEditorIfNeeded()));

    return *editor;
}

void EditorWorld::closeEditor()
{
    editor.reset();
}

juce::AudioBuffer<float> EditorWorld::render (int blocks, const juce::MidiBuffer& firstBlockMidi)
{
    juce::AudioBuffer<float> all (2, blocks * blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        // The buffer is reused, so without this the processor would be handed the previous block's
        // output as input.
        buffer.clear();
        auto midi = b == 0 ? firstBlockMidi : juce::MidiBuffer();
        instance->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            all.copyFrom (ch, b * blockSize, buffer, ch, 0, blockSize);
    }

    return all;
}

juce::Component* findNamed (juce::Component& parent, const juce::String& name)
{
    // Depth first: a match deep inside the first child wins over a direct second child. The
    // parent's own name is not tested.
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;

        if (auto* found = findNamed (*child, name))
            return found;
    }

    return nullptr;
}

juce::Rectangle<int> boundsIn (const juce::Component& ancestor, const juce::Component& component)
{
    return ancestor.getLocalArea (&component, component.getLocalBounds());
}

bool isShowing (const juce::Component& component, const juce::Component& top)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;

        if (c == &top)
            return true;
    }

    // Reached when top is neither the component nor one of its ancestors.
    return false;
}
}
