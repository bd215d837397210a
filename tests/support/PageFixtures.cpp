/*
 * Runs one plug-in instance for page tests and counts file writes in a folder. The world starts
 * the processor, pumps messages after each step that may post them, and can close and reopen the
 * instance on the same folders. Loading a preset needs a rendered block, then a clock advance,
 * then message delivery, in that order. The write counter collects inotify events and tallies them
 * by file name when asked.
 */
#include "PageFixtures.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvSource.h"
#include "params/Translation.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "MessagePump.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace zelvtest
{
FactoryWorld::FactoryWorld (const juce::String& name)
    : folders (name)
{
    start();
}

FactoryWorld::~FactoryWorld()
{
    // Closing here, not in member destruction, lets the messages left by the instance be delivered
    // while the folders, clock and recorders still exist.
    closeInstance();
}

void FactoryWorld::start()
{
    processor = std::make_unique<ZelvaneAudioProcessor>();
    processor->prepareToPlay (48000.0, 512);
    pumpMessages (5);
}

void FactoryWorld::closeInstance()
{
    processor.reset();
    pumpMessages (5);
}

void FactoryWorld::startAgain()
{
    // The old instance goes first, so the two do not overlap and the new one finds the folders as
    // the old one left them.
    closeInstance();
    start();
}

ZelvInstanceParameterManager& FactoryWorld::presets() const { return *context().parameterRegistry; }
ZelvCommonParameterManager& FactoryWorld::global() const { return *context().globalSettings; }
ZelvSource& FactoryWorld::engine() const { return *context().getSource(); }
ZelvPresetSelection& FactoryWorld::selection() const { return engine().getPresetSelection(); }

int FactoryWorld::presetId (const juce::String& name) const { return selection().getList().findPresetIdByName (name); }
int FactoryWorld::currentPresetId() const { return selection().getCurrentPresetId(); }

juce::String FactoryWorld::currentPresetName() const
{
    return presets().getStringParameter (ZelvIds::PRESET_NAME)->getText();
}

bool FactoryWorld::loadPending()
{
    if (selection().getPendingPresetId() == -1)
        return false;

    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer midi;
    engine().processBlock (out, midi);
    // The clock stands still by itself, so it is pushed 10 ms past the armed delay. The result is
    // also false if the preset is still pending when pumpUntil times out.
    clock.advance (juce::RelativeTime::milliseconds (ZelvPresetSelection::armedDelayMilliseconds + 10));
    return pumpUntil ([this] { return selection().getPendingPresetId() == -1; });
}

void FactoryWorld::setLanguage (int language)
{
    global().getStringEnumParameter (ZelvIds::LANGUAGE)->setSelectedValue (language, false);
    pumpMessages (5);
}

juce::String FactoryWorld::translate (const juce::String& key) const
{
    return context().getTranslation()->translate (key);
}


// Non-blocking mode lets drain stop at an empty queue instead of hanging.
FolderWrites::FolderWrites (const juce::File& folder)
    : descriptor (inotify_init1 (IN_NONBLOCK))
{
    // An atomic replacement counts under its final name through the move; the temporary file's
    // closing counts under its own name.
    if (descriptor >= 0)
        inotify_add_watch (descriptor, folder.getFullPathName().toRawUTF8(), IN_CLOSE_WRITE | IN_MOVED_TO);
}

FolderWrites::~FolderWrites()
{
    if (descriptor >= 0)
        close (descriptor);
}

void FolderWrites::drain()
{
    alignas (inotify_event) char buffer[8192];

    for (;;)
    {
        const auto length = read (descriptor, buffer, sizeof (buffer));

        if (length <= 0)
            return;

        for (ssize_t at = 0; at < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);

            if (event->len > 0)
                ++counts[juce::String::fromUTF8 (event->name)];

            // Records vary in length: a 16-byte header with a name field of 16 bytes moves the
            // position by 32.
            at += (ssize_t) sizeof (inotify_event) + event->len;
        }
    }
}

int FolderWrites::count (const juce::String& fileName)
{
    // Counts add up from construction and are not reset by reading them; a name not seen gives 0.
    drain();
    const auto found = counts.find (fileName);
    return found != counts.end() ? found->second : 0;
}
}
