#pragma once

#include "engine/ZelvVoiceSource.h"

class ZelvAbstractParameterManager;
class ZelvDoubleParameter;
class ZelvSource;
class ZelvStringEnumParameter;

// The metronome of the standalone program: a click on every beat (every other half-beat in the
// "click" measure), the first beat of each measure accented, the current beat published in
// METRONOME_BEAT for the beat lamps. Its tempo can follow the tune player's at a fixed ratio.
// Ticks are scheduled on the time of the previous tick, not on block boundaries, so the tempo
// does not drift; each click sounds from the start of the block in which its time falls.
class Metronome : public ZelvVoiceSource,
                  public juce::ChangeListener
{
public:
    // Reads "metronome.fx" from the package (which may go afterwards: the click stays loaded);
    // its parameters come from the global registry.
    Metronome (ZelvAbstractParameterManager& globalSettings, ZelvLibraryPackage* package, ZelvSource* engine);
    ~Metronome() override;

    // Clears n samples of the buffer and, while the metronome is on, ticks when a tick is due and
    // renders the click into the buffer.
    void render (juce::AudioBuffer<float>& buffer, int n);

    void parameterChanged (ZelvParameter* parameter) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // SYNC's factor ("X 1" 1, "X 2" 2, "X 1/2" 0.5), then the tempo follows the player's.
    void updateSyncFactor();
    void updatePlayerTempo();
    void updateMeasure();

    double getSyncFactor() const noexcept { return syncFactor; }
    int getBeatsPerMeasure() const noexcept { return beatsPerMeasure; }
    int getBeatUnit() const noexcept { return beatUnit; }
    int getBeatIndex() const noexcept { return beatIndex; }
    double getElapsed() const noexcept { return elapsed; }
    double getNextTick() const noexcept { return nextTick; }

private:
    // The factor SYNC selects, or the one given when it selects none of the three.
    double factorOfSync (double otherwise) const;
    ZelvBoolParameter* ON = nullptr;
    ZelvDoubleParameter* VOLUME = nullptr;
    ZelvDoubleParameter* TEMPO = nullptr;
    ZelvStringEnumParameter* SYNC = nullptr;
    ZelvStringEnumParameter* MEASURE = nullptr;
    ZelvDoubleParameter* PLAYER_TEMPO = nullptr;
    ZelvDoubleParameter* BEAT = nullptr;
    ZelvSource* const engine;
    ZelvRelaxed<double> elapsed { 0.0 };
    ZelvRelaxed<double> nextTick { -1.0 };
    ZelvRelaxed<double> syncFactor { 1.0 };
    ZelvRelaxed<int> beatsPerMeasure { 4 };
    ZelvRelaxed<int> beatUnit { 4 };
    ZelvRelaxed<int> beatIndex { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Metronome)
};
