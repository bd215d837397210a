#pragma once

#include "engine/ZelvGainRamp.h"
#include "platform/ZelvRelaxed.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstring>
#include <memory>

class ZelvSampleDefinition;

// The envelope state of a note; the voice's render drives it.
enum class NoteEnvelopeState : juce::int32
{
    Off = 0,
    Attack = 1,
    Held = 2,
    LegatoRelease = 3,
    StopRelease = 4,
    FastRelease = 5
};

// One playable note of a voice: plays the first channel of one sample's data from its start,
// loops it between the sample's loop markers with a cross-fade into the loop end, and applies
// the sample's and the note's gain, the chanter's side weighting and the pan. It also carries the
// pitch fields from which the voice computes its resampler's ratio, and its envelope state.
//
// The audio thread renders the note while the message thread may change its gain, pan, pitch or
// sample: those fields are atomic, and a change of sample waits until no render is inside the
// note (the note is silent meanwhile), so the sample data is never released under the render.
class alignas (64) SampleNote : public juce::AudioSource
{
public:
    // Process-wide: when on, notes produce their first channel only (the voices' monoOutput).
    static inline std::atomic<bool> firstChannelOnly { false };

    // From a NOTE element (absent text attributes read as "DEFAULT"), or with every field at its
    // default when there is none. No sample is bound yet.
    SampleNote (const juce::XmlElement* noteElement, int voiceTransposition);
    ~SampleNote() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    // The note as a two-channel source: its first channel with its gains and pan on both channels
    // (the first one only while firstChannelOnly is on).
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    // The note's first channel, before any gain, into out (n samples): what the voices resample.
    // False, with out cleared, when the note is silent (not playing, no sample, no data, or its
    // sample being changed).
    bool read (float* out, int n);
    // Moves the note on as read (out, n) would, without producing the samples.
    bool skip (int n);
    // Where the note's next n samples lie in its data, when reading them is one plain copy with
    // `behind` samples of data before them and at least `past` after them (the first of them:
    // null otherwise, or outside a render of the note's group, which keeps the data bound while
    // the caller reads it). passPlain (n) then moves the note on past them as read would.
    const float* plainRun (int behind, int n, int past) const noexcept
    {
        const int from = position;
        const bool plain = groupRenders != nullptr && groupRenders->load (std::memory_order_relaxed) != 0
                           && ! swapping.load() && playing && data != nullptr && from >= behind
                           && from + n <= plainEnd && from + n + past <= markers.length;
        return plain ? data + from : nullptr;
    }
    void passPlain (int n) noexcept
    {
        const int end = position + n;
        position = end;
        prefetchFrom (data, markers.length, end, n);
    }

    // Renders of a group of notes (a voice's) counted once for all of them. While the render's
    // thread holds a RenderScope on the group's count, the notes' reads on that thread need not
    // count themselves; a change of sample waits for both counts to fall to 0. Audio thread:
    // the group is rendered on one thread at a time, so only that thread moves its count.
    class RenderScope
    {
    public:
        explicit RenderScope (std::atomic<int>& count) noexcept
            : held (count.load (std::memory_order_relaxed) == 0 ? &count : nullptr)
        {
            // (Not held already by this render: only it counts.) A full barrier: the count is
            // seen by a change of sample before the notes read their swapping flags, so that
            // either the render sees the flag or the change sees the count.
            if (held != nullptr)
                held->fetch_add (1);
        }
        ~RenderScope()
        {
            // Back to 0 by a plain release store (no other thread moves the count): everything the
            // render read of the notes comes before a change of sample sees it.
            if (held != nullptr)
                held->store (0, std::memory_order_release);
        }
        RenderScope (const RenderScope&) = delete;
        RenderScope& operator= (const RenderScope&) = delete;

    private:
        std::atomic<int>* const held;
    };
    // The count of the note's group (set before the note is rendered; null: the note counts alone).
    void setGroupRenders (const std::atomic<int>* count) noexcept { groupRenders = count; }

    // What the note's channels are multiplied by: the sample's and the note's gains with the
    // side weighting, and in stereo the pan (the opposite side loses at most 30 percent). With
    // the first channel only there is no pan, and no second channel.
    struct ChannelGains
    {
        float first = 1.0f, second = 1.0f;
    };
    ChannelGains getChannelGains (bool firstOnly) const noexcept
    {
        const float total = (1.0f + getSide() * getSpreadPosition()) * sampleGain.get() * getGain();
        const float p = getPan();

        if (firstOnly)
            return { total, 0.0f };

        return p >= 0.0f ? ChannelGains { total * (1.0f - 0.3f * p), total } : ChannelGains { total, total * (1.0f + 0.3f * p) };
    }
    // getChannelGains as the render last worked them out, worked out again only when the gain, pan,
    // side, spread position or sample gain has changed since (or firstOnly has). Audio thread only.
    ChannelGains getRenderGains (bool firstOnly) noexcept
    {
        // (Read before the fields: a render that sees a new count sees the fields it covers.)
        const auto changes = gainChanges.load (std::memory_order_acquire);

        if (changes != renderGains.changes || firstOnly != renderGains.firstOnly)
            renderGains = { getChannelGains (firstOnly), changes, firstOnly };

        return renderGains.gains;
    }

    // The gains the voice mixes the note's channels with: they follow getChannelGains, in a short
    // ramp when it changes. Audio thread only: other threads ask for a reset with requestGainsReset.
    ZelvGainRamp mixGains[2];

    // Asks the render to reset mixGains before it next mixes the note, so that they take their
    // next values at once (any thread: a note started from a parameter's reaction).
    void requestGainsReset() noexcept { gainsResetPending.store (true, std::memory_order_release); }
    // Audio thread, before mixGains are used: does what requestGainsReset asked, if it was asked.
    void takeGainsReset() noexcept
    {
        if (gainsResetPending.load (std::memory_order_relaxed) && gainsResetPending.exchange (false, std::memory_order_acquire))
            for (auto& gain : mixGains)
                gain.reset();
    }

    // Binds another sample (message thread): takes one use of it, gives up the present one, and
    // restarts the position at 0. The same definition again changes nothing.
    void setDefinition (ZelvSampleDefinition* definition, int packageIndex, int sampleIndex,
                        const juce::String& instrumentName);

    // A note over the same sample as the other, not looping and off, that takes no use of the
    // sample: it may read it only while the other note keeps it bound (message thread).
    static std::unique_ptr<SampleNote> oneShotReaderOf (const SampleNote& other);

    // Appends a NOTE element as the last child of the parent.
    void writeXml (juce::XmlElement& parent) const;

    // Starts the note: playing; a note that is off (or a one-shot that has played to its end)
    // rises from level 0 at position 0 (fromStart) or at its sample's loop start; a note still
    // sounding rises again from where it is.
    void start (bool fromStart);
    // Silences the note at once.
    void cut();

    ZelvSampleDefinition* getDefinition() const noexcept { return definition; }
    int getPackageIndex() const noexcept { return packageIndex; }
    int getSampleIndex() const noexcept { return sampleIndex; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getSampleName() const noexcept { return sampleName; }
    const juce::String& getInstrumentName() const noexcept { return instrumentName; }

    // The sample's NOTE plus the note's transposition; 1 without a sample. (Kept up to date by
    // setDefinition and setTransposition: the render asks for it at every instant.)
    int getNoteNumber() const noexcept { return noteNumber; }
    int getSampleNote() const noexcept;
    double getSampleFileRate() const noexcept;

    double getPitch() const noexcept { return pitch; }
    void setPitch (double p) noexcept { pitch = p; }
    double getTemperedPitch() const noexcept { return temperedPitch; }
    void setTemperedPitch (double p) noexcept { temperedPitch = p; }

    // Pitch factors without the sample's frequency: transposition factors times the note's
    // (natural or tempered) pitch times the sample's PITCH.
    double getNaturalPitchFactor() const noexcept;
    double getTemperedPitchFactor() const noexcept;

    // In Hz, without the voice's tuning factor.
    double getNaturalFrequency() const noexcept;
    double getTemperedFrequency() const noexcept;
    double getBaseFrequency() const noexcept; // without the note's own pitch

    // Solve the frequency formulas for the pitch, resp. the tempered pitch; nothing while the
    // base frequency is not above 0 (no sample, or a sample without FREQ).
    void setNaturalFrequency (double hz) noexcept;
    void setTemperedFrequency (double hz) noexcept;

    int getTransposition() const noexcept { return transposition; }
    void setTransposition (int semitones) noexcept;
    int getVoiceTransposition() const noexcept { return voiceTransposition; }
    void setVoiceTransposition (int semitones) noexcept;

    float getGain() const noexcept { return gain; }
    void setGain (float g) noexcept { setGainField (gain, g); }
    float getPan() const noexcept { return pan; }
    void setPan (float p) noexcept { setGainField (pan, p); }
    float getSide() const noexcept { return side; }
    void setSide (float s) noexcept { setGainField (side, s); }
    float getSpreadPosition() const noexcept { return spreadPosition; }
    void setSpreadPosition (float s) noexcept { setGainField (spreadPosition, s); }

    bool isActiveAtStart() const noexcept { return activeAtStart; }
    void setActiveAtStart (bool a) noexcept { activeAtStart = a; }
    bool isLooping() const noexcept { return loop; }

    NoteEnvelopeState getState() const noexcept { return state; }
    void setState (NoteEnvelopeState s) noexcept { state = s; }
    float getLevel() const noexcept { return level; }
    void setLevel (float l) noexcept { level = l; }
    bool isPlaying() const noexcept { return playing; }
    int getPosition() const noexcept { return position; }
    void setPosition (int p) noexcept { position = p; }
    bool isSwapping() const noexcept { return swapping.load(); }

private:
    // The samples from the position on (out may be null), the position moved past them.
    void produce (float* out, int count);
    // The same where the samples reach the loop's cross-fade zone, its end or the data's end.
    void produceAcrossLoop (float* out, int count);
    void copyData (int from, float* out, int count) const;
    static void prefetchFrom (const float* data, int length, int from, int n) noexcept;
    void releaseDefinition();
    // Sets one of the fields getChannelGains reads, then counts the change (any thread; a value
    // that stands already changes nothing).
    void setGainField (ZelvRelaxed<float>& field, float value) noexcept
    {
        if (field.get() == value)
            return;

        field = value;
        gainChanges.fetch_add (1, std::memory_order_release);
    }
    void updateNoteNumber() noexcept;
    // Copies what the render reads of the definition (data and markers) into the note.
    void copyDefinitionView() noexcept;

    // What the render reads of the note at every block comes first, next to mixGains, so that
    // it takes the first two cache lines of the note (a note starts on a line) rather than all.
    ZelvRelaxed<NoteEnvelopeState> state { NoteEnvelopeState::Off };
    ZelvRelaxed<float> level { 0.0f };
    ZelvRelaxed<bool> playing { false };
    bool loop = true;
    std::atomic<bool> swapping { false };
    std::atomic<bool> gainsResetPending { false };
    ZelvRelaxed<int> position { 0 };
    const float* data = nullptr;  // the sample's first channel, null while there is none to read
    // Changes of the fields getChannelGains reads, counted after each (release), and what the
    // render last worked out of them at which count (audio thread only).
    std::atomic<juce::uint32> gainChanges { 0 };
    struct RenderGains
    {
        ChannelGains gains;
        juce::uint32 changes = ~0u;  // (none worked out yet)
        bool firstOnly = false;
    };
    RenderGains renderGains;
    ZelvRelaxed<int> noteNumber { 1 };
    std::atomic<int> renders { 0 }; // renders inside read
    // Reads that end at or before this index are one plain copy: inside the data, and before
    // the loop's end and its cross-fade zone (worked out with the markers below).
    int plainEnd = 0;
    const std::atomic<int>* groupRenders = nullptr;
    // The definition's data and markers as the render reads them (its length, loop start, loop
    // end and cross-fade, neither marker below 0), copied when the sample is bound: a sample's
    // data and markers stay as they are while a note holds it. They end the note's second line.
    struct Markers
    {
        int length = 0, loopStart = 0, loopEnd = 0, crossFade = 0;
    };
    Markers markers;
    ZelvSampleDefinition* definition = nullptr;

    ZelvRelaxed<float> sampleGain { 1.0f };  // the definition's, kept for the render
    ZelvRelaxed<float> gain { 1.0f };
    ZelvRelaxed<float> spreadPosition { 0.0f };
    ZelvRelaxed<float> side { 0.0f };
    ZelvRelaxed<float> pan { 0.0f };

    juce::String name { "unknown" }, sampleName { "unknown" }, instrumentName { "unknown" };
    ZelvRelaxed<double> pitch { 1.0 }, temperedPitch { 1.0 };
    ZelvRelaxed<int> transposition { 0 };
    ZelvRelaxed<double> transpositionFactor { 1.0 };
    ZelvRelaxed<int> voiceTransposition { 0 };
    ZelvRelaxed<double> voiceTranspositionFactor { 1.0 };
    ZelvRelaxed<bool> activeAtStart { false };
    bool loopRead = false;  // the note was read with a LOOP attribute
    bool borrowed = false;  // the definition is another note's: no use of it is held here
    int packageIndex = -1;
    int sampleIndex = -1;
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleNote)
};

// The plain read, in every render of every note: here, so that the resampler's reads take it in.
inline void SampleNote::prefetchFrom (const float* data, int length, int from, int n) noexcept
{
    // The next block's samples are asked for now, so that the copy then does not wait on memory.
    constexpr int floatsPerLine = 64 / (int) sizeof (float);
    const int end = juce::jmin (length, from + n + floatsPerLine);

   #if defined(__GNUC__) || defined(__clang__)
    for (int i = juce::jmax (0, from); i < end; i += floatsPerLine)
        __builtin_prefetch (data + i);
   #else
    juce::ignoreUnused (data, end, floatsPerLine);
   #endif
}

inline void SampleNote::produce (float* out, int n)
{
    const int from = juce::jmax (0, getPosition());
    const int end = from + n;

    // Most reads lie inside the data and end before the loop's cross-fade zone: one plain copy.
    if (end <= plainEnd)
    {
        position = end;

        // (A note only passed over, as a copied one-shot is, is not read next either.)
        if (out != nullptr)
        {
            std::memcpy (out, data + from, (size_t) n * sizeof (float));
            prefetchFrom (data, markers.length, end, n);
        }

        return;
    }

    produceAcrossLoop (out, n);
}

inline bool SampleNote::read (float* out, int n)
{
    if (n <= 0)
        return false;

    // Inside a render of the note's group the group's count stands for this one (only the
    // render's own thread reads the note meanwhile, and it sees its own count).
    const bool counted = groupRenders == nullptr || groupRenders->load (std::memory_order_relaxed) == 0;

    if (counted)
        renders.fetch_add (1);

    const bool sounds = ! swapping.load() && playing && data != nullptr;

    if (sounds)
        produce (out, n);

    if (counted)
        renders.fetch_sub (1);

    if (! sounds && out != nullptr)
        juce::FloatVectorOperations::clear (out, n);

    return sounds;
}
