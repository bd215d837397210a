/*
 * Routes each incoming MIDI message to the drones, the assigned parameters, the chanter or the
 * keyboard, and keeps the preset's MIDI settings in step with the shared configurations. On the
 * audio thread processMidiMessage rewrites notes in place and sets parameter values; work on
 * lists, text or the configuration file is queued as a Job, which handleDeferredWork carries out
 * on the message thread. Changes of owned parameters arrive in parameterChanged, which adapts
 * dependent parameters, rebuilds the mapping and saves. The engine, the current controller, the
 * binding count and the pending flags cross threads as atomics. Until setSource supplies an
 * engine, the code runs without one.
 */
#include "midi/MidiMapper.h"

#include "platform/ZelvAudioThread.h"
#include "engine/ZelvContext.h"
#include "midi/MidiAssignment.h"
#include "midi/MidiChanterConfiguration.h"
#include "midi/MidiChanterMapping.h"
#include "midi/MidiControllerDefinition.h"
#include "midi/MidiEventText.h"
#include "midi/MidiHostParameterTable.h"
#include "midi/MidiMapperCore.h"
#include "midi/MidiMapperEngine.h"
#include "params/Translation.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteEnumParameter.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include <cmath>

namespace
{
constexpr int deferredWorkMilliseconds = 10;
// Must match the 0.1 s that timerCallback takes off the countdown at each call, or the seconds
// shown drift away from real time.
constexpr int learnTimerMilliseconds = 100;
constexpr double learnSeconds = 5.0;

// Engines registered in this process: the configuration file is read by mappers made before the first.
std::atomic<int> registeredEngines { 0 };

// These are the item values of the droneStartMode parameter. Their order matters: code tests
// ranges, and modes from droneBassDrone upwards are the ones in which a received note starts the
// drones.
enum DroneStartMode { droneManual = 1, droneAutomatic = 2, droneBassDrone = 3, droneSpecific = 4 };

// Makes the mapper the owner of a parameter, so that its changes are reported to parameterChanged
// and releaseParameters can find it again. A null parameter stops a debug build at the assertion;
// a release build hands the null on to the member.
template <typename ParameterType>
ParameterType* own (ParameterType* parameter, ZelvParameterOwner* owner)
{
    jassert (parameter != nullptr);  // the preset registry lacks a parameter of the mapper

    if (parameter != nullptr)
        parameter->setOwner (owner);

    return parameter;
}

// Null counts as off, so callers need no test of their own for switches that exist only with
// global settings.
bool isOn (const ZelvBoolParameter* parameter) { return parameter != nullptr && parameter->getBoolValue(); }

// A note-on with velocity 0 is a release in MIDI; passing false makes JUCE report it as no
// note-on. Since isNoteOnOrOff accepts both forms, a message that passes that test but fails this
// one is a release.
bool isNoteOn (const juce::MidiMessage& m) { return m.isNoteOn (false); }

bool onMessageThread()
{
    return ZelvAudioThread::isMessageThread();
}
}

// ---- construction and destruction

MidiMapper::MidiMapper (ZelvContext& owningContext, juce::AudioProcessor* owningProcessor)
    : context (owningContext), processor (owningProcessor)
{
    JUCE_ASSERT_MESSAGE_THREAD

    core = MidiMapperCore::getInstance (*this, context);
    // The core and the registry must both be set before bindParameters, which looks up its
    // parameters in the registry and takes controllers and configurations from the core.
    registry = context.getParameterRegistry();
    bindParameters();
    registerMidiParameters();

    if (registeredEngines.load() == 0)
        core->readConfig();

    // With -1 no controller is chosen yet, so the first lookup that finds one sees a different
    // index and hands that controller to the mapping.
    controllerIndex = -1;
    lastChanterBend = 0;
    lastNote = -1;

    // Started last, so that the first job handled finds parameters, mapping and assignments in
    // place.
    deferredWork.startTimer (deferredWorkMilliseconds);
}

MidiMapper::~MidiMapper()
{
    JUCE_ASSERT_MESSAGE_THREAD

    deferredWork.stopTimer();
    // Both timers stop before anything is taken apart, since their callbacks use the mapping and
    // the current configuration.
    stopTimer();

    // Must run while currentConfiguration still exists, because confName is reached through it.
    // These three are the parameters bindParameters listens to.
    for (auto* parameter : std::initializer_list<ZelvParameter*> { presetName, currentConfiguration->confName,
                                                                   chanterReference })
        if (parameter != nullptr)
            parameter->removeChangeListener (this);

    // The exchange leaves null behind before the engine is taken out of the shared state, so code
    // that loads the pointer from now on finds no engine.
    auto* lastEngine = engine.exchange (nullptr);
    MidiMapperCore::removeMapper (this, lastEngine);

    if (lastEngine != nullptr)
        --registeredEngines;

    mapping.reset();
    // Ownership is given back only after the mapping is gone and before the mapper itself ends; a
    // parameter that kept this owner would report its next change to a destroyed object.
    releaseParameters();
    currentConfiguration.reset();
}

// Parameters wrapped in own() report to parameterChanged. The others are only read or written
// here, or are watched through the change listener further down, and keep whatever owner they
// have.
void MidiMapper::bindParameters()
{
    using namespace ZelvIds;
    auto& r = *registry;

    // This is the mapper's own working copy. The event path reads it, and stored configurations
    // are copied into it, so choosing another one never replaces this object or the parameter
    // pointers held from it.
    currentConfiguration = std::make_unique<MidiChanterConfiguration> ("edited", juce::String(), this, registry);

    currentBb3 = own (r.getNoteParameter (MIDI_CURRENT_BB3_EQUIV), this);
    chanterDetune = own (r.getDoubleParameter (MIDI_CHANTER_DETUNE), this);
    controlActivity = own (r.getDoubleParameter (MIDI_CONTROL_ACTIVITY), this);
    keyboardActivity = own (r.getDoubleParameter (MIDI_KEYBOARD_ACTIVITY), this);
    chanterActivity = own (r.getDoubleParameter (MIDI_CHANTER_ACTIVITY), this);
    chanterPitchBend = own (r.getBoolParameter (MIDI_CHANTER_PITCHBEND), this);
    pitchBendEmphasizer = own (r.getDoubleParameter (PITCHBEND_EMPHASIZER), this);
    chanterInNote = own (r.getNoteEnumParameter (MIDI_CHANTER_IN_NOTE), this);
    chanterOutNote = own (r.getNoteEnumParameter (MIDI_CHANTER_OUT_NOTE), this);
    chanterMode = own (r.getStringEnumParameter (MIDI_CHANTER_MODE), this);
    chanterAlteration = own (r.getBoolParameter (MIDI_CHANTER_ALTERATION), this);
    presetPcLearn = own (r.getBoolParameter (PRESET_PC_LEARN), this);
    presetPcToggle = own (r.getBoolParameter (PRESET_PC_TOGGLE), this);
    presetPcValue = own (r.getDoubleParameter (PRESET_PC_VALUE), this);
    presetName = r.getStringParameter (PRESET_NAME);
    lastInput = own (r.getStringParameter (MIDI_LAST_INPUT), this);
    consoleActive = own (r.getBoolParameter (MIDI_CONSOLE_ACTIVE), this);
    lastEventText = own (r.getStringParameter (MIDI_LAST_EVENT), this);
    currentMidiConfiguration = own (r.getStringEnumParameter (MIDI_CURRENT_MIDI_CONFIGURATION), this);
    nextNote = r.getNoteParameter (NEXT_NOTE);
    currentNote = r.getNoteParameter (CURRENT_NOTE);
    droneOnGen = r.getBoolParameter (DRONE_ON_GEN);
    bassDroneNote = r.getNoteParameter (juce::String (DRONE_NOTE_) + "1");
    chanterReference = r.getNoteParameter (INSTBB3CORRESPONDANCE);
    droneAutoOnOff = own (r.getBoolParameter (DRONE_AUTO_ON_OFF), this);
    chanterLearn = own (r.getBoolParameter (MIDI_CHANTER_LEARN), this);
    chanterLearnTimer = own (r.getStringParameter (MIDI_CHANTER_LEARN_TIMER), this);
    controllerDefaultType = own (r.getStringEnumParameter (MIDI_CONTROLER_DEFAULT_TYPE), this);
    pitchBend = r.getDoubleParameter (PITCHBEND);
    pitchBendUp = r.getDoubleParameter (PITCHBENDUP);
    presetModified = r.getBoolParameter (PRESET_MODIFIED);

    jassert (presetName != nullptr && nextNote != nullptr && currentNote != nullptr && droneOnGen != nullptr
             && bassDroneNote != nullptr && chanterReference != nullptr && pitchBend != nullptr
             && pitchBendUp != nullptr && presetModified != nullptr);

    for (auto* parameter : std::initializer_list<ZelvParameter*> { presetName, currentConfiguration->confName,
                                                                   chanterReference })
        parameter->addChangeListener (this);

    // Without global settings these three are not looked up. The event path allows for that:
    // matchesChannel and isOn treat null as no match and off, and handleControlMessage tests
    // controlParameter itself.
    if (auto* global = context.globalSettings)
    {
        controlChannel = global->getStringEnumParameter (MIDI_CONTROL_CHANNEL);
        controlParameter = global->getStringEnumParameter (MIDI_CONTROL_PARAMETER);
        controlLearn = global->getBoolParameter (MIDI_CONTROL_LEARN);
    }

    chanterLearnTimer->setHidden (true);
    fillControllerLists();

    if (auto* global = context.globalSettings)
        if (auto* needInit = global->getBoolParameter (NEED_INIT))
            currentConfiguration->modeManagement->setHidden (needInit->getBoolValue());

    defaultConfigurationIndex = 0;

    if (auto* stored = core->getConfiguration (0))
        currentConfiguration->copyFrom (*stored);

    // The chanter modes from the embedded table, listed in MIDI_CHANTER_MODE.
    mapping = std::make_unique<MidiChanterMapping> (*registry);

    // Comes after the stored configuration has been copied, and before the selection below,
    // because clearing and refilling the items has to be over when item 1000 is chosen.
    rebuildConfigurationList();
    currentMidiConfiguration->setSelectedValue (1000, true);  // the copy just made
    applyDroneStartMode();
}

// Fills two lists from the core's controller definitions. The keyboard entry goes only into the
// default type list: the chanter type must name a real controller, while the default type also
// decides between keyboard and chanter playing.
void MidiMapper::fillControllerLists()
{
    auto* chanterType = currentConfiguration->chanterType;
    chanterType->clearItems();
    controllerDefaultType->clearItems();
    controllerDefaultType->addItem (keyboardControllerType, "_midi_keyboard");

    for (int i = 0; i < core->getNumControllerDefinitions(); ++i)
    {
        const auto* definition = core->getControllerDefinition (i);
        chanterType->addItem (definition->id, definition->name);
        controllerDefaultType->addItem (definition->id, definition->name);
    }

    chanterType->notifyItemsChanged();
    controllerDefaultType->notifyItemsChanged();
    chanterType->setSelectedValue (2, true);  // no item 2 selects nothing
    controllerDefaultType->setSelectedValue (keyboardControllerType, true);
}

void MidiMapper::registerMidiParameters()
{
    if (processor != nullptr)
        MidiHostParameterTable::registerMidiParameters (*core, *registry, *processor);

    refreshMidiAssignments();
}

// Adds one parameter after construction. Without a processor nothing is registered. A row marked
// hiddenList leaves the mapping editor's list as it is, but still gets its binding through
// refreshMidiAssignments.
void MidiMapper::registerMidiParameter (const juce::String& id, const juce::String& hostCode, bool meta, bool hiddenList)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (registry->findParameter (id) != nullptr);

    if (processor == nullptr)
        return;

    // The row only borrows the characters of id and hostCode, so it is valid no longer than these
    // two strings.
    const MidiHostParameterTable::Row row { id.toRawUTF8(), hostCode.toRawUTF8(), meta, hiddenList };
    MidiHostParameterTable::registerMidiParameter (*core, *registry, *processor, row);

    if (! hiddenList)
        core->fillParameterList();

    refreshMidiAssignments();
}

// Appends bindings for assignments added since the last call and leaves existing entries
// untouched, because the audio thread may be reading them. Binding i always belongs to the core's
// assignment i, which lets handleControlMessage use the selected list position as an index.
// Assignments beyond maxAssignments get no binding.
void MidiMapper::refreshMidiAssignments()
{
    int count = numAssignmentBindings.load();

    for (int i = count; i < core->getNumMidiAssignments() && count < maxAssignments; ++i)
    {
        auto* assignment = core->getMidiAssignment (i);
        auto& binding = assignmentBindings[(size_t) count];
        binding.assignment = assignment;
        binding.continuous = registry->getDoubleParameter (assignment->id);
        binding.toggle = registry->getBoolParameter (assignment->id);
        ++count;
    }

    // The release store publishes the new entries: a reader that loads this count with acquire
    // order also sees the bindings written before it. Storing the count earlier would expose
    // half-filled entries.
    numAssignmentBindings.store (count, std::memory_order_release);
}

// Walks the whole registry instead of the members, so it also reaches parameters that were given
// this owner elsewhere.
void MidiMapper::releaseParameters()
{
    for (int i = 0; i < registry->getNumParameters(); ++i)
        if (auto* parameter = registry->getParameter (i); parameter->getOwner() == this)
            parameter->setOwner (nullptr);
}

// Swaps the engine, where null only detaches the present one. Setting the same engine again does
// nothing, which keeps registeredEngines at one count for each attached engine.
void MidiMapper::setSource (MidiMapperEngine* newEngine)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (newEngine == engine.load())
        return;

    if (auto* previous = engine.exchange (nullptr))
    {
        // Only the engine leaves the shared state; this mapper stays registered.
        MidiMapperCore::removeMapper (nullptr, previous);
        // The test set for the previous engine holds a raw pointer to it, so it has to go before
        // that engine can be destroyed.
        mapping->setPlayableTest (nullptr);
        --registeredEngines;
    }

    if (newEngine == nullptr)
        return;

    engine = newEngine;
    ++registeredEngines;
    mapping->setPlayableTest ([newEngine] (int note) { return newEngine->chanterHasNote (note); });
    core->addSource (newEngine);
    refreshMidiAssignments();

    int index = -1;
    // Loads the controller chosen in the configuration if it differs from the one in use, in the
    // same way as selectCurrentController. This is the first such load when the index is still -1
    // from construction.
    const auto* definition = findController (currentConfiguration->chanterType->getSelectedValue(), &index);

    if (index != controllerIndex)
    {
        controllerIndex = index;
        currentController = definition;
        mapping->setController (definition, index);
        updateCurrentBb3Equivalent();
        updateChanterMapping();
    }
}

MidiChanterConfiguration* MidiMapper::getCurrentConfiguration() { return currentConfiguration.get(); }

// ---- the event path (audio thread)

bool MidiMapper::matchesChannel (const juce::MidiMessage& message, const ZelvStringEnumParameter* selector) noexcept
{
    if (selector == nullptr)
        return false;

    const int value = selector->getSelectedValue();

    if (value == 1)
        return true;

    const int status = message.getRawDataSize() > 0 ? message.getRawData()[0] : 0;
    return status < 0xf0 && value == (status & 0x0f) + 2;
}

// The activity lamps combine two facts: 1 is handled, 2 is not handled, 3 is both. From 0 or 1
// this gives 1; from 2 or 3 it gives 3, so an earlier unhandled message stays visible.
void MidiMapper::setHandled (ZelvDoubleParameter* lamp)
{
    if (lamp != nullptr)
        lamp->setSnappedValue (lamp->getDoubleValue() <= 1.0 ? 1.0 : 3.0, false, false);
}

// Counterpart of setHandled: 0 becomes 2, 1 becomes 3, while 2 and 3 already contain the fact and
// stay as they are.
void MidiMapper::setNotHandled (ZelvDoubleParameter* lamp)
{
    if (lamp == nullptr)
        return;

    const double v = lamp->getDoubleValue();

    if (v < 1.0)
        lamp->setSnappedValue (2.0, false, false);
    else if (v < 2.0)
        lamp->setSnappedValue (3.0, false, false);
}

// Returns true when the chanter or keyboard part took the message, which may then have been
// rewritten in place; false means it was used up here or matched nothing. The order sets the
// priority: drone start note, control channel, channel 16, chanter, keyboard. A message that the
// control or chanter part does not take goes on to the next part.
bool MidiMapper::processMidiMessage (juce::MidiMessage& message)
{
    // Carries out the clearing that panic() asked for. It is done here so that heldNotes is
    // changed only on the thread that handles events.
    if (heldNotesClearPending.exchange (false))
        heldNotes.clear();

    logMidiMessage (message);

    if (handleDroneStartNote (message))
        return false;

    if (matchesChannel (message, controlChannel))
    {
        if (handleControlMessage (message))
        {
            setHandled (controlActivity);
            return false;
        }

        setNotHandled (controlActivity);
    }

    const int status = message.getRawDataSize() > 0 ? message.getRawData()[0] : 0;

    // Channel 16 (low nibble 15) is tried as keyboard input whatever the keyboard's own switch and
    // channel say, and without detune. A message refused here still goes through the chanter and
    // keyboard tests below.
    if (status < 0xf0 && (status & 0x0f) == 15 && handleKeyboardMessage (message, true))
        return true;

    auto& configuration = *currentConfiguration;

    if (isOn (configuration.chanterOn) && matchesChannel (message, configuration.chanterChannel))
    {
        switch (handleChanterMessage (message))
        {
            case ChanterResult::taken:
                setHandled (chanterActivity);
                return true;

            case ChanterResult::dropped:
                setHandled (chanterActivity);
                return false;

            case ChanterResult::notTaken:
                setNotHandled (chanterActivity);
                break;
        }
    }

    if (! isOn (configuration.keyboardOn) || ! matchesChannel (message, configuration.keyboardChannel))
        return false;

    if (handleKeyboardMessage (message, false))
    {
        setHandled (keyboardActivity);
        return true;
    }

    setNotHandled (keyboardActivity);
    return false;
}

// Remembers the newest displayable event as one packed atomic value, which needs no queue space,
// and queues a console line only while the console is on. Start and stop messages go to the
// console but do not replace the last event.
void MidiMapper::logMidiMessage (const juce::MidiMessage& message)
{
    const bool shown = MidiEventText::hasShortText (message);

    if (shown)
        lastEvent.store (MidiEventText::pack (message), std::memory_order_relaxed);

    if ((shown || message.isMidiStart() || message.isMidiStop()) && isOn (consoleActive))
    {
        Job job;
        job.kind = Job::consoleLine;
        job.event = MidiEventText::pack (message);
        // The time is taken on arrival, because the line is written later, when the message thread
        // gets to it.
        job.time = juce::Time::currentTimeMillis();
        push (job);
    }
}

// In mode 3 the expected note is that of the first drone, in mode 4 the configuration's own drone
// note. Press and release both count, and the message is used up even without an engine, so the
// same key never also plays or moves an assigned parameter.
bool MidiMapper::handleDroneStartNote (const juce::MidiMessage& message)
{
    auto& configuration = *currentConfiguration;
    const int mode = configuration.droneStartMode->getSelectedValue();

    if (mode < droneBassDrone || mode > droneSpecific)
        return false;

    if (! matchesChannel (message, configuration.droneChannel) || ! message.isNoteOnOrOff())
        return false;

    const int expected = mode == droneSpecific ? configuration.droneNote->getNote() : bassDroneNote->getNote();

    if (message.getNoteNumber() != expected)
        return false;

    if (auto* e = engine.load())
        e->setDronesOn (isNoteOn (message), configuration.droneStartLength->getSelectedValue() == 1);

    return true;
}

// Maps the 14-bit wheel value onto -1 to 1: 0 gives -0.5 and 16383 gives 0.5, doubled in the call.
// The centre lies between two steps, so wheel value 8192 yields about 0.00006 rather than exactly
// 0.
void MidiMapper::applyPitchBend (int value)
{
    const float x = ((float) value - 8191.5f) / 16383.0f;
    pitchBend->setSnappedValue (getPitchBendRatio (2.0 * (double) x), false, false);
}

// Turns a position from -1 to 1 into a frequency ratio, with twelve semitones to the octave. With
// range 2 and emphasis 0, x = 1 gives 2^(2/12), about 1.122; emphasis 50 widens the range to 3
// semitones, about 1.189.
double MidiMapper::getPitchBendRatio (double x) const
{
    const double range = currentConfiguration->pitchBendRange->getDoubleValue();
    const double emphasis = pitchBendEmphasizer->getDoubleValue();
    return std::pow (2.0, x * range * (1.0 + emphasis / 100.0) / 12.0);
}

// Takes pitch bend, channel pressure and notes; anything else, or a bend or pressure that is
// switched off, returns false. The instrument sounds one key at a time, so a release may be turned
// into a new note-on for a key that is still held.
bool MidiMapper::handleKeyboardMessage (juce::MidiMessage& message, bool passThrough)
{
    auto& configuration = *currentConfiguration;

    if (message.isPitchWheel() && isOn (chanterPitchBend))
    {
        applyPitchBend (message.getPitchWheelValue());
        return true;
    }

    if (message.isChannelPressure() && isOn (configuration.aftertouch))
    {
        // Pressure is expressed as a share of the bend range: full pressure 127 with aftertouch
        // range 1 and bend range 2 gives 0.5. Speed 1 then bends the curve down to about 0.18,
        // speed 3 lifts it to about 0.76, and other speeds keep 0.5.
        double a = message.getChannelPressureValue() / 127.0 * configuration.aftertouchRange->getDoubleValue()
                   / configuration.pitchBendRange->getDoubleValue();
        const int speed = configuration.aftertouchSpeed->getSelectedValue();

        if (speed == 1)
            a = std::pow (a, 2.5);
        else if (speed == 3)
            a = std::pow (a, 0.4);

        pitchBendUp->setSnappedValue (a, false, false);
        return true;
    }

    if (! message.isNoteOnOrOff())
        return false;

    const int detune = passThrough ? 0 : (int) configuration.keyboardDetune->getDoubleValue();
    const auto inRange = [] (int note) { return note >= 0 && note <= 127; };

    if (isNoteOn (message))
    {
        // A key the detune moves out of the MIDI range plays nothing and is not held.
        if (! inRange (message.getNoteNumber() + detune))
            return false;

        // The key is stored without detune, and the detune is added only to the outgoing message.
        // A later release carries the plain key number and must find it in heldNotes.
        lastNote = message.getNoteNumber();
        heldNotes.press (lastNote, message.getVelocity() / 127.0f);
        message.setNoteNumber (lastNote + detune);
        return true;
    }

    const int note = message.getNoteNumber();

    // Releasing the newest key falls back to the key pressed before it. Hold 60, then 64, and
    // release 64: lastNote returns to 60. If that was the only key, lastNote keeps its value so
    // that the message below still names the note that was sounding.
    if (! heldNotes.isEmpty() && note == heldNotes.getLastNote())
    {
        heldNotes.removeLast();

        if (! heldNotes.isEmpty())
            lastNote = heldNotes.getLastNote();
    }
    else
    {
        // An older key was released while a newer one sounds: it only leaves the list, and
        // lastNote stays.
        heldNotes.removeAt (heldNotes.indexOf (note));
    }

    // Out of range only when the detune changed while the key was held: dropped, never wrapped.
    if (! inRange (lastNote + detune))
        return false;

    // The release goes out as a note-on with the velocity heldNotes now reports, on the channel it
    // came in on. The limit keeps the scaled velocity within the seven bits of a MIDI data byte.
    const auto velocity = juce::jlimit (0, 127, juce::roundToInt (heldNotes.getLastVelocity() * 127.0f));
    const auto channel = (message.getRawData()[0] & 0x0f) + 1;
    message = juce::MidiMessage::noteOn (channel, lastNote + detune, (juce::uint8) velocity);
    return true;
}

// The result tells processMidiMessage what to do: taken ends with true, dropped ends with false
// because the note has no sounding equivalent, and notTaken lets the keyboard part try the same
// message.
MidiMapper::ChanterResult MidiMapper::handleChanterMessage (juce::MidiMessage& message)
{
    if (message.isPitchWheel() && isOn (chanterPitchBend))
    {
        const int v = message.getPitchWheelValue();

        // A sudden jump to 0 is swallowed without moving the pitch. From 8192 to 0 is a drop of
        // 8192 and is ignored, while from 5000 to 0 is applied. lastChanterBend keeps the old
        // value, so repeated zeros after such a jump are ignored as well.
        if (std::abs (lastChanterBend - v) >= 6000 && v == 0)
            return ChanterResult::taken;

        applyPitchBend (v);
        lastChanterBend = v;
        return ChanterResult::taken;
    }

    if (! message.isNoteOnOrOff())
        return ChanterResult::notTaken;

    const int note = message.getNoteNumber();

    // While learning, the pressed note only names the new fundamental. The work is queued because
    // it changes configuration parameters and rebuilds the mapping.
    if (isOn (chanterLearn) && isNoteOn (message))
    {
        Job job;
        job.kind = Job::learnFundamental;
        job.event = (juce::uint32) note;
        push (job);
        return ChanterResult::notTaken;
    }

    if (isNoteOn (message))
    {
        lastNote = note;
        const auto* definition = currentController.load (std::memory_order_acquire);
        // The controller's notes are found by their distance from the fundamental: note 62 with
        // currentBb3 at 58 looks up 4. An unknown note gives -1, which is queued as 0, so a valid
        // display value is always the index plus one.
        const int index = definition != nullptr ? definition->indexOfNote (note - currentBb3->getNote()) : -1;

        Job job;
        job.kind = Job::chanterOutNote;
        job.event = (juce::uint32) (index + 1);
        push (job);
    }

    const int sounding = mapping->rewriteChanterNote (note);

    if (sounding < 0)
        return ChanterResult::dropped;

    message.setNoteNumber (sounding);
    return ChanterResult::taken;
}

void MidiMapper::silence()
{
    if (auto* e = engine.load())
        e->stopChanter();

    if (droneOnGen != nullptr)
        droneOnGen->setBoolValue (false, false, false);
}

// Unlike controller 123, which is handled on the event thread and clears heldNotes at once, this
// only sets a flag; the list is emptied when the next message arrives.
void MidiMapper::panic()
{
    silence();
    heldNotesClearPending = true;
}

// True means the message is used up. Program changes that only select a preset, and everything
// received while an assignment is being learned, return false and so go on to the chanter and
// keyboard parts.
bool MidiMapper::handleControlMessage (const juce::MidiMessage& message)
{
    MidiAssignment* selected = nullptr;

    if (controlParameter != nullptr)
    {
        // List values start at 1 and bindings at 0. The upper bound matters because the list can
        // name more entries than have been published to this thread.
        const int index = controlParameter->getSelectedValue() - 1;

        if (index >= 0 && index < numAssignmentBindings.load (std::memory_order_acquire))
            selected = assignmentBindings[(size_t) index].assignment;
    }

    // Controller 123 is MIDI's All Notes Off. It comes before learning and assignments, so it
    // cannot be learned for a parameter.
    if (message.isController() && message.getControllerNumber() == 123)
    {
        silence();
        heldNotes.clear();
        return true;
    }

    if (message.isProgramChange())
    {
        Job job;
        // MIDI counts programs from 0, the stored numbers count from 1: received 0 becomes 1, 127
        // becomes 128.
        job.event = (juce::uint32) (message.getProgramChangeNumber() + 1);

        // Either switch arms the assignment for one program change, and the branch below turns the
        // armed one off again, so the next program change selects a preset as usual.
        if (isOn (presetPcToggle) || isOn (presetPcLearn))
        {
            job.kind = Job::assignProgram;
            push (job);

            if (isOn (presetPcToggle))
                presetPcToggle->setBoolValue (false, true, false);
            else
                presetPcLearn->setBoolValue (false, true, false);

            return true;
        }

        // Which preset the number selects, if any, is looked up on the message thread; the
        // message goes on either way.
        job.kind = Job::programChange;
        push (job);
        return false;
    }

    if (isOn (controlLearn))
    {
        if (selected != nullptr && learnAssignment (message, *selected))
        {
            Job job;
            job.kind = Job::learnCaptured;
            push (job);
        }

        return false;
    }

    return applyAssignments (message);
}

// Stores the source of one message in the assignment. Controllers above 125 are refused, and a
// note can only serve a parameter that is not continuous. Learning is switched off on success
// only, so an unsuitable message leaves it waiting for the next one.
bool MidiMapper::learnAssignment (const juce::MidiMessage& message, MidiAssignment& assignment)
{
    if (message.isController())
    {
        const int c = message.getControllerNumber();

        if (c > 125)
            return false;

        assignment.isCC = true;
        assignment.number = (c == 96 || c == 97) ? message.getControllerValue() : c;
    }
    else if (message.isNoteOnOrOff() && ! assignment.isContinuous)
    {
        assignment.isCC = false;
        assignment.number = message.getNoteNumber();
    }
    else
    {
        return false;
    }

    controlLearn->setBoolValue (false, true, false);
    return true;
}

// Looks through all bindings without stopping at the first match, so one controller or note can
// move several parameters. An entry whose parameter does not fit the message is passed over and
// does not count as a match.
bool MidiMapper::applyAssignments (const juce::MidiMessage& message)
{
    const bool controller = message.isController();
    const bool note = message.isNoteOnOrOff();

    if (! controller && ! note)
        return false;

    const int number = controller ? message.getControllerNumber() : message.getNoteNumber();
    const int count = numAssignmentBindings.load (std::memory_order_acquire);
    bool matched = false;

    for (int i = 0; i < count; ++i)
    {
        const auto& binding = assignmentBindings[(size_t) i];
        const auto& assignment = *binding.assignment;

        if (assignment.number != number || assignment.isCC != controller)
            continue;

        if (controller)
        {
            const int v = message.getControllerValue();

            if (assignment.isContinuous && binding.continuous != nullptr)
                binding.continuous->setFromMidiValue (v);
            else if (! assignment.isContinuous && binding.toggle != nullptr)
                binding.toggle->handleMidiSwitch (v != 0);
            else
                continue;
        }
        else
        {
            if (binding.toggle == nullptr)
                continue;

            binding.toggle->handleMidiSwitch (isNoteOn (message));
        }

        matched = true;
    }

    return matched;
}

// Queues a job without waiting. The fifo serves one writer and one reader, so calls must come from
// one thread at a time. The result is false when the job was not stored.
bool MidiMapper::push (Job job) noexcept
{
    // Console lines and out-note displays only show what happened: they leave room for the rest.
    const bool forDisplay = job.kind == Job::consoleLine || job.kind == Job::chanterOutNote;

    if (forDisplay && jobFifo.getFreeSpace() <= reservedJobs)
        return false;

    const auto scope = jobFifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;  // the message thread is far behind: this record is lost

    // With a single slot requested, exactly one of the two blocks holds it. The slot becomes
    // visible to the reader when scope ends, which is after this copy.
    jobs[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = job;
    return true;
}

// Queues the newest event for the text parameter. The packed value 0 means that no event has been
// stored yet, and hasLastEventText and getLastEventText read it the same way.
void MidiMapper::publishLastEvent()
{
    Job job;
    job.kind = Job::lastEvent;
    job.event = lastEvent.load (std::memory_order_relaxed);

    if (job.event != 0)
        push (job);
}

bool MidiMapper::hasLastEventText() const
{
    return lastEvent.load (std::memory_order_relaxed) != 0;
}

juce::String MidiMapper::getLastEventText() const
{
    const auto packed = lastEvent.load (std::memory_order_relaxed);
    return packed != 0 ? MidiEventText::shortText (MidiEventText::unpack (packed)) : juce::String();
}

// ---- the message thread's share of the event path

void MidiMapper::handleDeferredWork()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (handlingDeferredWork)
        return;

    // Guards against re-entry: if carrying out a job leads back here, a nested run would take
    // later jobs out of turn and lose the order of the console lines.
    const juce::ScopedValueSetter<bool> running (handlingDeferredWork, true);
    juce::String consoleLines;

    for (;;)
    {
        Job job;

        {
            const auto scope = jobFifo.read (1);

            if (scope.blockSize1 + scope.blockSize2 == 0)
                break;

            job = jobs[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }

        switch (job.kind)
        {
            case Job::consoleLine:
                // Each new line is put in front, so the text runs from newest to oldest. The lines
                // are gathered and shown once after the loop, which spares a text update for every
                // message.
                consoleLines = MidiEventText::consoleLine (MidiEventText::unpack (job.event), job.time) + consoleLines;
                break;

            case Job::lastEvent:
                lastEventText->setValue (MidiEventText::shortText (MidiEventText::unpack (job.event)), true);
                break;

            case Job::learnFundamental:
                learnChanterFundamental ((int) job.event);
                updateChanterMapping();
                break;

            case Job::chanterOutNote:
                chanterOutNote->setSelectedValue ((int) job.event, false);
                break;

            case Job::assignProgram:
                assignProgramChange ((int) job.event);
                break;

            case Job::programChange:
            {
                // An empty name means that no preset uses this program number. A number that names
                // the current preset is ignored too, so it is not loaded again.
                const auto name = core->getPresetForProgramChange ((int) job.event);

                if (auto* e = engine.load(); e != nullptr && name.isNotEmpty())
                {
                    const int id = e->findPresetIdByName (name);

                    if (id != e->getCurrentPresetId())
                        e->setPendingPresetId (id);
                }
                break;
            }

            case Job::learnCaptured:
                core->showSelectedAssignment();
                core->writeConfig();
                break;
        }
    }

    // The flag is cleared before the rebuild, so a request made while it runs is kept for the next
    // round instead of being lost. Several requests since the last round cost one rebuild.
    if (mappingRebuildPending.exchange (false))
        updateChanterMapping();

    if (consoleLines.isNotEmpty())
        prependConsoleText (consoleLines);
}

void MidiMapper::prependConsoleText (const juce::String& lines)
{
    // New text goes in front and the whole is cut to consoleLength characters, so the oldest lines
    // disappear first.
    lastInput->setValue ((lines + lastInput->getText()).substring (0, consoleLength), true);
}

// ---- chanter modes and mapping

void MidiMapper::setChanterMode (int modeId)
{
    mapping->setChanterMode (modeId);
}

int MidiMapper::getChanterModeId() const
{
    return mapping->getChanterModeId();
}

void MidiMapper::updateChanterMapping()
{
    // The note lists are rebuilt on the message thread; asked for elsewhere (the engine's
    // reaction to a transposition on the audio thread), once soon for any number of requests.
    if (! onMessageThread())
    {
        mappingRebuildPending = true;
        return;
    }

    mapping->updateChanterMapping();
}

void MidiMapper::setTransposition (int semitones)
{
    transposition = semitones;
    updateChanterMapping();
}

// Drops the edited notes and turns alteration and pitch bend back on. Each flag is written only if
// it is off, so an untouched one causes no change.
void MidiMapper::resetChanterTransposer()
{
    mapping->clearWorkingMap();
    selectCurrentController();

    for (auto* flag : { chanterAlteration, chanterPitchBend })
        if (! flag->getBoolValue())
            flag->setBoolValue (true, true, false);
}

// ---- the preset's MIDI child

void MidiMapper::readPresetMidiXml (const juce::XmlElement& element)
{
    currentMidiConfiguration->setSelectedValue (element.getIntAttribute ("CurrentMidiConfiguration", 1000), false);
    chanterPitchBend->setBoolValue (element.getBoolAttribute ("PitchBend", true), false, false);

    // XML text can yield an infinite or undefined number, which would spoil every later pitch bend
    // ratio; such a value is replaced by 0.
    const double emphasis = element.getDoubleAttribute ("PitchbendEmphasizer", 0.0);
    pitchBendEmphasizer->setSnappedValue (std::isfinite (emphasis) ? emphasis : 0.0, false, false);

    // Cleared first, so that a preset without a Transposer child does not inherit note changes
    // from the one loaded before.
    mapping->clearWorkingMap();

    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName() != "Transposer")
            continue;

        mapping->getCustomMode().readXml (*child);
        // -2 is the id of the custom mode whose data has just been read.
        setChanterMode (-2);
    }

    chanterAlteration->setBoolValue (element.getBoolAttribute ("AlterationMidi", true), false, false);
    selectCurrentController();
    rebuildConfigurationList();
}

void MidiMapper::writePresetMidiXml (juce::XmlElement& presetElement) const
{
    auto* midi = new juce::XmlElement ("MIDI");
    midi->setAttribute ("controlerType", -1);
    midi->setAttribute ("PitchBend", chanterPitchBend->getBoolValue() ? 1 : 0);
    midi->setAttribute ("PitchbendEmphasizer", pitchBendEmphasizer->getDoubleValue());
    midi->setAttribute ("AlterationMidi", chanterAlteration->getBoolValue() ? 1 : 0);
    midi->setAttribute ("CurrentMidiConfiguration", currentMidiConfiguration->getSelectedValue());

    // Selected index 0 is the custom mode, the only one whose notes are saved in the preset.
    if (mapping->getSelectedModeIndex() == 0)
        mapping->getCustomMode().writeXml (*midi);

    // The parent element takes ownership of midi and deletes it.
    presetElement.addChildElement (midi);
}

// ---- program changes

int MidiMapper::getProgramChange() const
{
    return core->getProgramChangeForPreset (presetName->getText());
}

void MidiMapper::assignProgramChange (int number)
{
    core->setProgramChange (presetName->getText(), number, true);
    updateProgramChangeDisplay();
}

// Shows the preset's program number, or hides the field at -1, and gives the one toggle its
// present role: learn while there is no number, clear once there is one. The toggle ends switched
// off, so its next press is a fresh request.
void MidiMapper::updateProgramChangeDisplay()
{
    if (presetName == nullptr)
        return;

    const int n = getProgramChange();

    if (n == -1)
    {
        presetPcValue->setSnappedValue (-1.0, false, false);
        presetPcValue->setHidden (true);
        presetPcToggle->setLabelKey ("_learn_pc");
    }
    else
    {
        presetPcValue->setSnappedValue (n, false, false);
        presetPcValue->setHidden (false);
        presetPcToggle->setLabelKey ("_clear_pc");
    }

    switchOffQuietly (presetPcToggle);
}

void MidiMapper::clearProgramChangeValue()
{
    presetPcValue->setSnappedValue (-1.0, true, false);
    presetPcValue->setHidden (true);
}

void MidiMapper::clearProgramChange()
{
    const int index = core->indexOfPreset (presetName->getText());

    if (index >= 0)
        core->removeProgramChangeAt (index);  // every mapper updates its display; the file is written once

    switchOffQuietly (presetPcLearn);
    switchOffQuietly (presetPcToggle);
    presetPcValue->setSnappedValue (-1.0, false, false);
    presetPcValue->setHidden (true);
}

// ---- configurations, controller type and fundamental

void MidiMapper::selectMidiConfiguration (int value)
{
    if (value < 1)
        return;

    // Items 1000 and 1 both lead to configuration 0; item 2 leads to 1 and item 10 to 9, matching
    // the k + 1 used in rebuildConfigurationList.
    const int index = value == 1000 ? 0 : value - 1;

    if (auto* stored = core->getConfiguration (index); stored != nullptr && index < core->getNumConfigurations())
        currentConfiguration->copyFrom (*stored);

    applyDroneStartMode();
}

void MidiMapper::revertCurrentConfiguration()
{
    if (currentConfiguration->source != nullptr)
        currentConfiguration->revert();

    applyDroneStartMode();
    rebuildConfigurationList();
}

void MidiMapper::rebuildConfigurationList()
{
    // Clearing the items would lose the selection, so its value is kept and set again once the new
    // names are in.
    const int selected = currentMidiConfiguration->getSelectedValue();
    currentMidiConfiguration->clearItems();

    const auto nameOf = [this] (int index)
    {
        auto* stored = core->getConfiguration (index);
        return stored != nullptr ? stored->confName->getText() : juce::String();
    };

    const auto defaultText = context.translation != nullptr ? context.translation->translate ("_default_midi_conf")
                                                            : juce::String ("_default_midi_conf");
    currentMidiConfiguration->addItem (1000, nameOf (defaultConfigurationIndex) + " " + defaultText);

    for (int k = 1; k <= 9; ++k)
        currentMidiConfiguration->addItem (k + 1, nameOf (k));

    currentMidiConfiguration->setSelectedValue (selected, true);
    currentMidiConfiguration->notifyItemsChanged();
}

// The last two calls are not redundant: selectCurrentController returns early when the controller
// is unchanged, yet the configuration may still bring a different fundamental.
void MidiMapper::followCurrentConfiguration()
{
    selectCurrentController();
    updateCurrentBb3Equivalent();
    updateChanterMapping();
}

// An unknown id gives null and sets the index to -1. Callers that only need the definition pass
// null for index.
const MidiControllerDefinition* MidiMapper::findController (int id, int* index) const
{
    const int i = core->indexOfController (id);

    if (index != nullptr)
        *index = i;

    return i >= 0 ? core->getControllerDefinition (i) : nullptr;
}

// Applies a controller's defaults to the working configuration: fundamental, chanter channel and
// drone start. With apply false nothing changes. An unknown id keeps the channel and drone
// settings as they are.
void MidiMapper::setControllerType (int id, bool apply)
{
    const auto* definition = findController (id, nullptr);

    if (! apply)
        return;

    auto& configuration = *currentConfiguration;

    // The new controller's own fundamental applies, forced or not: a fundamental kept from the
    // previous controller would misplace every fingering.
    if (configuration.bb3Forced->getBoolValue())
    {
        configuration.bb3Forced->setBoolValue (false, true, false);
        configuration.bb3Forced->setEnabled (false);
    }

    applyControllerFundamental();
    selectCurrentController();

    if (definition == nullptr)
    {
        applyDroneStartMode();
        selectCurrentController();
        return;
    }

    // -1 keeps the present channel. Otherwise one is added to reach the selector's numbering: 3
    // becomes item 4, which matchesChannel compares with low nibble 2, that is channel 3.
    if (definition->chanterChannel != -1)
        configuration.chanterChannel->setSelectedValue (definition->chanterChannel + 1, false);

    // The drones follow the chanter unless the controller has a drone note of its own; then that
    // note starts them. There a control channel of -2 selects item 1, any channel, and -1 keeps
    // the present one.
    int mode = droneAutomatic;

    if (definition->droneNote != -1)
    {
        if (definition->controlChannel != -1)
            configuration.droneChannel->setSelectedValue (definition->controlChannel == -2 ? 1
                                                                                          : definition->controlChannel + 1,
                                                          true);

        configuration.droneNote->setNote (definition->droneNote, true);
        configuration.droneStartLength->setSelectedValue (2, true);
        mode = droneSpecific;
    }

    configuration.droneStartMode->setSelectedValue (mode, true);
    applyDroneStartMode();
    selectCurrentController();
}

// Does nothing when the controller is already loaded. Otherwise the definition is stored with
// release order for handleChanterMessage, and the fundamental is updated before the mapping is
// rebuilt.
void MidiMapper::selectCurrentController()
{
    int index = -1;
    const auto* definition = findController (currentConfiguration->chanterType->getSelectedValue(), &index);

    if (index == controllerIndex)
        return;

    controllerIndex = index;
    currentController.store (definition, std::memory_order_release);
    mapping->setController (definition, index);
    updateCurrentBb3Equivalent();
    updateChanterMapping();
}

// Copies the configuration's fundamental, limited to -2 to 127, into the parameter that
// handleChanterMessage subtracts from each note. It writes only a real change.
void MidiMapper::updateCurrentBb3Equivalent()
{
    const int note = juce::jlimit (-2, 127, currentConfiguration->bb3Equivalent->getNote());

    if (note != currentBb3->getNote())
        currentBb3->setNote (note, true);
}

// Decides between the controller's own fundamental f and a forced one. With f = 58, a forced 60
// stays in use, while a forced 58 is no different from the controller's and the forcing is
// switched off. Without forcing, f is used and also remembered as the forced value.
void MidiMapper::applyControllerFundamental()
{
    auto& configuration = *currentConfiguration;
    const auto* definition = findController (configuration.chanterType->getSelectedValue(), nullptr);

    if (definition == nullptr)
        return;

    const int f = definition->fundamental;

    if (configuration.bb3Forced->getBoolValue())
    {
        if (configuration.forcedFundamental == f)
        {
            configuration.bb3Forced->setBoolValue (false, true, false);
            configuration.bb3Forced->setEnabled (false);
            configuration.bb3Equivalent->setNote (f, true);
        }
        else
        {
            configuration.bb3Equivalent->setNote (configuration.forcedFundamental, true);
        }
    }
    else
    {
        configuration.bb3Equivalent->setNote (f, true);
        configuration.setForcedFundamental (f);
    }

    updateCurrentBb3Equivalent();
}

void MidiMapper::learnChanterFundamental (int note)
{
    auto& configuration = *currentConfiguration;
    const int clamped = juce::jlimit (-2, 127, note);

    if (configuration.bb3Equivalent->getNote() != clamped)
        configuration.bb3Equivalent->setNote (clamped, true);

    // Must be set before applyControllerFundamental, which compares it with the controller's own
    // note. Learning that very note therefore ends with the forcing off again.
    configuration.setForcedFundamental (note);

    if (! configuration.bb3Forced->getBoolValue())
        configuration.bb3Forced->setBoolValue (true, true, false);

    configuration.bb3Forced->setEnabled (true);
    applyControllerFundamental();
}

// Shows the drone fields the mode needs: channel and length for modes 3 and 4, the note for mode 4
// only. It also keeps droneAutoOnOff equal to "mode is 2". Values outside 1 to 4 change nothing.
void MidiMapper::applyDroneStartMode()
{
    auto& configuration = *currentConfiguration;
    const int mode = configuration.droneStartMode->getSelectedValue();

    if (mode < droneManual || mode > droneSpecific)
        return;

    const bool channelShown = mode >= droneBassDrone;
    configuration.droneChannel->setHidden (! channelShown);
    configuration.droneStartLength->setHidden (! channelShown);
    configuration.droneNote->setHidden (mode != droneSpecific);

    const bool automatic = mode == droneAutomatic;

    if (droneAutoOnOff->getBoolValue() != automatic)
        droneAutoOnOff->setBoolValue (automatic, true, false);
}

// ---- chanter learn

void MidiMapper::timerCallback()
{
    if (learnCountdown <= 0.0)
        return;

    learnCountdown -= 0.1;

    // Subtracting 0.1 fifty times from 5.0 does not give exactly 0, so a tiny remainder counts as
    // finished.
    if (chanterLearn->getBoolValue() && learnCountdown <= 1.0e-9)
    {
        chanterLearn->setBoolValue (false, true, false);
        learnCountdown = 0.0;
        core->writeConfig();
        chanterLearnTimer->setHidden (true);
    }

    // Rounds up to whole seconds: 4.9 shows 5. The small subtraction keeps a value just above 4.0,
    // left by rounding errors, from showing 5 as well.
    chanterLearnTimer->setValue (juce::String ((int) std::ceil (learnCountdown - 1.0e-9)), true);
}

// ---- reactions

void MidiMapper::setPresetModified()
{
    presetModified->setBoolValue (true, false, false);
}

void MidiMapper::switchOffQuietly (ZelvBoolParameter* parameter)
{
    if (parameter != nullptr && parameter->getBoolValue())
        parameter->setBoolValue (false, true, false);
}

// The tests are independent, not alternatives: one parameter can pass several, as bb3Forced first
// updates the fundamental and then reaches the list of saved parameters. That list stands after
// the reactions it shares parameters with, so the file is written with their results. The activity
// lamps return at once, as they follow the MIDI traffic and nothing depends on them.
void MidiMapper::parameterChanged (ZelvParameter* p)
{
    // Message thread only (ZelvParameterOwner): changes made elsewhere come here from there.
    if (p == nullptr || p == controlActivity || p == keyboardActivity || p == chanterActivity)
        return;

    auto& c = *currentConfiguration;

    if (p == c.chanterType)
    {
        setControllerType (c.chanterType->getSelectedValue(), true);
        core->writeConfig();
    }

    // Choosing the keyboard turns keyboard input on, chanter input off and lets the bass drone
    // note start the drones; choosing a controller does the reverse for the inputs and applies
    // that controller's defaults.
    if (p == controllerDefaultType && controllerDefaultType->getSelectedValue() >= 0)
    {
        const int a = controllerDefaultType->getSelectedValue();
        const bool keyboard = a == keyboardControllerType;

        if (! keyboard)
        {
            c.chanterType->setSelectedValue (a, true);
            setControllerType (c.chanterType->getSelectedValue(), true);
        }

        if (c.keyboardOn->getBoolValue() != keyboard)
            c.keyboardOn->setBoolValue (keyboard, true, false);

        if (c.chanterOn->getBoolValue() == keyboard)
            c.chanterOn->setBoolValue (! keyboard, true, false);

        c.modeManagement->setHidden (keyboard);

        if (keyboard)
        {
            c.droneStartMode->setSelectedValue (droneBassDrone, true);
            applyDroneStartMode();  // the drone switches and fields follow the new mode
        }

        core->writeConfig();
    }

    if (p == c.chanterOn || p == c.modeManagement)
    {
        updateChanterMapping();
        core->writeConfig();
    }

    // A change of the forcing also ends a running learn, so the countdown and its display are
    // reset before the fundamental is worked out again.
    if (p == c.bb3Forced)
    {
        c.bb3Forced->setEnabled (false);
        switchOffQuietly (chanterLearn);
        learnCountdown = 0.0;
        chanterLearnTimer->setHidden (true);
        applyControllerFundamental();
        updateChanterMapping();
    }

    if (p == c.droneStartMode)
        applyDroneStartMode();

    // The drones-follow-the-chanter switch and the drone start mode say the same thing: the
    // switch moves the mode, or the drone start mode would switch it back at the next write.
    if (p == droneAutoOnOff)
    {
        const int mode = c.droneStartMode->getSelectedValue();

        if (droneAutoOnOff->getBoolValue() && mode != droneAutomatic)
            c.droneStartMode->setSelectedValue (droneAutomatic, true);
        else if (! droneAutoOnOff->getBoolValue() && mode == droneAutomatic)
            c.droneStartMode->setSelectedValue (droneManual, true);

        applyDroneStartMode();
    }

    for (auto* saved : std::initializer_list<ZelvParameter*> {
             c.keyboardDetune, c.pitchBendRange, c.aftertouch, c.aftertouchRange, c.aftertouchSpeed, c.chanterChannel,
             c.keyboardChannel, c.keyboardOn, c.velocity, c.holdTime, c.bb3Forced, c.droneChannel, c.droneNote,
             c.droneStartMode, c.droneStartLength, c.confName, droneAutoOnOff })
    {
        if (p == saved)
        {
            core->writeConfig();
            break;
        }
    }

    if (p == chanterLearn)
    {
        if (chanterLearn->getBoolValue())
        {
            learnCountdown = learnSeconds;
            chanterLearnTimer->setHidden (false);
            startTimer (learnTimerMilliseconds);
        }
        else
        {
            stopTimer();
        }
    }

    if (p == chanterAlteration)
    {
        setPresetModified();
        updateChanterMapping();
    }

    if (p == pitchBendEmphasizer || p == chanterPitchBend)
        setPresetModified();

    if (p == chanterMode)
    {
        // The list stores mode ids shifted by 10 so that negative ids have positive item values:
        // item 8 is the custom mode, -2.
        setChanterMode (chanterMode->getSelectedValue() - 10);
        setPresetModified();
    }

    if (p == currentMidiConfiguration)
    {
        if (currentMidiConfiguration->getSelectedValue() > 0)
            selectMidiConfiguration (currentMidiConfiguration->getSelectedValue());

        // The configuration may name another controller type and fundamental.
        updateCurrentBb3Equivalent();
        selectCurrentController();
        updateChanterMapping();
        setPresetModified();
    }

    if (p == consoleActive)
        prependConsoleText (MidiEventText::timeStamp (juce::Time::currentTimeMillis())
                            + (consoleActive->getBoolValue() ? "Console ON\n" : "Console OFF\n"));

    if (p == chanterOutNote)
        chanterDetune->setDoubleValue (mapping->getControllerNoteOffset (chanterOutNote->getSelectedValue() - 1), true,
                                       false);

    // Changes the outgoing note of the fingering on display. Item v belongs to the controller's
    // note v - 1, and item 0 means none is shown. An edit turns the preset's mapping into the
    // custom mode.
    if (p == chanterDetune && chanterOutNote->getSelectedValue() >= 1)
    {
        const int v = chanterOutNote->getSelectedValue();
        mapping->setControllerNoteMapping (v - 1, (int) chanterDetune->getDoubleValue(), true);
        chanterOutNote->setItemNote (v, mapping->getControllerOutNote (v - 1));
        setPresetModified();
        setChanterMode (-2);

        const int sounding = mapping->getSoundingNote (chanterInNote->getNoteOfValue (v));
        // Offers the edited note as the next one to play, or -2 when it is already the current
        // note.
        nextNote->setNote (currentNote->getNote() == sounding ? -2 : sounding, false);
    }

    // With a number assigned, pressing the toggle removes it. Without one the toggle stays on, and
    // handleControlMessage assigns the next program change it receives.
    if (p == presetPcToggle && presetPcValue->getDoubleValue() > 0.0)
        clearProgramChange();
}

ZelvParameter* MidiMapper::asParameter (juce::ChangeBroadcaster* source) const
{
    return dynamic_cast<ZelvParameter*> (source);
}

// Serves the three parameters that bindParameters listens to without owning them all: the preset
// name, the chanter reference note and the configuration's name.
void MidiMapper::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* parameter = asParameter (source);

    if (parameter == presetName)
        updateProgramChangeDisplay();
    else if (parameter == chanterReference)
        updateChanterMapping();
    else if (parameter == currentConfiguration->confName)
        rebuildConfigurationList();
}
