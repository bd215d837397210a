#pragma once

#include "midi/Transposer.h"

#include <array>
#include <atomic>
#include <functional>

class MidiControllerDefinition;
class ZelvAbstractParameterManager;
class ZelvBoolParameter;
class ZelvDoubleParameter;
class ZelvNoteEnumParameter;
class ZelvNoteParameter;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// The chanter modes of one instance and the note map that rewrites every chanter note.
//
// The mode list starts with the user's own map "_custom" (id -2), followed by the modes of the
// embedded "ZELV_GAMME" table: the plain chanter scale (id -1) and the modes 0 to 16, which move
// some fingerings of the chanter by a semitone. The selected mode is copied into the working map
// while mode management, the chanter and alterations are on; the controller's fingerings are then
// listed with their incoming and sounding notes in MIDI_CHANTER_IN_NOTE and MIDI_CHANTER_OUT_NOTE,
// and fingerings the chanter instrument cannot sound are moved to the highest playable note.
//
// Notes are relative: B (MIDI_CURRENT_BB3_EQUIV) is the incoming note that stands for relative
// note 0, ref (INSTBB3CORRESPONDANCE) the note the chanter sounds for it.
//
// Everything runs on the message thread except rewriteChanterNote, which the audio thread calls:
// it reads a copy of the working map that is only swapped in once a rebuild is complete.
class MidiChanterMapping
{
public:
    // Binds the parameters of the instance's preset registry (it does not become their owner),
    // builds the mode list from the embedded table, lists the modes in MIDI_CHANTER_MODE
    // (value id + 10) and selects value 10 there silently, while the plain scale is the mode in use.
    explicit MidiChanterMapping (ZelvAbstractParameterManager& presetRegistry);
    ~MidiChanterMapping();

    // The mode list built from a "ZELV_GAMME" document: "_custom" first, then one map per child.
    static void buildModeList (const juce::String& tableText, juce::OwnedArray<Transposer>& modes);

    int getNumModes() const { return modes.size(); }
    const Transposer& getMode (int index) const { return *modes[index]; }
    Transposer& getCustomMode() { return *modes[0]; }
    int getScaleIndex() const { return scaleIndex; }
    int getSelectedModeIndex() const { return selectedModeIndex; }
    const Transposer& getWorkingMap() const { return working; }

    // The current controller definition (null for none) and its index in the shared list.
    void setController (const MidiControllerDefinition* definition, int index);
    // Whether the chanter instrument sounds a MIDI note (every note while none is given).
    void setPlayableTest (std::function<bool (int)> isPlayable);

    // Selects the mode with that id and rebuilds; an unknown id only shows a warning.
    void setChanterMode (int id);
    int getChanterModeId() const { return modes[selectedModeIndex]->id; }

    // Rebuilds the working map and the note lists for the mode, the switches and the instrument.
    void updateChanterMapping();
    // Empties the working map (a preset load starts from the plain scale).
    void clearWorkingMap();

    // Moves fingering `index` by the offset in the working map and in "_custom", and with
    // switchToCustom selects "_custom".
    void setControllerNoteMapping (int index, int offset, bool switchToCustom);
    int getControllerNoteOffset (int index) const;     // off(n)
    int getControllerOutNote (int index) const;        // n + off(n) + B
    int getControllerInNote (int index) const;         // n + B
    int getControllerSoundingNote (int index) const;   // n + ref
    int mapRelativeNote (int relativeNote) const;      // n + off(n) + B
    int getSoundingNote (int midiNote) const;          // r + off(r) + ref, r = note - B

    // Audio thread: the note the chanter sounds for an incoming chanter note, or -1 when that
    // note would lie outside 0..127 (the caller drops it; it is never wrapped into the range).
    int rewriteChanterNote (int midiNote) const noexcept;

private:
    int controllerNote (int index) const;
    int bb3() const;
    int reference() const;
    bool isPlayable (int note) const;
    void remapUnplayableNotes();
    void publishWorkingMap();

    // The published copies of the working map, as offsets by relative note.
    static constexpr int lowestPublishedNote = -256;
    static constexpr int publishedRange = 512;
    std::array<std::array<std::atomic<int>, publishedRange>, 2> published {};
    std::atomic<int> publishedIndex { 0 };
    bool rebuilding = false;

    juce::OwnedArray<Transposer> modes;
    Transposer working;
    int scaleIndex = -1;
    int selectedModeIndex = 1;

    const MidiControllerDefinition* controller = nullptr;
    int controllerIndex = -1;
    std::function<bool (int)> playable;

    ZelvStringEnumParameter* modeParameter = nullptr;
    ZelvBoolParameter* alteration = nullptr;
    ZelvBoolParameter* modeManagement = nullptr;
    ZelvBoolParameter* chanterOn = nullptr;
    ZelvNoteEnumParameter* inNotes = nullptr;
    ZelvNoteEnumParameter* outNotes = nullptr;
    ZelvDoubleParameter* detune = nullptr;
    ZelvStringParameter* presetName = nullptr;
    ZelvNoteParameter* currentBb3 = nullptr;
    ZelvNoteParameter* chanterReference = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MidiChanterMapping)
};
