/*
 * Turns MIDI, on-screen notes and tunes into sound, block by block. processBlock gathers a block's
 * events and cuts long blocks into pieces; renderBlock then decides the notes, has the voices fill
 * their work buffers, runs the effects and mixes the result. Parameter changes enter through
 * parameterChanged and reach the voices through react. Loading and rebuilding hold a
 * StructuralChange, which waits for audio work in progress and keeps later blocks silent;
 * enterAudioWork and exitAudioWork are the audio side of that handshake. Parameters must be bound
 * before the presets, recorder and effects are built, and freshly built voices get their rate from
 * prepareToPlay.
 */
#include "engine/ZelvSource.h"

#include "engine/ZelvInstrumentDefinition.h"
#include "engine/ZelvNoDenormals.h"

#include "platform/ZelvAudioThread.h"
#include "platform/ZelvSimd.h"
#include "engine/ZelvContext.h"
#include "platform/ZelvDeliverable.h"
#include "platform/ZelvNotices.h"
#include "engine/ZelvLibrary.h"
#include "engine/ZelvLibraryPackage.h"
#include "engine/SampleNote.h"
#include "midi/MidiMapper.h"
#include "midi/MidiMapperCore.h"
#include "params/PresetGroup.h"
#include "params/ZelvBoolParameter.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvDoubleParameter.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvPresetSelection.h"
#include "params/ZelvStringEnumParameter.h"
#include "params/ZelvStringParameter.h"

#include "engine/EffectSource.h"
#include "engine/Metronome.h"
#include "engine/ZelvChanterSource.h"
#include "engine/ZelvDroneSource.h"

#include "engine/effects/ZelvDelay.h"
#include "engine/effects/ZelvEQ.h"
#include "engine/effects/ZelvFlanger.h"
#include "engine/effects/ZelvGenericEffect.h"
#include "engine/effects/ZelvHumanize.h"
#include "engine/effects/ZelvReverb.h"
#include "engine/effects/ZelvSpreader.h"
#include "engine/effects/ZelvVibrato.h"

#include "player/BWWandMIDIReader.h"

#include <BinaryData.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

using namespace ZelvIds;

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

#if ZELV_HAS_AVX2_FORM
 #include <immintrin.h>
#endif

namespace
{
// Size of the work buffers until prepareToPlay gives the real block size. The constructor sets
// workBlockSize to it as well, so a longer block arriving before then is cut into pieces of 1024
// samples instead of running past the buffers.
constexpr int initialBufferSize = 1024;

// The values are compared with the selected value of the output type parameter, and their order
// matters: applyOutputType treats anything below 2 as stereo. In mixVoice a value other than 2 or
// 3 is mixed as stereo.
enum OutputType
{
    stereoOutput = 1,
    chanterLeftDroneRight = 2,
    monoOutput = 3
};

// Makes the engine the parameter's owner, so that changes of it arrive in parameterChanged;
// releaseParameters later undoes this for whatever still names the engine as owner.
template <typename ParameterType>
ParameterType* claim (ParameterType* parameter, ZelvParameterOwner* owner)
{
    jassert (parameter != nullptr); // the catalogues hold every parameter the engine binds
    // jassert does nothing in a release build, so a parameter that was not found passes through
    // here as null and is returned as null.
    if (parameter != nullptr && owner != nullptr)
        parameter->setOwner (owner);
    return parameter;
}

// The sums of squares of two channels over n samples, each in four running sums (a sample adds
// to the sum of its index modulo 4, in order), each square as the buffer's own getRMSLevel forms it.
struct SquareSums
{
    // Four sums a channel match the four lanes of the vector forms, so that the plain, SSE2 and
    // AVX2 loops put the same samples into the same sums. They are doubles because many small
    // squares are added to a growing total.
    double left[4] {}, right[4] {};
};

// Adds the samples left after the last full group of four. from must be a multiple of 4 and at
// most three samples may remain, because k starts at sum 0 and indexes an array of four: with n =
// 10 and from = 8, samples 8 and 9 go to sums 0 and 1.
void addSquaresTail (SquareSums& sums, const float* left, const float* right, int from, int n) noexcept
{
    for (int i = from, k = 0; i < n; ++i, ++k)
    {
        // Squared as floats and widened to double when added, in the same order as the vector
        // loops, which multiply floats and convert the products.
        const float l = left[i] * left[i], r = right[i] * right[i];
        sums.left[k] += l;
        sums.right[k] += r;
    }
}

// Walks the channels in groups of four and leaves the rest to addSquaresTail. The loop condition i
// + lanes <= n keeps the reads inside the channels, and i ends on a multiple of 4 as the tail
// needs.
SquareSums squareSums (const float* left, const float* right, int n) noexcept
{
    constexpr int lanes = 4;
    SquareSums sums;
    int i = 0;

   #if defined(__SSE2__) || defined(_M_X64)
    // (The same sums, two lanes to a register.)
    __m128d leftLow = _mm_setzero_pd(), leftHigh = _mm_setzero_pd(), rightLow = _mm_setzero_pd(),
            rightHigh = _mm_setzero_pd();

    for (; i + lanes <= n; i += lanes)
    {
        // Unaligned loads, since the start of a channel's data need not sit on a 16-byte boundary,
        // above all for a piece that begins inside a longer block.
        const auto l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
        const auto ll = _mm_mul_ps (l, l), rr = _mm_mul_ps (r, r);
        // The conversion to double takes the two lower floats of a register. The two upper ones
        // are first moved down by _mm_movehl_ps, so samples i and i + 1 go to the low pair of sums
        // and i + 2 and i + 3 to the high pair.
        leftLow = _mm_add_pd (leftLow, _mm_cvtps_pd (ll));
        leftHigh = _mm_add_pd (leftHigh, _mm_cvtps_pd (_mm_movehl_ps (ll, ll)));
        rightLow = _mm_add_pd (rightLow, _mm_cvtps_pd (rr));
        rightHigh = _mm_add_pd (rightHigh, _mm_cvtps_pd (_mm_movehl_ps (rr, rr)));
    }

    // The low pair belongs in sums 0 and 1 and the high pair in 2 and 3. Storing them elsewhere
    // would make the tail add its samples to the wrong sums.
    _mm_storeu_pd (sums.left, leftLow);
    _mm_storeu_pd (sums.left + 2, leftHigh);
    _mm_storeu_pd (sums.right, rightLow);
    _mm_storeu_pd (sums.right + 2, rightHigh);
   #else
    for (; i + lanes <= n; i += lanes)
    {
        for (int k = 0; k < lanes; ++k)
        {
            const float l = left[i + k] * left[i + k], r = right[i + k] * right[i + k];
            sums.left[k] += l;
            sums.right[k] += r;
        }
    }
   #endif

    addSquaresTail (sums, left, right, i, n);
    return sums;
}

#if ZELV_HAS_AVX2_FORM
// The same sums, the four of a channel in one register.
ZELV_AVX2_FUNCTION SquareSums squareSumsAvx2 (const float* left, const float* right, int n) noexcept
{
    // Must run only on a processor with AVX2; rmsLevels asks ZelvSimd::useAvx2() before calling
    // it.
    __m256d sumsLeft = _mm256_setzero_pd(), sumsRight = _mm256_setzero_pd();
    int i = 0;

    // (Eight squares a channel at a time, added in their two fours one after the other.)
    for (; i + 8 <= n; i += 8)
    {
        const auto l = _mm256_loadu_ps (left + i), r = _mm256_loadu_ps (right + i);
        const auto ll = _mm256_mul_ps (l, l), rr = _mm256_mul_ps (r, r);
        // The lower four squares are added before the upper four, so sample i + 4 reaches sum 0
        // after sample i, just as in the loops that take four at a time.
        sumsLeft = _mm256_add_pd (sumsLeft, _mm256_cvtps_pd (_mm256_castps256_ps128 (ll)));
        sumsRight = _mm256_add_pd (sumsRight, _mm256_cvtps_pd (_mm256_castps256_ps128 (rr)));
        sumsLeft = _mm256_add_pd (sumsLeft, _mm256_cvtps_pd (_mm256_extractf128_ps (ll, 1)));
        sumsRight = _mm256_add_pd (sumsRight, _mm256_cvtps_pd (_mm256_extractf128_ps (rr, 1)));
    }

    // Runs at most once, since fewer than eight samples remain. It brings i to the last multiple
    // of 4, which leaves the tail no more than three samples: with n = 15, eight are taken above,
    // four here and three by the tail.
    for (; i + 4 <= n; i += 4)
    {
        const auto l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
        sumsLeft = _mm256_add_pd (sumsLeft, _mm256_cvtps_pd (_mm_mul_ps (l, l)));
        sumsRight = _mm256_add_pd (sumsRight, _mm256_cvtps_pd (_mm_mul_ps (r, r)));
    }

    SquareSums sums;
    _mm256_storeu_pd (sums.left, sumsLeft);
    _mm256_storeu_pd (sums.right, sumsRight);
    addSquaresTail (sums, left, right, i, n);
    return sums;
}
#endif

// The RMS levels of two channels (the same one twice for mono) in one pass (the meter's steps and
// the silence threshold do not see the order of the sums).
std::pair<float, float> rmsLevels (const juce::AudioBuffer<float>& buffer, int numOutputChannels, int n)
{
    // A cleared buffer is known to be silent without reading it. An n of 0 has to leave here too,
    // because the sums are divided by n below.
    if (buffer.hasBeenCleared() || n <= 0 || buffer.getNumChannels() == 0)
        return { 0.0f, 0.0f };

    const float* left = buffer.getReadPointer (0);
    // With one output channel, or a buffer of one channel, the right level is worked out from
    // channel 0 again, so callers get a pair in either case.
    const float* right = buffer.getReadPointer (numOutputChannels > 1 && buffer.getNumChannels() > 1 ? 1 : 0);
   #if ZELV_HAS_AVX2_FORM
    const auto sums = ZelvSimd::useAvx2() ? squareSumsAvx2 (left, right, n) : squareSums (left, right, n);
   #else
    const auto sums = squareSums (left, right, n);
   #endif
    // Mean square and then its root. Four samples of 0.5 give four squares of 0.25, a sum of 1.0,
    // a mean of 0.25 and a level of 0.5.
    const double sumLeft = (sums.left[0] + sums.left[1]) + (sums.left[2] + sums.left[3]);
    const double sumRight = (sums.right[0] + sums.right[1]) + (sums.right[2] + sums.right[3]);
    return { (float) std::sqrt (sumLeft / n), (float) std::sqrt (sumRight / n) };
}

// Two voice channels at their gains, sample by sample: out = a * ga, or a * ga + b * gb where b
// is given (as the buffer's copy and add with multiply would leave them). out is neither a nor b.
void writeScaledPlain (float* __restrict out, const float* __restrict a, float ga, const float* __restrict b, float gb,
                  int n) noexcept
{
    // The test stands outside the loops so that the choice is made once a call and each loop stays
    // simple enough to vectorise. gb is not read where b is null.
    if (b == nullptr)
        for (int i = 0; i < n; ++i)
            out[i] = a[i] * ga;
    else
        for (int i = 0; i < n; ++i)
            out[i] = a[i] * ga + b[i] * gb;
}

// Adds channels at their gains to dest in one pass: dest + a * ga, then + b * gb where b is given
// (the sums two passes of the buffer's addFrom would leave). dest is neither a nor b.
void addScaledPlain (float* __restrict dest, const float* __restrict a, float ga, const float* __restrict b, float gb,
                int n) noexcept
{
    // The brackets in the second loop fix the order of the additions. Float sums depend on their
    // order, so adding the two products together first could give a slightly different result from
    // two separate passes.
    if (b == nullptr)
        for (int i = 0; i < n; ++i)
            dest[i] = dest[i] + a[i] * ga;
    else
        for (int i = 0; i < n; ++i)
            dest[i] = (dest[i] + a[i] * ga) + b[i] * gb;
}

#if ZELV_HAS_AVX2_FORM
// Same contract as the plain form, eight samples at a time. Products and sums are separate
// instructions, in the order of the plain expression, rather than one fused step that would round
// differently.
ZELV_AVX2_FUNCTION void writeScaledAvx2 (float* out, const float* a, float ga, const float* b, float gb, int n) noexcept
{
    const auto wa = _mm256_set1_ps (ga), wb = _mm256_set1_ps (gb);
    int i = 0;

    if (b == nullptr)
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (out + i, _mm256_mul_ps (_mm256_loadu_ps (a + i), wa));
    else
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (out + i, _mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (a + i), wa),
                                                      _mm256_mul_ps (_mm256_loadu_ps (b + i), wb)));

    // Zero to seven samples remain for the plain form. A null b has to be handed on as null and
    // not as b + i, because the plain form chooses its loop by that test.
    writeScaledPlain (out + i, a + i, ga, b != nullptr ? b + i : nullptr, gb, n - i);
}

// Adds eight samples at a time in the order (dest + a * ga) + b * gb, then leaves the remainder to
// the plain form under the same rule for a null b.
ZELV_AVX2_FUNCTION void addScaledAvx2 (float* dest, const float* a, float ga, const float* b, float gb, int n) noexcept
{
    const auto wa = _mm256_set1_ps (ga), wb = _mm256_set1_ps (gb);
    int i = 0;

    if (b == nullptr)
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (dest + i, _mm256_add_ps (_mm256_loadu_ps (dest + i), _mm256_mul_ps (_mm256_loadu_ps (a + i), wa)));
    else
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_ps (dest + i, _mm256_add_ps (_mm256_add_ps (_mm256_loadu_ps (dest + i),
                                                                      _mm256_mul_ps (_mm256_loadu_ps (a + i), wa)),
                                                       _mm256_mul_ps (_mm256_loadu_ps (b + i), wb)));

    addScaledPlain (dest + i, a + i, ga, b != nullptr ? b + i : nullptr, gb, n - i);
}
#else
// Without an AVX2 form both names stand for the plain kernels, so the calls of runScaled need no
// conditional code and either choice runs the same loop.
constexpr auto writeScaledAvx2 = writeScaledPlain;
constexpr auto addScaledAvx2 = addScaledPlain;
#endif

using ScaledKernel = void (*) (float*, const float*, float, const float*, float, int) noexcept;

// One of the two kernels in the form the block runs.
void runScaled (bool avx2, ScaledKernel plain, ScaledKernel wide, float* out, const float* a, float ga, const float* b,
                float gb, int n) noexcept
{
    (avx2 ? wide : plain) (out, a, ga, b, gb, n);
}
}

//==============================================================================
ZelvSource::ZelvSource (ZelvContext& c)
    : context (c), standalone (ZelvDeliverable::isStandalone())
{
    JUCE_ASSERT_MESSAGE_THREAD

    chanterBuffer.setSize (2, initialBufferSize);
    secondVoiceBuffer.setSize (2, initialBufferSize);
    droneBuffer.setSize (2, initialBufferSize);
    auxiliaryBuffer.setSize (2, initialBufferSize);
    // The largest piece renderBlock may be given. It has to stay within the length of the four
    // buffers just sized; ensureBufferSize keeps the two in step later.
    workBlockSize = initialBufferSize;
    // Reserved here so that collecting events on the audio thread does not allocate: addBlockEvent
    // refuses an event that would go past this many bytes.
    blockEvents.ensureSize (blockEventBytes);
    // Notes of the on-screen keyboard state go into a queue and not straight to the voices;
    // takeKeyboardNotes picks them up at the start of a block.
    keyboardState.addListener (&keyboardQueue);

    // These pointers must be set before bindParameters, which looks everything up through registry
    // and globalSettings without testing them for null.
    globalSettings = context.globalSettings;
    registry = context.getParameterRegistry();
    translation = context.getTranslation();
    library = context.library;
    userFolder = ZelvContext::userDataFolder();

    // Has to come before the recorder, whose Parameters copy the pointers bound here, and before
    // the instruments are initialised, which reads and sets parameters.
    bindParameters();
    presets = std::make_unique<ZelvPresetSelection> (*registry, *this, juce::File (userFolder));

    recorder = std::make_unique<ZelvRecorder> (
        ZelvRecorder::Parameters { audioRecorderIsRecording, audioRecorderAutoStop, playerIsRecording, metronomeOn,
                                   metronomeTempo, playerLastFile, playerDetune },
        translation, juce::File (ZelvContext::tempFolder()));
    // The question does not wait for its answer: it comes back through confirmationAnswered, which
    // starts the recording when the answer is 1.
    recorder->setOverwriteQuestion ([this]
    {
        context.showConfirmation ("_overwrite_tempo_confirmation", "_do_you_want_to_overwrite_your_temporory_recording",
                                  "_yes", "_no", this);
    });

    // The chain, in creation order.
    effects.push_back (chanterReverb = new ZelvReverb (*registry, true));
    // The list owns the effects: the destructor deletes them through it. The named members are
    // second pointers to the same objects, for the chains that call them one by one, and must not
    // be deleted themselves.
    effects.push_back (droneReverb = new ZelvReverb (*registry, false));
    effects.push_back (chanterEqualiser = new ZelvEQ (*registry, true));
    effects.push_back (droneEqualiser = new ZelvEQ (*registry, false));
    effects.push_back (spreader = new ZelvSpreader (*registry));
    effects.push_back (delay = new ZelvDelay (*registry));
    effects.push_back (flanger = new ZelvFlanger (*registry));
    effects.push_back (vibrato = new ZelvVibrato (*registry));
    effects.push_back (humanize = new ZelvHumanize (*registry, humanizeFactors));

    midiMapper = context.midiMapper;

    // The metronome and the tune reader are created for the standalone application alone. The rest
    // of the code tests both pointers for null, and a plugin takes those branches.
    if (standalone && globalSettings != nullptr)
    {
        auto* package = library->addMemoryPackage (BinaryData::metronome_package_zip, BinaryData::metronome_package_zipSize);
        metronome = new Metronome (*globalSettings, package, this);

        tuneReader = new BWWandMIDIReader (context);
        // The two functions read tuneReader when they are called, so the recorder that holds them
        // has to be gone before the reader is deleted; the destructor resets the recorder first.
        recorder->setTunePlayer ({ [this] { return tuneReader->isReady(); },
                                   [this] (const juce::File& file) { tuneReader->loadFile (file); } });
    }

    presets->setRenderMuted (false);
    // Set before initialiseInstruments, which reads this text as the remembered preset name and
    // passes it on when it asks for the start preset.
    presetName->setValue ("no_preset_loaded", false);

    // Creates the voices, so whatever follows may count on them. The library is not scanned again
    // here.
    initialiseInstruments (false);

    // The mapper is told of the engine after the voices exist, because events it maps lead to
    // notes on the chanter.
    if (midiMapper != nullptr)
        midiMapper->setSource (this);

    if (standalone)
        recorder->startWriterThread();

    // The starting preset (or the local adjustments) is applied before the constructor returns;
    // the preset selection's timer then watches the list and runs the later loads.
    presets->runStartupLoad();
}

// The order matters: silence the render, close the recorder, stop listening, save, then delete
// what the saving and the render relied on. Parameters are released last, since they can outlive
// the engine.
ZelvSource::~ZelvSource()
{
    JUCE_ASSERT_MESSAGE_THREAD

    {
        const StructuralChange change (*this);
        presets->setRenderMuted (true);
    }

    // The recorder flushes and closes a running recording before its thread stops, and deletes the
    // temporary MIDI recording.
    recorder.reset();

    // These three are listened to and not owned, so releaseParameters, which clears owners, does
    // not cover them. Left registered, they would call a deleted engine on their next change.
    if (audioOutputType != nullptr)
        audioOutputType->removeChangeListener (this);
    if (metronomeBeat != nullptr)
        metronomeBeat->removeChangeListener (this);
    if (midiVelocity != nullptr)
        midiVelocity->removeChangeListener (this);

    // Must come before presets.reset(), because the saving goes through the preset selection's
    // host state.
    if (standalone)
        saveLocalAdjustments();

    // Held to the end of the destructor body, so that a block arriving meanwhile finds the change
    // counted and returns silence instead of touching voices or effects being deleted.
    const StructuralChange change (*this);
    keyboardState.removeListener (&keyboardQueue);
    // The preset selection was built with a reference to this engine, so it goes while the voices
    // and effects are still there.
    presets.reset();
    deleteVoices();
    delete metronome;
    metronome = nullptr;
    delete tuneReader;
    tuneReader = nullptr;
    // Deleted in the reverse of their creation order; the list is then emptied so that no deleted
    // pointer stays in it.
    for (auto it = effects.rbegin(); it != effects.rend(); ++it)
        delete *it;
    effects.clear();
    releaseParameters();
}

//==============================================================================
void ZelvSource::bindParameters()
{
    // Parameters passed through claim report their changes to the engine, and react handles those
    // that need more than being read. The others are looked up so that they can be read or set,
    // or, for three of them, listened to as change broadcasters.
    auto& r = *registry;
    jassert (globalSettings != nullptr);
    auto& g = *globalSettings;

    needInit = g.getBoolParameter (NEED_INIT);
    automationOn = claim (r.getBoolParameter (AUTOMATION_ON), this);
    volume = claim (r.getDoubleParameter (VOLUME), this);
    balance = claim (r.getDoubleParameter (BALANCE), this);
    gain = claim (r.getDoubleParameter (GAIN), this);
    presetModified = claim (r.getBoolParameter (PRESET_MODIFIED), this);
    presetUser = claim (r.getBoolParameter (PRESET_USER), this);
    presetFactory = claim (r.getBoolParameter (PRESET_FACTORY), this);
    presetName = claim (r.getStringParameter (PRESET_NAME), this);
    presetImage = claim (r.getStringParameter (PRESET_IMAGE), this);
    presetFolder = claim (r.getStringParameter (PRESET_FOLDER), this);
    presetList = claim (r.getStringEnumParameter (PRESET_LIST), this);
    presetFolderChooserList = claim (r.getStringEnumParameter (PRESET_FOLDER_CHOOSER_LIST), this);
    presetChooserList = claim (r.getStringEnumParameter (PRESET_CHOOSER_LIST), this);
    presetListPlug = claim (r.getStringEnumParameter (PRESET_LIST_PLUG), this);
    override_ = claim (r.getBoolParameter (OVERRIDE), this);
    la440 = claim (r.getBoolParameter (LA440), this);
    la3Frequency = claim (r.getDoubleParameter (LA3_FREQUENCY), this);
    tone = claim (r.getDoubleParameter (TONE), this);
    tempered = claim (r.getBoolParameter (TEMPERED), this);
    chtMute = claim (r.getBoolParameter (CHT_MUTE), this);
    pitchbend = claim (r.getDoubleParameter (PITCHBEND), this);
    pitchbendUp = claim (r.getDoubleParameter (PITCHBENDUP), this);
    pitchbendDown = claim (r.getDoubleParameter (PITCHBENDDOWN), this);
    droneOnGen = claim (r.getBoolParameter (DRONE_ON_GEN), this);
    droneOnShort = claim (r.getBoolParameter (DRONE_ON_SHORT), this);
    droneOn = claim (r.getBoolParameter (DRONE_ON), this);
    droneOnPending = claim (r.getBoolParameter (DRONE_ON_PENDING), this);
    fondTuning = claim (r.getDoubleParameter (FOND_TUNING), this);
    levelLeft = claim (r.getDoubleParameter (LEVEL_LEFT), this);
    levelRight = claim (r.getDoubleParameter (LEVEL_RIGHT), this);
    playerIsRecording = claim (r.getBoolParameter (PLAYER_ISRECORDING), this);
    audioRecorderAutoStop = claim (r.getBoolParameter (AUDIO_RECORDER_AUTO_STOP), this);
    audioRecorderIsRecording = claim (r.getBoolParameter (AUDIO_RECORDER_ISRECORDING), this);
    currentNoteParameter = claim (r.getNoteParameter (CURRENT_NOTE), this);
    midiLastImportExport = claim (r.getStringParameter (MIDI_LAST_IMPORT_EXPORT), this);
    nextNote = claim (r.getNoteParameter (NEXT_NOTE), this);

    // These three arrive in changeListenerCallback. A parameter added here needs its
    // removeChangeListener in the destructor.
    audioOutputType = g.getStringEnumParameter (AUDIO_OUTPUT_TYPE);
    metronomeBeat = g.getDoubleParameter (METRONOME_BEAT);
    midiVelocity = r.getBoolParameter (MIDI_VELOCITY);
    audioOutputType->addChangeListener (this);
    metronomeBeat->addChangeListener (this);
    midiVelocity->addChangeListener (this);

    // Not claimed: a change of one of these does not come to react through the engine. The render
    // code and the recorder read the current value when they need it.
    pitchbendEmphasizer = r.getDoubleParameter (PITCHBEND_EMPHASIZER);
    midiPitchbendRange = r.getDoubleParameter (MIDI_PITCHBEND_RANGE);
    fondamental = r.getNoteParameter (FONDAMENTAL);
    revChtOn = r.getBoolParameter (REV_CHT_ON);
    revDroOn = r.getBoolParameter (REV_DRO_ON);
    humanizeTone = r.getDoubleParameter (HUMANIZE_TONE);
    humanizeVolume = r.getDoubleParameter (HUMANIZE_VOLUME);
    humanizeRate = r.getDoubleParameter (HUMANIZE_RATE);
    humanizeOn = r.getBoolParameter (HUMANIZE_ON);
    spreadOn = r.getBoolParameter (SPREAD_ON);
    metronomeOn = g.getBoolParameter (METRONOME_ON);
    metronomeTempo = g.getDoubleParameter (METRONOME_TEMPO);
    valveOn = r.getBoolParameter (VALVE_ON);
    chanterSecondActive = r.getBoolParameter (CHANTER_SECOND_ACTIVE);
    chanterSecondPresence = r.getDoubleParameter (CHANTER_SECOND_PRESENCE);
    playerIsPlaying = r.getBoolParameter (PLAYER_ISPLAYING);
    chanterList = r.getStringEnumParameter (CHANTER_LIST);
    playerDetune = g.getDoubleParameter (PLAYER_DETUNE);
    playerLastFile = g.getStringParameter (PLAYER_LAST_FILE);
    droneAutoOnOff = r.getBoolParameter (DRONE_AUTO_ON_OFF);
    midiHoldTime = r.getDoubleParameter (MIDI_HOLDTIME);
    midiLastEvent = r.getStringParameter (MIDI_LAST_EVENT);
}

// Goes through the whole registry and compares owners instead of naming members, so a registry
// parameter that is newly claimed in bindParameters is covered without a change here.
void ZelvSource::releaseParameters()
{
    // Parameters outliving the engine (host-visible ones the processor deletes) must not call it.
    for (int i = 0; i < registry->getNumParameters(); ++i)
        if (auto* p = registry->getParameter (i); p->getOwner() == this)
            p->setOwner (nullptr);
}

//==============================================================================
void ZelvSource::parameterChanged (ZelvParameter* p)
{
    // Off the audio thread the reaction runs at once. On it, react may touch voices that another
    // thread is rebuilding, so a hold is needed first; inside processBlock the hold is already
    // there and the nested one succeeds at once.
    if (! ZelvAudioThread::isCurrent())
    {
        react (p);
        return;
    }

    // The voices may be going while the structure changes: the message thread reacts afterwards.
    if (! enterAudioWork())
    {
        // enterAudioWork has already taken its count back when it fails, so this way out must not
        // call exitAudioWork.
        p->handReactionToMessageThread();
        return;
    }

    react (p);
    exitAudioWork();
}

// A row of separate tests and not a chain of else branches, since one parameter can need several
// of them. Many branches set other parameters, so they compare the value first: that stops two
// linked parameters from setting each other without end.
void ZelvSource::react (ZelvParameter* p)
{
    // The volume does not mark the preset as modified, unlike gain and balance below: it is kept
    // with the saved adjustments.
    if (p == volume)
        presets->getHostState().scheduleSave();

    if (p == la440)
    {
        if (la440->getBoolValue())
        {
            // The override is switched on before the frequency changes, because the la3Frequency
            // branch marks the preset as modified when it finds the override off.
            if (! override_->getBoolValue())
                override_->setBoolValue (true, true, false);
            la3Frequency->setSnappedValue (440.0, false, false);
        }
        else
        {
            // The override has to be off before applyTuning. With it on, a call that does not come
            // from the user ignores the factor passed and works one out from la3Frequency, and the
            // 1.0 would have no effect.
            if (override_->getBoolValue())
                override_->setBoolValue (false, true, false);
            applyTuning (1.0, false);
        }
        saveLocalAdjustments();
    }

    if (p == override_)
    {
        // Without the override the tuning counts as part of the preset, so leaving it is a change
        // of the preset.
        if (! override_->getBoolValue())
            presetModified->setBoolValue (true, false, false);
        saveLocalAdjustments();
    }

    if (p == tempered)
    {
        if (chanter != nullptr)
            chanter->setTempered (tempered->getBoolValue());
        saveLocalAdjustments();
    }

    // A bend factor of 1 is no bend, so a note asked for from the on-screen controls starts at its
    // plain pitch.
    if (p == nextNote)
        pitchbend->setSnappedValue (1.0, true, false);

    if (p == gain || p == balance)
        presetModified->setBoolValue (true, false, false);

    if (p == la3Frequency)
    {
        if (! override_->getBoolValue())
            presetModified->setBoolValue (true, false, false);
        else
            presets->getHostState().scheduleSave();

        // The 440 switch follows the frequency: 440.0005 Hz counts as 440 and 440.01 Hz does not.
        // The comparison below keeps the switch and the frequency from answering each other
        // endlessly.
        const auto is440 = std::abs (la3Frequency->getDoubleValue() - 440.0) <= 0.001;
        if (la440->getBoolValue() != is440)
            la440->setBoolValue (is440, true, false);
        retune();
    }

    if (p == tone)
    {
        applyTransposition (false);
        presetModified->setBoolValue (true, false, false);
    }

    if (p == droneOnGen)
    {
        // setDronesOn sets droneOnGen only where it differs, so calling it from the reaction to
        // that same parameter does not come round again.
        setDronesOn (droneOnGen->getBoolValue(), false);
        if (! standalone && automationOn->getBoolValue() && droneOn->getBoolValue() != droneOnGen->getBoolValue())
            droneOn->setBoolValue (droneOnGen->getBoolValue(), true, false);
    }

    // In a plugin the two drone switches act while automationOn is set, which followHostTransport
    // ties to the host playing. While the host is stopped they just keep their value, and the next
    // start of the transport reads it.
    const bool switchesAct = standalone || automationOn->getBoolValue();

    if (p == droneOnShort && switchesAct)
        setDronesOn (droneOnShort->getBoolValue(), true);

    if (p == droneOn && switchesAct)
        setDronesOn (droneOn->getBoolValue(), false);

    // Files are opened and written on the message thread only.
    if (p == audioRecorderIsRecording)
        recorder->requestAudioToggle();

    if (p == playerIsRecording)
        recorder->requestMidiToggle();

    // A folder clicked in the preset chooser narrows its preset list to that folder.
    if (p == presetFolderChooserList)
        presets->requestChooserFolderRefill();
}

void ZelvSource::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == metronomeBeat)
    {
        // The beat is a double, so its return to the first beat is tested with a small tolerance
        // instead of an exact 0.
        if (std::abs (metronomeBeat->getDoubleValue()) < 0.0001)
            recorder->metronomeBeatRestarted();
    }
    else if (source == audioOutputType)
    {
        applyOutputType();
    }
    else if (source == midiVelocity)
    {
        // Without this the gain of the last note played with velocity would stay on the chanter
        // until another note-on replaced it.
        if (! midiVelocity->getBoolValue())
            velocityGain = 1.0f;
    }
}

void ZelvSource::confirmationAnswered (int answer)
{
    // Any answer other than 1 leaves the existing recording alone.
    if (answer == 1)
        startMidiRecording();
}

//==============================================================================
double ZelvSource::referenceFrequency() const
{
    // The chanter's own reference is the base of the tuning arithmetic. With no chanter, 440 keeps
    // the divisions by this value in retune and applyTuning valid.
    if (chanter != nullptr)
        return chanter->getReferenceFrequency();
    return 440.0;
}

double ZelvSource::fundamentalToA() const
{
    // The ratio from the fundamental note up to A, MIDI note 69, in equal semitones. For a
    // fundamental of 58 the distance is 11 semitones and the ratio 2^(11/12), about 1.8877.
    return std::pow (2.0, (69 - fondamental->getNote()) / 12.0);
}

void ZelvSource::retune()
{
    // The factor that brings A to the wanted frequency. With a reference of 233.08 Hz and a ratio
    // of 1.8877, A sits at about 440 Hz, so a wanted 442 Hz gives a factor of about 1.0045.
    applyTuning (la3Frequency->getDoubleValue() / (fundamentalToA() * referenceFrequency()), true);
}

// Every tuning change ends here: the factor goes to both voices, and the two frequency parameters
// are set to match. fromUser tells a frequency set by hand from one that follows from a preset, a
// transposition or the 440 switch.
void ZelvSource::applyTuning (double factor, bool fromUser)
{
    const auto reference = referenceFrequency();

    // While the override is on, the frequency the user set wins: the factor passed in is replaced
    // by the one that keeps la3Frequency where it is, whatever the chanter's reference is now.
    if (override_->getBoolValue() && ! fromUser)
        factor = la3Frequency->getDoubleValue() / reference / fundamentalToA();

    // Steps of one millionth or less are ignored, so that the voices are not retuned for rounding
    // noise when a frequency has been worked out from the factor and back again.
    if (std::abs (factor - tuningFactor.load()) > 1.0e-6)
    {
        tuningFactor = factor;
        if (chanter != nullptr)
            chanter->setTuningFactor (factor);
        if (drones != nullptr)
            drones->setTuningFactor (factor);
    }

    fondTuning->setSnappedValue (reference * factor, true, false);
    // The inverse of retune: A's frequency from the fundamental ratio, the reference and the
    // stored factor.
    la3Frequency->setSnappedValue (fundamentalToA() * reference * tuningFactor.load(), true, false);

    // A retuning by hand belongs to the preset when the override is off. Changes that follow from
    // something else do not mark it here.
    if (fromUser && ! override_->getBoolValue())
        presetModified->setBoolValue (true, false, false);
}

void ZelvSource::applyTransposition (bool)
{
    const auto t = (int) tone->getDoubleValue(); // towards zero: 2.7 is 2, -2.7 is -2

    if (chanter != nullptr)
        chanter->setTransposition (t);

    if (midiMapper != nullptr)
        midiMapper->setTransposition (t);  // the note lists follow on the message thread

    if (drones != nullptr)
        drones->setTransposition (t);

    // Goes through the tuning again with the factor already in use: the frequency parameters are
    // refreshed, and under the override the factor is worked out anew. Passing false keeps this
    // from counting as a tuning by the user.
    applyTuning (tuningFactor.load(), false);
}

void ZelvSource::setDronesOn (bool on, bool shortStart)
{
    // Brings the general switch into line when the call came from another one, such as droneOn or
    // the start of the host's transport. The comparison stops the call that follows from
    // droneOnGen itself from repeating.
    if (droneOnGen->getBoolValue() != on)
        droneOnGen->setBoolValue (on, true, false);

    if (drones != nullptr)
    {
        if (on)
            drones->startVoice (! shortStart);
        else
            drones->stopAllNotes();
    }

    // An armed audio recording starts with the drones. When they go off, the recorder is told
    // whether anything still sounds, so the chanter can keep a recording going.
    if (on)
        startArmedAudioRecording();
    else
        stopAudioRecording (false);
}

void ZelvSource::stopChanter()
{
    if (chanter != nullptr)
        chanter->stopAllNotes();
    // From here the next playable note counts as a first note again: it restarts the chanter
    // voice, the automatic drones and an armed recording through startChanterOnFirstNote.
    waitingForFirstNote = true;
    currentNote = -1;
    stopAudioRecording (false);
}

void ZelvSource::stopAudioRecording (bool force)
{
    // The drones count as sounding by their switch and not by their voice, so callers that want
    // them left out must switch droneOnGen off before calling this.
    recorder->stopAudioRecording (force, droneOnGen->getBoolValue() || chanterSounding());
}

// In the two types that take one channel of each voice, the spread is switched off and locked, and
// sample notes are told to use their first channel. firstChannelOnly belongs to the SampleNote
// class, so it holds for every engine in the process.
void ZelvSource::applyOutputType()
{
    const auto type = audioOutputType->getSelectedValue();

    if (type < chanterLeftDroneRight)
    {
        spreadOn->setEnabled (true);
        SampleNote::firstChannelOnly = false;
    }
    else
    {
        if (spreadOn->getBoolValue())
            spreadOn->setBoolValue (false, true, false);
        spreadOn->setEnabled (false);
        SampleNote::firstChannelOnly = true;
    }
}

void ZelvSource::tapDelayTempo()
{
    // Tells the delay of a tap. The time between taps is counted by renderBlock, which advances
    // the delay's tap clock before it tests for idleness.
    if (delay != nullptr)
        delay->tap();
}

//==============================================================================
bool ZelvSource::chanterSounding() const
{
    return chanter != nullptr && chanter->isSounding();
}

bool ZelvSource::dronesSounding() const
{
    return drones != nullptr && drones->isSounding();
}

// Deleted against the order of creation: the valve was built with the chanter and the drones, and
// the drones with the chanter. The pointers are cleared for the code that tests them. Callers hold
// a StructuralChange, since the render uses these objects without a lock.
void ZelvSource::deleteVoices()
{
    delete valve;
    delete drones;
    delete chanter;
    valve = nullptr;
    drones = nullptr;
    chanter = nullptr;
}

void ZelvSource::fillInstrumentLists()
{
    // Needs both voices: the files of each package are shared out between them, drone files to one
    // and chanter files to the other.
    if (drones == nullptr || chanter == nullptr)
        return;

    for (int i = 0; i < library->getNumPackages(); ++i)
    {
        auto* package = library->getPackage (i);

        for (auto& name : package->droneFiles)
            drones->loadInstrument (name, package);

        for (auto& name : package->chanterFiles)
            chanter->loadInstrument (name, package);
    }
}

void ZelvSource::tellIfNoInstrument() const
{
    // Called after the lists are filled; before that the count would be 0 for a sound library too.
    if (chanter == nullptr || chanter->getNumInstruments() > 0)
        return;

    juce::StringArray folders;

    for (const auto& folder : library->getFolders())
        folders.add (folder.quoted());

    // The folders are part of the key, so the notice is tied to the set of folders that was
    // searched.
    ZelvNotices::notifyOnce ("no instrument " + folders.joinIntoString (" "), juce::MessageBoxIconType::WarningIcon,
                             "Library missing",
                             "No chanter was found in the instrument library (" + folders.joinIntoString (", ")
                                 + "): the library is missing, empty or damaged, so Zelvane cannot sound. "
                                   "Installing Zelvane again puts the library back.");
}

// Deletes and rebuilds the voices, fills their instrument lists and asks for the start preset. The
// render mute it sets is still on when it returns, so the new voices stay unheard until the preset
// side lifts it. Their rate and block size are not set here: reloadInstruments calls prepareToPlay
// afterwards.
void ZelvSource::initialiseInstruments (bool rescanLibrary)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const StructuralChange change (*this);
    presets->setRenderMuted (true);

    droneOnGen->setBoolValue (false, false, false);
    presets->getHostState().setInitialised (false);

    tuningFactor = 1.0;
    velocityGain = 1.0f;
    humanizeFactors.reset();
    peakLeft = peakRight = 0.0f;
    meterTime = 0.0;
    // isIdle wants strictly more than idleSeconds, so starting at the limit means that the first
    // silent block counted by updateMeters is enough to let the engine rest.
    silenceSeconds = idleSeconds;
    // A starting value: readBlockControls replaces it from the parameter at the next piece
    // rendered.
    holdTime = 0.1;
    currentNote = -1;
    waitingForFirstNote = true;

    deleteVoices();

    // The chanter comes first because the drones take it as an argument, and the valve takes both.
    chanter = new ZelvChanterSource (context);
    drones = new ZelvDroneSource (context, chanter);
    auto* valvePackage = library->addMemoryPackage (BinaryData::valve_package_zip, BinaryData::valve_package_zipSize);
    valve = new EffectSource (chanter, drones, *registry, valvePackage);

    // Read before the lists are refilled, so that the preset in use can be looked for by name
    // among the new entries.
    const auto rememberedName = presetName->getText();

    // The old voices are gone by now. A sample definition keeps a plain pointer to its package and
    // does not own it, so definitions must not outlive a change of the packages.
    if (rescanLibrary)
        library->rescan();

    fillInstrumentLists();
    tellIfNoInstrument();
    presets->readListsAndRequestStartPreset (*library, rememberedName);

    applyOutputType();
    presets->getHostState().setInitialised (true);
}

// The mute goes on and the state is marked before the rebuilding starts. The StructuralChange
// taken here and the one in initialiseInstruments nest, because changes are counted and not
// flagged.
void ZelvSource::reloadInstruments (bool rescanLibrary)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const StructuralChange change (*this);
    presets->setRenderMuted (true);
    presets->getHostState().markStateChanged();
    initialiseInstruments (rescanLibrary);
    // The voices are new objects and know neither rate nor block size, so the stored values are
    // applied again.
    prepareToPlay (blockSize.load(), sampleRate.load());
}

void ZelvSource::prepareToPlay (int block, double rate)
{
    const StructuralChange change (*this);

    // The rate is a divisor in the meter and hold-time arithmetic, so a missing one is replaced by
    // 44100.
    if (rate <= 0.0)
        rate = 44100.0;
    // A block size of 0 would become the step of the loop in processBlock, which would then not
    // advance.
    block = juce::jmax (1, block);

    sampleRate = rate;
    blockSize = block;
    recorder->setSampleRate (rate);
    reset (rate);

    // Cast to their common base so that the three fit in one list; a voice that does not exist is
    // passed over.
    for (auto* voice : { (ZelvVoiceSource*) chanter, (ZelvVoiceSource*) drones, (ZelvVoiceSource*) valve })
        if (voice != nullptr)
            voice->prepareToPlay (block, rate);
    if (metronome != nullptr)
        metronome->prepareToPlay (block, rate);

    for (auto* effect : effects)
    {
        effect->setSampleRate (rate);
        effect->setBlockSize (block);
    }

    ensureBufferSize (block);
}

// Gives the four buffers two channels of twice n samples, while pieces are limited to n: a block
// size of 512 makes buffers of 1024 and pieces of at most 512. The last argument lets setSize
// reuse memory that is large enough. The contents do not survive, so it must not run during a
// render.
void ZelvSource::ensureBufferSize (int n)
{
    for (auto* buffer : { &chanterBuffer, &secondVoiceBuffer, &droneBuffer, &auxiliaryBuffer })
        if (buffer->getNumChannels() != 2 || buffer->getNumSamples() != 2 * n)
            buffer->setSize (2, 2 * n, false, false, true);

    workBlockSize = n;
}

void ZelvSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Takes the messages due in this block out of the queue and drops them; the sound itself comes
    // from processBlock.
    juce::MidiBuffer dropped;
    removeNextBlockOfMessages (dropped, info.numSamples);
}

//==============================================================================
void ZelvSource::timerCallback()
{
    presets->tick();
}

ZelvSource::StructuralChange::StructuralChange (ZelvSource& s) : source (s)
{
    // Counted before the audio work is looked at; enterAudioWork does the reverse, so the two
    // sides cannot miss each other. A count and not a flag, because changes nest. The wait below
    // is left out when the change is made on the render thread itself, which would otherwise wait
    // for its own hold to end.
    source.structuralChanges.fetch_add (1);

    // A block that started before the change finishes first; later ones see the change and stay silent.
    if (source.renderThread.load() != juce::Thread::getCurrentThreadId())
        while (source.audioWorkDepth.load() != 0)
            juce::Thread::yield();
}

ZelvSource::StructuralChange::~StructuralChange()
{
    // Rendering resumes when the last of the nested changes has gone.
    source.structuralChanges.fetch_sub (1);
}

bool ZelvSource::isRenderMuted() const
{
    return presets->isRenderSilent();
}

//==============================================================================
void ZelvSource::KeyboardQueue::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    push (juce::MidiMessage::noteOn (channel, note, velocity));
}

void ZelvSource::KeyboardQueue::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    push (juce::MidiMessage::noteOff (channel, note, velocity));
}

void ZelvSource::KeyboardQueue::push (const juce::MidiMessage& message)
{
    // One message is one slot, so the write does not wrap and the second block of the scope can be
    // ignored. When the queue is full blockSize1 is 0 and the note is dropped, since waiting could
    // block the caller. The slot becomes visible to the reader when the scope ends, after the
    // message has been stored.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 > 0)
        messages[(size_t) scope.startIndex1] = message;
}

//==============================================================================
float ZelvSource::levelToMeter (float level)
{
    // Maps decibels to whole steps of 3 dB, with 0 dB at step 7. A level of 0.5 is about -6.02 dB,
    // gives 14.98 / 3 = 4.99 and shows 5; 0.1 is -20 dB and shows 0. Very small levels count as
    // -60 dB, which avoids the logarithm of 0. Nothing limits the top: a level of 2 gives 9.
    const auto dB = (double) level < 1.0e-6 ? -60.0 : 20.0 * std::log ((double) level) / std::log (10.0);
    return (float) juce::jmax (0.0, std::round ((dB + 21.0) * 7.0 / 21.0));
}

void ZelvSource::silence (juce::AudioBuffer<float>& output)
{
    if (! output.hasBeenCleared())
        output.clear();
}

inline bool ZelvSource::isIdle (const PieceEvents& events) const
{
    // The first piece of a block is kept out of the idle state by any event of the block.
    const bool noEvents = events.first ? events.buffer->isEmpty() : events.isEmpty();
    // All of these must hold before rendering is skipped. The silence time covers what follows the
    // last note, such as echoes and reverb: the output has to have been silent for longer than
    // idleSeconds. A nextNote of -2, a release, keeps the engine awake just as a note does.
    return noEvents && ! playerIsPlaying->getBoolValue() && ! chanterSounding() && ! dronesSounding()
           && presets->getPendingPresetId() == -1 && nextNote->getNote() == -1 && ! metronomeOn->getBoolValue()
           && silenceSeconds > idleSeconds;
}

void ZelvSource::publishNote (int note)
{
    // Limited to -2 to 127, the span of MIDI notes plus the two negative codes used for release
    // and no note. The parameter is written only on a change, since this runs several times a
    // block.
    note = juce::jlimit (-2, 127, note);
    if (currentNoteParameter->getNote() != note)
        currentNoteParameter->setNote (note, false);
}

// True means a hold is counted and must be ended by exitAudioWork; false means nothing is held and
// the caller must leave the voices alone. A nested call succeeds without looking at the structural
// changes, because the hold already counted makes any new change wait.
inline bool ZelvSource::enterAudioWork() noexcept
{
    // Counted before the changes are looked at, as a structural change counts itself before it
    // looks at this count (both in one total order): one of the two always sees the other.
    if (audioWorkDepth.fetch_add (1) > 0)
        return true;  // within a hold already

    // (Written only when another thread rendered last: the same value again orders nothing.)
    if (const auto self = juce::Thread::getCurrentThreadId(); renderThread.load (std::memory_order_relaxed) != self)
        renderThread = self;

    if (structuralChanges.load() == 0)
        return true;

    // Taken back before returning, or the structural change would wait for a hold that nobody
    // ends.
    audioWorkDepth.fetch_sub (1, std::memory_order_release);
    return false;
}

inline void ZelvSource::exitAudioWork() noexcept
{
    // (Release: a structural change that sees the holds end sees everything they did.)
    audioWorkDepth.fetch_sub (1, std::memory_order_release);
}

// Lets through what the mapper can use: a note-on (0x90, three bytes) passes, and so do start
// (0xfa) and stop (0xfc), while a clock tick (0xf8) and system exclusive (0xf0) do not. Data
// without a status byte, below 0x80, is refused.
bool ZelvSource::isUsedEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes <= 0)
        return false;

    const auto status = data[0];

    // Channel messages, and the start and stop the console shows.
    return (status >= 0x80 && status < 0xf0 && numBytes <= 3) || status == 0xfa || status == 0xfc;
}

// Stores an event in the layout of juce::MidiBuffer without letting the buffer grow past what the
// constructor reserved. Returns false when there is no room, and the event is then not stored.
bool ZelvSource::addBlockEvent (const juce::uint8* data, int numBytes, int samplePosition)
{
    // An event takes its position, its size and its bytes in the buffer.
    constexpr int header = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    auto& bytes = blockEvents.data;
    const int at = bytes.size();

    // Each event costs six bytes of header besides its own, so a three-byte note takes nine.
    if (at + numBytes + header > blockEventBytes)
        return false;

    // The buffer's own addEvent looks for the place from its first event on; an event that comes
    // at or after the last one (every one of a buffer read in order) goes straight to the end.
    if (at > 0 && samplePosition < lastBlockEventPosition)
        return blockEvents.addEvent (data, numBytes, samplePosition);

    bytes.resize (at + header + numBytes);
    auto* d = bytes.begin() + at;
    juce::writeUnaligned<juce::int32> (d, samplePosition);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) numBytes);
    std::memcpy (d + header, data, (size_t) numBytes);
    // Updated when appending and not after an insertion by addEvent above: an event put in before
    // the last one leaves the last one where it was.
    lastBlockEventPosition = samplePosition;
    return true;
}

// Copies the block's useful events, in order, into the engine's own buffer, where the on-screen
// keyboard notes can join them. When the space runs out, the rest of the block's events are left
// out.
void ZelvSource::collectEvents (const juce::MidiBuffer& midi)
{
    blockEvents.clear();
    // Reset along with the buffer; a position left from the last block would send early events the
    // slow way.
    lastBlockEventPosition = 0;

    for (const auto metadata : midi)
        if (isUsedEvent (metadata.data, metadata.numBytes))
            if (! addBlockEvent (metadata.data, metadata.numBytes, metadata.samplePosition))
                break;
}

void ZelvSource::processBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi)
{
    const ZelvAudioThread::RenderScope audioThread;
    // The whole render flushes denormals (as the processor's own block does), so that the
    // kernels' own scopes inside it need not write the control register.
    const ZelvNoDenormals noDenormals;
    // No more than two channels are mixed, whatever the output offers.
    const auto numOutputChannels = juce::jmin (2, output.getNumChannels());

    // Leaves before a hold is taken, so there is nothing to release.
    if (numOutputChannels == 0 || output.getNumSamples() == 0)
        return;

    // Skips the block while the engine's structure changes.
    if (! enterAudioWork())
    {
        silence (output);
        return;
    }

    collectEvents (midi);

    // A block longer than the work buffers is rendered in pieces that fit them; each piece takes
    // the events of its own samples.
    const int total = output.getNumSamples();

    if (total <= workBlockSize)
    {
        renderBlock (output, PieceEvents { &blockEvents, 0, total, true, true }, numOutputChannels);
    }
    else
    {
        // For 1300 samples and a work size of 512 the pieces start at 0, 512 and 1024 and are 512,
        // 512 and 276 long.
        for (int start = 0; start < total; start += workBlockSize)
        {
            const int length = juce::jmin (workBlockSize, total - start);
            // Refers to the memory of the output, so the piece is written in place. Being a new
            // buffer object it does not carry a cleared flag over, and silence() really clears it.
            juce::AudioBuffer<float> piece (output.getArrayOfWritePointers(), numOutputChannels, start, length);
            renderBlock (piece, PieceEvents { &blockEvents, start, length, start == 0, start + length >= total },
                         numOutputChannels);
        }
    }

    // Ends the hold taken above. A return added between the two would leave every later structural
    // change waiting.
    exitAudioWork();
}

// Notes which voice channel goes to which output and at what gain; no sample is touched until
// OutputTerms::writeTo. The voice buffers must therefore stay unchanged until then.
inline void ZelvSource::mixVoice (OutputTerms& terms, const juce::AudioBuffer<float>& voice, float g, int outputType,
                           int numOutputChannels, bool leftOnlyToRight)
{
    // (As the buffer's addFrom: a silent voice or a gain of 0 adds nothing.)
    if (voice.hasBeenCleared() || g == 0.0f)
        return;

    const auto add = [&] (int destination, int source)
    {
        // Entries for a channel the output does not have are dropped, so a mono output takes what
        // is meant for channel 0.
        if (destination < numOutputChannels)
            terms.add (destination, voice.getReadPointer (source), g);
    };

    if (outputType == chanterLeftDroneRight)
    {
        // Takes the first channel of the voice alone: the chanter to output 0 and, with
        // leftOnlyToRight set, the drones to output 1.
        add (leftOnlyToRight ? 1 : 0, 0);
    }
    else if (outputType == monoOutput)
    {
        // The first channel of the voice feeds both outputs, so the two sides are identical.
        add (0, 0);
        add (1, 0);
    }
    else
    {
        add (0, 0);
        add (1, 1);
    }
}

inline void ZelvSource::OutputTerms::writeTo (juce::AudioBuffer<float>& output, int n, bool avx2) const noexcept
{
    // Each channel written once: its terms summed in the order they came (the sum the buffer's
    // clear and addFrom would leave), nothing where it has none.
    const int size = output.getNumSamples();

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
    {
        // Channels beyond the second have no terms and are cleared below. The others get at most
        // two, the chanter and the drones, which is what the kernels can take in one call.
        const int count = ch < 2 ? counts[(size_t) ch] : 0;
        float* out = output.getWritePointer (ch);

        if (count == 0)
        {
            juce::FloatVectorOperations::clear (out, size);
            continue;
        }

        if (n < size)
            juce::FloatVectorOperations::clear (out + n, size - n);

        const auto& from = sources[(size_t) ch];
        const auto& gain = gains[(size_t) ch];
        // With a single term the second pointer is null, and the kernel then leaves the second
        // gain unread.
        runScaled (avx2, writeScaledPlain, writeScaledAvx2, out, from[0], gain[0], count > 1 ? from[1] : nullptr,
                   gain[1], n);
    }
}

inline void ZelvSource::updateMeters (const juce::AudioBuffer<float>& output, int numOutputChannels, int n)
{
    auto [left, right] = rmsLevels (output, numOutputChannels, n);
    const auto seconds = n / sampleRate.load();

    // Levels this low count as true silence. Their time adds up in silenceSeconds, which lets
    // isIdle stop the rendering once tails have faded; one louder piece starts the count again.
    if (left + right < 2.0e-6f)
    {
        left = right = 0.0f;
        silenceSeconds += seconds;
    }
    else
    {
        silenceSeconds = 0.0;
    }

    meterTime += seconds;

    // The meters are refreshed about every tenth of a second of audio and not for each block. At
    // 48000 Hz and 512 samples a piece lasts 10.7 ms, so the tenth one passes 0.1 s and publishes
    // the peaks gathered.
    if (meterTime > 0.1)
    {
        levelLeft->setSnappedValue (levelToMeter (peakLeft), true, false);
        levelRight->setSnappedValue (levelToMeter (peakRight), true, false);
        peakLeft = peakRight = 0.0f;
        meterTime = 0.0;
    }
    else
    {
        peakLeft = juce::jmax (peakLeft, left);
        peakRight = juce::jmax (peakRight, right);
    }
}

// Renders one piece that fits the work buffers, on the audio thread with a hold taken. Three early
// exits leave silence: a preset being loaded, an idle engine and a muted render. They differ in
// what still happens first, so moving a step across one of them changes what goes on during
// silence.
inline void ZelvSource::renderBlock (juce::AudioBuffer<float>& output, const PieceEvents& piece, int numOutputChannels)
{
    const int n = output.getNumSamples();
    const auto rate = sampleRate.load();

    // (The deferred save of the local adjustments is written by the message thread once due.)
    readBlockControls();

    // Comes before the events are looked at, so what arrives during a load reaches neither the
    // mapper nor the MIDI recording.
    if (presets->isPresetLoading())
    {
        silence (output);
        return;
    }

    followHostTransport();

    // Once a block: the keyboard notes are put into the buffer all pieces share, at sample 0.
    if (piece.first)
        takeKeyboardNotes();

    // Before the idle test, so that the time between two taps is measured even while nothing
    // sounds.
    if (delay != nullptr)
        delay->advanceTapClock (n / rate);

    if (isIdle (piece))
    {
        silence (output);
        clearMeters();
        return;
    }

    // Takes the buffer of the whole block, so running it for the later pieces too would record
    // every event again.
    if (piece.first)
        recorder->recordMidi (*piece.buffer);  // before any mapping

    bool tuneStopped = false;
    const auto events = takeTuneEvents (piece, n, rate, tuneStopped);
    blockEventCount = 0;

    // Instruments being (re)initialised, or the first load still to come: the events reach the
    // mapper, no note is decided.
    if (presets->isRenderSilent())
    {
        mapEvents (events);
        finishEvents();
        silence (output);
        return;
    }

    // The notes, instant by instant, and the voices that play them.
    const bool tuneInCharge = readTuneNotes (n, rate);
    jassert (n <= workBlockSize);  // longer blocks come in pieces (processBlock)
    clearWorkBuffers();
    secondVoiceHeard = chanterSecondActive->getBoolValue();  // for the whole piece
    playPiece (events, tuneStopped, tuneInCharge, n);
    finishEvents();

    if (tuneReader != nullptr && tuneReader->isReady())
        velocityGain = 1.0f;  // a tune plays at full velocity

    // Once for the piece: the chains, the mix, the recorder, the metronome and the meters.
    renderChanterChain (n);
    // Also finishes the chanter, whose reverb and equaliser run paired with those of the drones,
    // so mixToOutput must come after both calls.
    renderDroneChain (n);
    mixToOutput (output, numOutputChannels, n);
    runOutputChain (output, numOutputChannels, n);
    // Records the signal with its effects and output chain applied, as it is heard apart from the
    // metronome.
    recorder->writeAudio (output, n);
    addMetronome (output, numOutputChannels, n);  // after the recorder: never recorded
    // After the metronome, so its clicks show on the meters and count as sound for the idle test.
    updateMeters (output, numOutputChannels, n);
    recorder->advanceTime (n);
}

inline ZelvSource::PieceEvents ZelvSource::takeTuneEvents (const PieceEvents& piece, int n, double rate, bool& tuneStopped)
{
    // While a MIDI tune plays, its events of the piece (at their samples in it) stand for the
    // played ones; its stop silences the chanter.
    tuneStopped = false;

    // Without a tune reader the played events go through unchanged, and no stop is reported.
    if (tuneReader == nullptr)
        return piece;

    const juce::MidiBuffer* tuneEvents = piece.buffer;
    tuneStopped = ! tuneReader->fillMidiBuffer (tuneEvents, n, rate);
    // The reader points tuneEvents at a buffer of its own when a tune supplies the events. That
    // one is timed from the start of the piece, so it is read from sample 0 and as both first and
    // last.
    return tuneEvents != piece.buffer ? PieceEvents { tuneEvents, 0, n, true, true } : piece;
}

inline void ZelvSource::readBlockControls()
{
    holdTime = midiHoldTime->getDoubleValue();
    // Read once for the piece, so the chanter, the drones and the metronome are mixed with the
    // same values even if a parameter moves meanwhile.
    controls.volume = (float) volume->getDoubleValue();
    controls.gain = (float) gain->getDoubleValue();
    controls.balance = (float) balance->getDoubleValue();

    // The lowest balance step silences the drones.
    if (controls.balance < 0.1001f)
        controls.balance = 0.0f;
}

// automationOn holds the playing state seen last, so comparing it with the host's finds the
// moments when the transport starts and stops, and each branch runs once per change.
inline void ZelvSource::followHostTransport()
{
    if (standalone)
        return;

    const bool playing = context.isHostPlaying();

    if (playing && ! automationOn->getBoolValue())
    {
        // Switches set while the host was stopped take effect now. Either of them is enough, and
        // the drones come in with the short start.
        if (droneOn->getBoolValue() || droneOnShort->getBoolValue())
            setDronesOn (true, true);
    }
    else if (! playing && automationOn->getBoolValue())
    {
        // When the transport stops, the mapper is told to drop what it holds, since note-offs may
        // not follow.
        if (midiMapper != nullptr)
            midiMapper->panic();
    }

    // Updated last: the tests above need the state from before the change.
    if (automationOn->getBoolValue() != playing)
        automationOn->setBoolValue (playing, true, false);
}

inline void ZelvSource::takeKeyboardNotes()
{
    if (keyboardQueue.fifo.getNumReady() == 0)
        return;  // (a read of nothing would still write the queue's read position)

    // The notes carry no time of their own, so they are placed at the start of the block. They go
    // in behind events already at sample 0, and as the last note-on wins, the on-screen one does.
    // Notes that find no room are dropped.
    keyboardQueue.drain ([this] (const juce::MidiMessage& m) { addBlockEvent (m.getRawData(), m.getRawDataSize(), 0); });
}

inline void ZelvSource::clearMeters()
{
    // The parameters are set only when they differ from 0, since this runs for every idle piece.
    if (levelLeft->getDoubleValue() != 0.0)
        levelLeft->setSnappedValue (0.0, false, false);
    if (levelRight->getDoubleValue() != 0.0)
        levelRight->setSnappedValue (0.0, false, false);
    peakLeft = peakRight = 0.0f;
    meterTime = 0.0;
}

inline void ZelvSource::clearWorkBuffers()
{
    // The chanter's and the drones' buffers are written whole by renderVoices (the voice, or
    // silence where it does not sound). The second voice's and the auxiliary one stay clear where
    // nothing is written: their flag tells the mix whether they hold anything.
    secondVoiceBuffer.clear();
    auxiliaryBuffer.clear();
}

inline bool ZelvSource::readTuneNotes (int n, double rate)
{
    if (tuneReader == nullptr)
    {
        // Emptied so that playPiece, which reads the list for its next stopping point, finds
        // nothing in it.
        tuneNotes.clear();
        return false;
    }

    return tuneReader->bwwNotesOfBlock (n, rate, tuneNotes);
}

void ZelvSource::mapEvents (const PieceEvents& events)
{
    // The requests are thrown away, yet the mapper still sees every used event, and the event
    // count and velocity gain still follow, so nothing is out of date when rendering resumes.
    NoteRequest ignored;

    for (auto it = events.begin(), end = events.end(); it != end; ++it)
        mapEvent (*it, ignored);
}

inline void ZelvSource::finishEvents()
{
    // The mapper's text of the last event.
    if (blockEventCount > 0 && midiMapper != nullptr)
        midiMapper->publishLastEvent();

    // The preset hand-over: the running timer loads it after its delay.
    presets->renderBlockStarted();
}

//==============================================================================
juce::MidiBufferIterator ZelvSource::PieceEvents::begin() const
{
    // The first piece starts at the very first event and the last one runs to the end of the
    // buffer, so events with positions outside the block are not lost. In between the borders are
    // exact: an event at sample 512 is left out by the piece ending there and taken by the one
    // starting there.
    return first ? buffer->cbegin() : buffer->findNextSamplePosition (firstSample);
}

juce::MidiBufferIterator ZelvSource::PieceEvents::end() const
{
    return last ? buffer->cend() : buffer->findNextSamplePosition (firstSample + numSamples);
}

int ZelvSource::PieceEvents::positionOf (const juce::MidiMessageMetadata& event) const
{
    // Position within the piece, held inside it. In a piece of 276 samples starting at 1024, an
    // event at 1034 is at 10 and a stray one at 1400 is moved to 275. The inner limit keeps the
    // range valid for an empty piece.
    return juce::jlimit (0, juce::jmax (0, numSamples - 1), event.samplePosition - firstSample);
}

// Cuts the piece at every sample where the notes can change and renders the stretches between. For
// 512 samples with a note-on at 100 and its release at 300, it renders 0 to 100, 100 to 300 and
// 300 to 512, with a further cut where the hold time runs out.
inline void ZelvSource::playPiece (const PieceEvents& events, bool tuneStopped, bool tuneInCharge, int n)
{
    auto next = events.begin();
    const auto end = events.end();
    int tuneIndex = 0;

    for (int start = 0; start < n;)
    {
        // What the instant asks of the chanter: its events in buffer order (the last note-on
        // wins, a release counts only before any note-on), then a BWW tune, which replaces what
        // the events gave while it plays, then at the piece's start the on-screen keyboards.
        NoteRequest request;

        if (start == 0 && tuneStopped)
            request = NoteRequest::release();

        // Takes all events due by now, so those at the same sample are settled in one request and
        // lead to one change of note.
        for (; next != end && events.positionOf (*next) <= start; ++next)
            mapEvent (*next, request);

        if (tuneInCharge)
        {
            // The played events have been through the mapper, but the note they asked for gives
            // way to the tune.
            request = {};

            for (; tuneIndex < tuneNotes.size() && tuneNotes[tuneIndex].sample <= start; ++tuneIndex)
            {
                const auto pipeNote = tuneNotes[tuneIndex].note;
                // A negative tune note is a release. Others are moved so that the tune's low A
                // falls on the chanter's fundamental: two semitones above low A, on a fundamental
                // of 58, gives 60.
                request = pipeNote < 0 ? NoteRequest::release()
                                       : NoteRequest::play (pipeNote - BWWandMIDIReader::lowA + chanter->getFundamentalNote());
            }
        }

        bool reattack = false;

        if (start == 0)
        {
            takeOnScreenNoteRequest (request);

            // A note held through a preset load sounds again on the new notes.
            // (Read before it is taken: a block with no note to resume does no exchange.)
            const auto resumed = noteToResume.load (std::memory_order_relaxed) >= 0 ? noteToResume.exchange (-1) : -1;
            // The note is struck again only if it is still the current one. If it has changed
            // since the load, the value taken is simply dropped.
            reattack = resumed >= 0 && resumed == currentNote.load();
        }

        decideNote (request, reattack);
        // Worked out again for every stretch, so a bend or tuning change takes effect where its
        // event lies and not at the next block.
        applyPitch();

        // Up to the next instant.
        int stop = n;

        if (next != end)
            stop = juce::jmin (stop, events.positionOf (*next));
        if (tuneIndex < tuneNotes.size())
            stop = juce::jmin (stop, tuneNotes[tuneIndex].sample);
        // Stops where the hold time would run out, so the voices are ended at that sample and not
        // at the end of the piece.
        stop = juce::jmin (stop, start + samplesUntilHoldTimeEnds());
        // At least one sample a turn, so the loop moves on whatever the limits above came to.
        stop = juce::jmax (stop, start + 1);

        renderVoices (start, stop - start);
        // After the rendering, so the stretch that completes the hold time is still heard.
        countHoldTime (stop - start);
        start = stop;
    }
}

void ZelvSource::mapEvent (const juce::MidiMessageMetadata& event, NoteRequest& request)
{
    if (! isUsedEvent (event.data, event.numBytes))
        return;  // a tune's system exclusive, say: never copied

    // Counted before the mapper decides, so an event that the mapper keeps to itself still leads
    // finishEvents to publish its text.
    ++blockEventCount;
    auto message = event.getMessage();

    // The note number is read after this call, from the message as the mapper left it. A false
    // answer means there is nothing to play; without a mapper no event becomes a note.
    if (midiMapper == nullptr || ! midiMapper->processMidiMessage (message))
        return;

    if (message.isNoteOn())
    {
        request = NoteRequest::play (message.getNoteNumber());
        // A velocity of 64 gives a gain of about 0.50 and 127 gives 1. With the velocity switch
        // off, every note plays at 1.
        velocityGain = midiVelocity->getBoolValue() ? message.getVelocity() / 127.0f : 1.0f;
    }
    else if (message.isNoteOff (true) && message.getNoteNumber() == currentNote.load()
             && request.kind == NoteRequest::Kind::keep)
    {
        // A release counts for the sounding note and only while nothing else has been asked. In
        // legato playing, letting go of the old key after the new note has started therefore does
        // nothing. A note-on with velocity 0 is treated as a release too.
        request = NoteRequest::release();
    }
}

// nextNote is a mailbox: 0 and above is a note to play, -2 a release and -1 empty. It is set back
// to -1 when taken, so a request acts once. Running after the events and the tune, it overrides
// both.
inline void ZelvSource::takeOnScreenNoteRequest (NoteRequest& request)
{
    if (const auto next = nextNote->getNote(); next >= 0)
    {
        request = NoteRequest::play (next);
        nextNote->setNote (-1, true);
    }

    if (nextNote->getNote() == -2)
    {
        request = NoteRequest::release();
        nextNote->setNote (-1, true);
    }
}

// Turns the request into calls on the chanter. Keeping means wanting the current note again, so an
// unchanged instant goes through the same path and starts nothing new.
inline void ZelvSource::decideNote (const NoteRequest& request, bool reattack)
{
    const auto current = currentNote.load();
    const int h = request.kind == NoteRequest::Kind::play      ? request.note
                : request.kind == NoteRequest::Kind::release ? -1
                                                               : current;
    // A note the chanter does not have is treated like a release: the current note ends and none
    // follows. The test also proves that the chanter exists for the calls below.
    const bool playable = h != -1 && chanter != nullptr && chanter->hasNote (h);

    if (playable)
    {
        startChanterOnFirstNote();

        if (h != current)
        {
            if (current != -1)
            {
                // previousNote is noted before the change, and the old note gets its note-off
                // before the new one starts.
                previousNote = current;
                chanter->noteOff (current, 0);
            }
            chanter->noteOn (h, 0);
        }
        else if (reattack)
        {
            // Used after a preset load: the note number is the same but the notes behind it were
            // replaced, so it has to be struck again.
            chanter->noteOn (h, 0);
        }

        // A sounding note restarts the hold time, so the count begins from 0 at the next release.
        releasedSamples = 0.0;
        currentNote.store (h, std::memory_order_relaxed);
        publishNote (h);
    }
    else
    {
        if (current != -1)
        {
            previousNote = current;
            if (chanter != nullptr)
                chanter->noteOff (current, 0);
        }
        currentNote.store (-1, std::memory_order_relaxed);
        publishNote (-1);
    }
}

void ZelvSource::startChanterOnFirstNote()
{
    if (! waitingForFirstNote.load())
        return;

    // Safe without a null test because decideNote calls this only after finding the note on the
    // chanter.
    chanter->startVoice (true);

    if (droneAutoOnOff->getBoolValue() && drones != nullptr)
    {
        // The automatic drones come in with the short start, as startVoice(false) is what
        // setDronesOn passes for it.
        drones->startVoice (false);
        if (! droneOnGen->getBoolValue())
            droneOnGen->setBoolValue (true, true, false);
    }

    // Cleared once the voices run; countHoldTime and samplesUntilHoldTimeEnds begin to act from
    // here.
    waitingForFirstNote = false;
    startArmedAudioRecording();
}

inline void ZelvSource::applyPitch()
{
    // Pitch bend: a bend up or down by the aftertouch, else the plain bend factor.
    double w = pitchbend->getDoubleValue();
    double x = 0.0;
    bool bent = false;

    if (std::abs (pitchbendUp->getDoubleValue()) > 1.0e-6)
        x = pitchbendUp->getDoubleValue(), bent = true;
    else if (std::abs (pitchbendDown->getDoubleValue()) > 1.0e-6)
        x = -pitchbendDown->getDoubleValue(), bent = true;

    // The amount times the bend range gives semitones, raised by the emphasizer in percent. Half a
    // bend with a range of 2 is one semitone, a factor of about 1.0595; with the emphasizer at 100
    // it becomes two semitones, about 1.1225.
    if (bent)
        w = std::pow (2.0, (pitchbendEmphasizer->getDoubleValue() / 100.0 + 1.0) * x
                               * midiPitchbendRange->getDoubleValue() / 12.0);

    // The chanter's pitch: bend, tuning and humanize drift, and once more after they end.
    const bool bendNow = std::abs (w - 1.0) > 1.0e-6 || humanizeOn->getBoolValue();

    // bendApplied asks for one more update after a bend or humanizing ends. Without it the chanter
    // would stay at its last bent pitch, because the following instants skip this call.
    if ((bendNow || bendApplied) && chanter != nullptr)
        chanter->setTuningFactor (w * tuningFactor.load() * humanizeFactors.pitch.load());

    bendApplied = bendNow;
}

inline int ZelvSource::samplesUntilHoldTimeEnds() const
{
    // Nothing to wait for while a note sounds or before the first one. Half of the largest int
    // stands for no limit, so that the caller can add its start position without overflow.
    if (waitingForFirstNote.load() || currentNote.load() != -1)
        return std::numeric_limits<int>::max() / 2;

    // The first count of released samples above the hold time.
    const auto remaining = std::floor (holdTime * sampleRate.load() - releasedSamples) + 1.0;
    // With a hold time of 0.1 s at 48000 Hz and nothing counted yet, this gives 4801, the first
    // count that is more than 0.1 s. The lower limit of 1 covers a hold time shortened below what
    // has already passed.
    return (int) juce::jlimit (1.0, (double) (std::numeric_limits<int>::max() / 2), remaining);
}

// Adds up the time since the last note ended and, once it exceeds the hold time, stops the
// playing: the chanter, the drones if they are automatic, and a recording that nothing else keeps
// going.
inline void ZelvSource::countHoldTime (int samples)
{
    if (waitingForFirstNote.load() || currentNote.load() != -1)
        return;

    releasedSamples += samples;

    // The equal case still waits, which matches the extra sample that samplesUntilHoldTimeEnds
    // adds; the two tests have to agree for the end to fall on a cut.
    if (releasedSamples / sampleRate.load() <= holdTime)
        return;

    if (chanter != nullptr)
        chanter->stopAllNotes();

    if (droneAutoOnOff->getBoolValue())
    {
        if (drones != nullptr)
            drones->stopAllNotes();
        if (droneOnGen->getBoolValue())
            droneOnGen->setBoolValue (false, true, false);
    }

    // The next playable note starts everything anew through startChanterOnFirstNote.
    waitingForFirstNote = true;
    releasedSamples = 0.0;
    stopAudioRecording (false);
}

// Fills one stretch of the voice buffers. It relies on both voices existing, which
// initialiseInstruments sees to, and on the hold that keeps them from being replaced during the
// block.
inline void ZelvSource::renderVoices (int startSample, int numSamples)
{
    // The chanter's rows: row 0 into the chanter buffer, the second voice's row 1 into its own.
    // The second voice, while it is not heard, only moves on.
    // A voice that does not sound leaves silence in its buffer.
    if (chanter->isSounding())
    {
        const auto notesHeld = chanter->holdNotes();  // one count for both rows
        chanter->renderBlock (juce::AudioSourceChannelInfo (&chanterBuffer, startSample, numSamples), numSamples, 0);

        // The choice was made for the whole piece, so the second voice does not come or go between
        // stretches. When unheard it still advances, which keeps its place beside the first row.
        if (secondVoiceHeard)
            chanter->renderBlock (juce::AudioSourceChannelInfo (&secondVoiceBuffer, startSample, numSamples), numSamples, 1);
        else
            chanter->advanceRow (numSamples, 1);
    }
    else
    {
        // Clears this stretch alone: earlier stretches of the piece may hold sound, and
        // clearWorkBuffers does not touch this buffer.
        chanterBuffer.clear (startSample, numSamples);
    }

    if (drones->isSounding())
        drones->renderBlock (juce::AudioSourceChannelInfo (&droneBuffer, startSample, numSamples), numSamples, 0);
    else
        droneBuffer.clear (startSample, numSamples);
}

//==============================================================================
inline void ZelvSource::renderChanterChain (int n)
{
    const auto humanizeVolumeNow = humanizeFactors.volume.load();

    humanize->process (chanterBuffer.getWritePointer (0), chanterBuffer.getWritePointer (1), n);
    vibrato->process (chanterBuffer.getWritePointer (0), chanterBuffer.getWritePointer (1), n);

    // The second voice joins at its presence, then the valve noise, kept clear of the humanize
    // loudness drift: each where its buffer holds anything (as the buffer's addFrom would add).
    if (valveOn->getBoolValue() && valve != nullptr)
        valve->render (auxiliaryBuffer, n);

    const auto presence = (float) chanterSecondPresence->getDoubleValue();
    // Each condition saves a pass over the buffer: a presence of 0 or a buffer never written would
    // add nothing.
    const bool secondJoins = secondVoiceHeard && presence != 0.0f && ! secondVoiceBuffer.hasBeenCleared();
    const bool valveJoins = ! auxiliaryBuffer.hasBeenCleared();  // (clear unless the valve wrote it)
    // mixToOutput multiplies the whole chanter buffer by the humanize volume, so the noise goes in
    // at the inverse: at 0.8 it is added at 1.25, and 1.25 times 0.8 is 1. Close to zero the gain
    // stays at 1 instead of growing without limit.
    const auto valveGain = humanizeVolumeNow > 1.0e-6f ? 1.0f / humanizeVolumeNow : 1.0f;

    if ((secondJoins || valveJoins) && n > 0)
    {
        const bool avx2 = ZelvSimd::useAvx2();

        for (int ch = 0; ch < 2; ++ch)
        {
            const float* second = secondVoiceBuffer.getReadPointer (ch);
            const float* noise = auxiliaryBuffer.getReadPointer (ch);
            float* out = chanterBuffer.getWritePointer (ch);

            // With both present they are added in one pass. With the noise alone it takes the
            // place of the first source, since the kernels need that one to be there.
            if (secondJoins)
                runScaled (avx2, addScaledPlain, addScaledAvx2, out, second, presence, valveJoins ? noise : nullptr,
                           valveGain, n);
            else
                runScaled (avx2, addScaledPlain, addScaledAvx2, out, noise, valveGain, nullptr, 0.0f, n);
        }
    }

    // After the joining above, so the second voice and the valve noise are repeated along with the
    // chanter.
    delay->process (chanterBuffer.getWritePointer (0), chanterBuffer.getWritePointer (1), n);
    // Its reverb and its equaliser run with the drone chain's (renderDroneChain).
}

// Must follow renderChanterChain: it finishes the chanter buffer as well as the drone buffer,
// working in place on both.
inline void ZelvSource::renderDroneChain (int n)
{
    // The chanter chain's reverb (after its delay) and the drone chain's, as a pair: their combs
    // run in one loop, each filling the other's waits.
    ZelvReverb::processPair (*chanterReverb, chanterBuffer.getWritePointer (0), chanterBuffer.getWritePointer (1),
                             *droneReverb, droneBuffer.getWritePointer (0), droneBuffer.getWritePointer (1), n);

    // Both chains end in their equaliser; the two filter in one loop, for about the cost of one.
    ZelvEQ::processPair (*chanterEqualiser, chanterBuffer.getWritePointer (0), chanterBuffer.getWritePointer (1),
                         *droneEqualiser, droneBuffer.getWritePointer (0), droneBuffer.getWritePointer (1), n);
}

inline void ZelvSource::mixToOutput (juce::AudioBuffer<float>& output, int numOutputChannels, int n)
{
    OutputTerms terms;
    const bool chanterMuted = chtMute->getBoolValue();
    const auto outputType = audioOutputType->getSelectedValue();

    // Velocity and humanizing touch the loudness of the chanter alone; the drones are set by the
    // balance along with the shared volume and gain.
    if (! chanterMuted)
        mixVoice (terms, chanterBuffer,
                  controls.volume * velocityGain.load() * controls.gain * humanizeFactors.volume.load(), outputType,
                  numOutputChannels, false);

    // Muting the chanter silences the drones too where they follow it automatically. The balance
    // test leaves them out at the lowest step, which readBlockControls turned into 0.
    if (! (chanterMuted && droneAutoOnOff->getBoolValue()) && controls.balance > 0.01f)
        mixVoice (terms, droneBuffer, controls.balance * controls.volume * controls.gain, outputType,
                  numOutputChannels, true);

    // With nothing to mix the output still has to be cleared, since it may arrive with other data
    // in it.
    if (terms.isEmpty())
        silence (output);
    else
        terms.writeTo (output, n, ZelvSimd::useAvx2());
}

inline void ZelvSource::runOutputChain (juce::AudioBuffer<float>& output, int numOutputChannels, int n)
{
    // Both effects work on a pair of channels, so a mono output goes without them.
    if (numOutputChannels == 2)
    {
        flanger->process (output.getWritePointer (0), output.getWritePointer (1), n);
        spreader->process (output.getWritePointer (0), output.getWritePointer (1), n);
    }
}

inline void ZelvSource::addMetronome (juce::AudioBuffer<float>& output, int numOutputChannels, int n)
{
    if (metronome == nullptr || ! metronomeOn->getBoolValue())
        return;

    // Uses the buffer the valve noise came through; that has already been mixed into the chanter
    // by now.
    metronome->render (auxiliaryBuffer, n);

    // Follows the volume but not the preset's gain, so a change of preset does not alter the
    // clicks.
    if (! auxiliaryBuffer.hasBeenCleared())
        for (int ch = 0; ch < numOutputChannels; ++ch)
            output.addFrom (ch, 0, auxiliaryBuffer, ch, 0, n, controls.volume);
}

//==============================================================================
int ZelvSource::findPresetIdByName (const juce::String& name) const
{
    return presets->getList().findPresetIdByName (name);
}

void ZelvSource::requestPreset (int presetId) { presets->requestPreset (presetId); }
int ZelvSource::getPendingPresetId() const { return presets->getPendingPresetId(); }
void ZelvSource::saveLocalAdjustments()
{
    // A reaction on another thread (MIDI, host automation) leaves the writing to the message thread.
    if (juce::Thread::getCurrentThreadId() == messageThread)
        presets->getHostState().saveLocalAdjustments();
    else
        presets->getHostState().scheduleSave();
}

std::unique_ptr<juce::XmlElement> ZelvSource::createStateXml() const
{
    return presets->getHostState().createStateXml();
}

void ZelvSource::setStateFromXml (const juce::XmlElement* state)
{
    // Held while the state is read, so that no block renders from a half-restored engine.
    const StructuralChange change (*this);
    presets->getHostState().setStateFromXml (state);
}

// Builds a preset from the instruments at hand, with one chanter voice and one drone voice. Gives
// a null pointer when the chanter has no instrument or its first one has no samples; the drone
// voice is left out when there is no drone instrument.
std::unique_ptr<juce::XmlElement> ZelvSource::createBuiltInPresetXml() const
{
    const auto* chanterInstrument = chanter != nullptr ? chanter->getInstrument (0) : nullptr;

    if (chanterInstrument == nullptr || chanterInstrument->getNumSamples() == 0)
        return {};

    // The note takes the name of its sample, so NAME and SAMPLE hold the same text.
    const auto addNote = [] (juce::XmlElement& voice, const ZelvInstrumentDefinition& instrument, int sample)
    {
        const auto sampleName = instrument.getSample (sample)->getName();
        auto* note = voice.createNewChildElement ("NOTE");
        note->setAttribute ("NAME", sampleName);
        note->setAttribute ("INSTRUMENT", instrument.getName());
        note->setAttribute ("SAMPLE", sampleName);
    };

    // The chanter plays every sample of its first instrument, from the one at its keynote.
    auto preset = std::make_unique<juce::XmlElement> ("PRESET");
    auto* chanterVoice = preset->createNewChildElement ("VOICE");
    chanterVoice->setAttribute ("ISCHANTER", 1);
    chanterVoice->setAttribute ("MONO", 1);
    // The index of the keynote among the notes, 0 until a match is found below. With samples at
    // 55, 57 and 58 and a getBb3() of 58 it becomes 2.
    chanterVoice->setAttribute ("FONDAMENTALE", 0);

    for (int j = 0; j < chanterInstrument->getNumSamples(); ++j)
    {
        addNote (*chanterVoice, *chanterInstrument, j);

        if (chanterInstrument->getSample (j)->getNote() == chanterInstrument->getBb3())
            chanterVoice->setAttribute ("FONDAMENTALE", j);
    }

    // The drones sound the first three samples of theirs.
    if (const auto* droneInstrument = drones != nullptr ? drones->getInstrument (0) : nullptr)
    {
        auto* droneVoice = preset->createNewChildElement ("VOICE");
        droneVoice->setAttribute ("ISCHANTER", 0);
        droneVoice->setAttribute ("MONO", 0);

        // An instrument with fewer than three samples gives as many notes as it has.
        for (int j = 0; j < juce::jmin (3, droneInstrument->getNumSamples()); ++j)
            addNote (*droneVoice, *droneInstrument, j);
    }

    return preset;
}

void ZelvSource::writeChanterXml (juce::XmlElement& preset)
{
    // The chanter's writer gives its VOICE (with the envelope times) and its SECOND_VOICE.
    chanter->writeXml (preset);
}

void ZelvSource::writeDronesXml (juce::XmlElement& preset)
{
    drones->writeVoiceXml (preset);
}

bool ZelvSource::readChanterVoiceXml (const juce::XmlElement& voice)
{
    // This reader and the ones below replace notes or settings that the render uses, so each holds
    // a structural change while it works. They use the voices without a null test, so the
    // instruments must have been initialised.
    const StructuralChange change (*this);
    return chanter->readVoiceXml (voice);
}

bool ZelvSource::readDronesVoiceXml (const juce::XmlElement& voice)
{
    const StructuralChange change (*this);
    return drones->readVoiceXml (voice);
}

bool ZelvSource::readSecondVoiceXml (const juce::XmlElement& secondVoice)
{
    const StructuralChange change (*this);
    return chanter->readXml (&secondVoice);
}

void ZelvSource::setChanterTempered (bool shouldBeTempered)
{
    const StructuralChange change (*this);
    chanter->setTempered (shouldBeTempered);
}

void ZelvSource::resetSecondVoiceHarmony()
{
    const StructuralChange change (*this);
    // The harmony is chosen first, since the notes rebuilt next depend on it.
    chanter->selectHarmony (0);
    chanter->rebuildHarmonyNotes();
}

void ZelvSource::setVoicesTransposition (int halfTones)
{
    // Moves the voices alone. Unlike applyTransposition it leaves the mapper and the tuning as
    // they are; setMidiTransposition does the mapper's part.
    chanter->setTransposition (halfTones);
    drones->setTransposition (halfTones);
}

void ZelvSource::readChanterNotesXml (const juce::XmlElement& voice)
{
    const StructuralChange change (*this);
    chanter->readNotesXml (voice);
}

void ZelvSource::readDronesNotesXml (const juce::XmlElement& voice)
{
    const StructuralChange change (*this);
    drones->readNotesXml (voice);
}

void ZelvSource::matchChanterFundamental()
{
    const StructuralChange change (*this);
    chanter->matchFundamental();
}

void ZelvSource::alignDronesToChanter()
{
    const StructuralChange change (*this);
    drones->alignToChanter (*chanter);
}

void ZelvSource::resetEffectsToDefaults()
{
    // The chain stays silent until every effect has been set, so no block runs with some of them
    // changed and others not.
    const StructuralChange change (*this);
    for (auto* effect : effects)
        effect->resetToDefaults();
}

void ZelvSource::readEffectsXml (const juce::XmlElement& child, int version)
{
    const StructuralChange change (*this);
    for (auto* effect : effects)
        effect->readXml (child, version);
}

void ZelvSource::writeEffectsXml (juce::XmlElement& preset)
{
    // Asks the effects in chain order, so what they write keeps the same order from one save to
    // the next.
    for (auto* effect : effects)
        effect->writeXml (preset);
}

void ZelvSource::setMidiTransposition (int halfTones)
{
    if (midiMapper != nullptr)
        midiMapper->setTransposition (halfTones);
}

void ZelvSource::writePresetMidiXml (juce::XmlElement& preset)
{
    if (midiMapper != nullptr)
        midiMapper->writePresetMidiXml (preset);
}

void ZelvSource::readPresetMidiXml (const juce::XmlElement& midi)
{
    if (midiMapper != nullptr)
        midiMapper->readPresetMidiXml (midi);
}

int ZelvSource::getChanterModeId() const
{
    // Without a mapper the mode reads as 0, and setChanterMode does nothing.
    return midiMapper != nullptr ? midiMapper->getChanterModeId() : 0;
}

void ZelvSource::setChanterMode (int modeId)
{
    if (midiMapper != nullptr)
        midiMapper->setChanterMode (modeId);
}

void ZelvSource::resetChanterTransposer()
{
    if (midiMapper != nullptr)
        midiMapper->resetChanterTransposer();
}

int ZelvSource::getProgramChange() const
{
    // -1 stands for no program, which is also the answer when there is no mapper.
    return midiMapper != nullptr ? midiMapper->getProgramChange() : -1;
}

void ZelvSource::setProgramChange (const juce::String& name, int program)
{
    // The program is stored in the shared core and the display refreshed afterwards, so that it
    // shows the new value. Core and mapper are tested apart, as either can be absent.
    if (auto* core = MidiMapperCore::instance())
        core->setProgramChange (name, program, true);
    if (midiMapper != nullptr)
        midiMapper->updateProgramChangeDisplay();
}

void ZelvSource::clearProgramChange()
{
    if (midiMapper != nullptr)
        midiMapper->clearProgramChange();
}

int ZelvSource::getCurrentPresetId() const
{
    return presets->getCurrentPresetId();
}

bool ZelvSource::chanterHasNote (int midiNote) const
{
    return chanter != nullptr && chanter->hasNote (midiNote);
}

// Copies group and entry names out of the preset list, so the result stays valid when the list is
// read again. Groups and entries keep the order of the list.
std::vector<MidiProgramChangeList::PresetGroup> ZelvSource::getPresetGroups() const
{
    std::vector<MidiProgramChangeList::PresetGroup> groups;
    const auto& list = presets->getList();

    for (int g = 0; g < list.getNumGroups(); ++g)
    {
        const auto* group = list.getGroup (g);
        MidiProgramChangeList::PresetGroup names { group->name, {} };

        for (const auto* entry : group->entries)
        {
            const auto name = PresetGroup::entryName (*entry);
            // An entry without a name is listed as DEFAULT, so that it does not show as an empty
            // line.
            names.presetNames.add (name.isEmpty() ? juce::String ("DEFAULT") : name);
        }

        groups.push_back (std::move (names));
    }

    return groups;
}

// Just leaves the note for the audio thread: playPiece takes it once and strikes it again if it is
// still the current note. A negative number changes nothing, so a note left earlier stays.
void ZelvSource::resumeNote (int note)
{
    // Called at the end of a load, while the render is kept silent: the next block sounds the
    // note again, on the notes the load put in (the chanter's current note stays that note).
    if (note >= 0)
        noteToResume = note;
}

void ZelvSource::showMessage (const juce::String& titleKey, const juce::String& textKey)
{
    context.showMessage (titleKey, textKey);
}
