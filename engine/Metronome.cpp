/*
 * Counts rendered time in seconds and starts a click note whenever that time reaches the next
 * tick, publishing the beat as it goes. render does the timing from elapsed, nextTick and
 * beatIndex; parameterChanged restarts that timeline when the metronome is switched and recomputes
 * the measure or the tempo link. The link works both ways through syncFactor: a new TEMPO sets the
 * player's tempo, and a new player's tempo comes back through changeListenerCallback.
 */
#include "engine/Metronome.h"

#include "params/ZelvAbstractParameterManager.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvStringEnumParameter.h"

namespace
{
// METRONOME_MEASURE values.
constexpr int clickMeasure = 1;
// Published in BEAT on the silent half-beats of the click measure and when the metronome is
// switched off.
constexpr int restingBeat = 16;
}

Metronome::Metronome (ZelvAbstractParameterManager& globalSettings, ZelvLibraryPackage* package, ZelvSource* ownerEngine)
    : ZelvVoiceSource (nullptr, false, 1), engine (ownerEngine)
{
    ON = claim (globalSettings.getBoolParameter (ZelvIds::METRONOME_ON));
    VOLUME = claim (globalSettings.getDoubleParameter (ZelvIds::METRONOME_VOLUME));
    TEMPO = claim (globalSettings.getDoubleParameter (ZelvIds::METRONOME_TEMPO));
    BEAT = claim (globalSettings.getDoubleParameter (ZelvIds::METRONOME_BEAT));
    SYNC = claim (globalSettings.getStringEnumParameter (ZelvIds::METRONOME_SYNC));
    MEASURE = claim (globalSettings.getStringEnumParameter (ZelvIds::METRONOME_MEASURE));
    PLAYER_TEMPO = claim (globalSettings.getDoubleParameter (ZelvIds::PLAYER_TEMPO), false);
    PLAYER_TEMPO->addChangeListener (this);

    beatIndex = 0;
    sounding = false;
    elapsed = 0.0;
    nextTick = -1.0;

    // The stored tempo stays: the tune player follows it, not the other way round.
    syncFactor = factorOfSync (syncFactor);
    // Needs syncFactor, set just above. The change message this may cause is ignored by
    // changeListenerCallback, since the player's tempo then matches TEMPO.
    updatePlayerTempo();
    updateMeasure();

    loadOneShot ("metronome.fx", package, "METRONOME", "click");
}

Metronome::~Metronome()
{
    PLAYER_TEMPO->removeChangeListener (this);
}

void Metronome::render (juce::AudioBuffer<float>& buffer, int n)
{
    if (n <= 0)
        return;

    // Cleared before the tests below, so that a metronome that is off still hands back silence.
    buffer.clear (0, n);

    if (! ON->getBoolValue() || sampleRate <= 0.0)
        return;

    const double previous = nextTick;
    // elapsed now stands at the block's end, so a tick that falls anywhere inside this block
    // counts as due.
    elapsed = elapsed + (float) (n / sampleRate);

    // At most one tick per block, at the block's start.
    if (previous <= elapsed)
    {
        const double beat = 60.0 / TEMPO->getDoubleValue();
        const double volume = VOLUME->getDoubleValue();
        auto* click = getNote (0);

        if (MEASURE->getSelectedValue() == clickMeasure)
        {
            // Half a beat per step: at TEMPO 120 a step is 0.25 s, and with two steps to the
            // measure a click sounds every 0.5 s.
            nextTick = previous + beat * 0.5;

            if (beatIndex == 0)
            {
                if (click != nullptr)
                    click->setGain ((float) volume);

                noteOn (1, 0);
                BEAT->setDoubleValue (BEAT->snap (1.0), false, false);
            }
            else
            {
                BEAT->setDoubleValue (BEAT->snap (restingBeat), false, false);
            }

            beatIndex = (beatIndex + 1) % juce::jmax (1, beatsPerMeasure.get());
        }
        else
        {
            // Added to the due time, not to elapsed: a tick due at 1.0 s and met at 1.004 s puts
            // the next at 1.5 s.
            nextTick = previous + beat;
            // In 6/8 the six beats weigh 1, 0.2, 0.5, 0.2, 0.5, 0.2; in 4/4 they weigh 1, 0.2,
            // 0.2, 0.2.
            const double accent = beatIndex == 0 ? 1.0 : (beatUnit == 8 && beatIndex % 2 == 0 ? 0.5 : 0.2);

            if (click != nullptr)
                click->setGain ((float) (volume * accent));

            noteOn (1, 0);
            beatIndex = (beatIndex + 1) % juce::jmax (1, beatsPerMeasure.get());
            // The index has already moved on, so the beats of a 4/4 measure pass 1, 2, 3, 0 to
            // snap.
            BEAT->setDoubleValue (BEAT->snap (beatIndex), true, false);
        }
    }

    // Runs in blocks without a tick too, so that a click begun earlier sounds on.
    renderBlock (juce::AudioSourceChannelInfo (&buffer, 0, n), n, 0);
}

void Metronome::parameterChanged (ZelvParameter* parameter)
{
    if (parameter == VOLUME)
    {
        // Reaches a click that is already sounding; the next click sets its own gain.
        if (auto* click = getNote (0))
            click->setGain (VOLUME->getValue());
    }
    else if (parameter == ON)
    {
        elapsed = 0.0;
        // With both times at 0, the first block rendered after switching on holds the first tick.
        nextTick = 0.0;

        if (ON->getBoolValue())
        {
            BEAT->setDoubleValue (0.0, true, false);
            beatIndex = 0;
        }
        else
        {
            BEAT->setDoubleValue (restingBeat, true, false);
        }
    }
    else if (parameter == TEMPO)
    {
        updatePlayerTempo();
    }
    else if (parameter == SYNC)
    {
        updateSyncFactor();
    }
    else if (parameter == MEASURE)
    {
        updateMeasure();
    }
}

void Metronome::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != PLAYER_TEMPO || syncFactor <= 0.0)
        return;

    // The player's tempo that this tempo gave it (TEMPO 61 at "X 2" gives 31) leaves it as it is.
    if (PLAYER_TEMPO->snap (TEMPO->getDoubleValue() / syncFactor) == PLAYER_TEMPO->getDoubleValue())
        return;

    // A player's tempo of 40 at factor 2 sets 80. Without the test above, TEMPO 61 would come back
    // as 62.
    TEMPO->setDoubleValue (TEMPO->snap (syncFactor * PLAYER_TEMPO->getDoubleValue()), true, false);
}

double Metronome::factorOfSync (double otherwise) const
{
    switch (SYNC->getSelectedValue())
    {
        case 2: return 1.0;
        case 3: return 2.0;
        case 4: return 0.5;
        // Any other choice keeps the factor the caller passed in.
        default: return otherwise;
    }
}

void Metronome::updateSyncFactor()
{
    syncFactor = factorOfSync (syncFactor);

    // Here the metronome follows the player, the reverse of updatePlayerTempo: a player's tempo of
    // 60 at factor 2 sets TEMPO 120.
    if (syncFactor > 0.0)
        TEMPO->setDoubleValue (TEMPO->snap (syncFactor * PLAYER_TEMPO->getDoubleValue()), true, false);
}

void Metronome::updatePlayerTempo()
{
    if (syncFactor > 0.0)
        PLAYER_TEMPO->setDoubleValue (PLAYER_TEMPO->snap (TEMPO->getDoubleValue() / syncFactor), false, false);
}

void Metronome::updateMeasure()
{
    struct Shape { int beats, unit; };
    static constexpr Shape shapes[] = { { 2, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 }, { 6, 8 } };

    const int measure = MEASURE->getSelectedValue();

    // Other values keep the present shape. beatIndex is not reset: going from 6/8 to 3/4 at index
    // 4, the next tick makes it (4 + 1) % 3 = 2.
    if (measure >= 1 && measure <= 5)
    {
        beatsPerMeasure = shapes[measure - 1].beats;
        beatUnit = shapes[measure - 1].unit;
    }
}
