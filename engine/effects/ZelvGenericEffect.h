#pragma once

#include "params/ZelvParameterOwner.h"
#include "platform/ZelvRelaxed.h"

#include <juce_core/juce_core.h>

#include <array>
#include <initializer_list>
#include <vector>

class ZelvAbstractParameterManager;
class ZelvBoolParameter;
class ZelvDoubleParameter;
class ZelvParameter;
class ZelvStringEnumParameter;

// One effect of the engine's chain. It owns a set of preset parameters and reacts to them,
// processes a stereo block in place on the audio thread, and writes and reads one child element
// of a preset. Where it helps, the signal work is a small kernel of its own that knows no
// registry (ExtReverb, ZelvShelfEqualiser, ZelvShelfSpreader, ZelvEchoLine, ZelvSweptDelay):
// the effect reads its values once per block and hands them to it.
//
// process runs on the audio thread and never allocates, locks or waits. The reactions to the
// effect's parameters run at once on the audio thread too (host automation, MIDI), so that the
// sound follows in the same block, and on the message thread for the user interface, possibly at
// the same time: they only store atomics and request line clears; filters are recomputed by the
// audio thread itself when the values it reads have changed. An effect switched on or off fades
// over a few milliseconds (ZelvEffectFade); one that is off and faded out costs nothing.
// Everything else runs on the message thread. setSampleRate and setBlockSize may reallocate and
// are called only while no block is processed (prepareToPlay); process must not run before both
// have run once.
class ZelvGenericEffect : public ZelvParameterOwner
{
public:
    // Lets go of its parameters: they outlive the effect in the registry and no longer call it.
    ~ZelvGenericEffect() override;

    void parameterChanged (ZelvParameter* parameter) override = 0;
    bool reactsOnAudioThread() const override { return true; }

    // Processes both channels in place; leaves them untouched while the effect is off.
    virtual void process (float* left, float* right, int numSamples) = 0;

    virtual void setSampleRate (double rate);
    virtual void setBlockSize (int samplesPerBlock);

    // Reads the element when its tag is this effect's own (exactly); ignores any other element.
    // version is the preset's format version (2 when the preset gives none).
    virtual void readXml (const juce::XmlElement& element, int version) = 0;
    // Appends this effect's element as the last child of parent.
    virtual void writeXml (juce::XmlElement& parent) const = 0;
    // Switches the effect off and returns its settings to their defaults (before a preset is read).
    virtual void resetToDefaults() {}

    double getSampleRate() const { return sampleRate; }
    int getBlockSize() const { return blockSize; }

    // The values one entry of a type list writes into its parameters.
    template <size_t N>
    struct TypeValues
    {
        int type;
        double values[N];
    };

protected:
    explicit ZelvGenericEffect (ZelvAbstractParameterManager& registry);

    // Typed look-ups that make this effect the parameter's owner. The catalogue has every id the
    // effects use.
    ZelvBoolParameter* ownBool (const char* id);
    ZelvDoubleParameter* ownDouble (const char* id);
    ZelvStringEnumParameter* ownList (const char* id);

    // Fills a list with its items (value, label key) and selects value, silently.
    static void fillList (ZelvStringEnumParameter* list, std::initializer_list<std::pair<int, const char*>> items,
                          int selected);

    // The two ways an effect flags the preset as modified: through the setter (the host hears of
    // it), or through the parameter's host-facing setValue (it does not).
    void markPresetModified();
    void markPresetModifiedWithoutHost();

    // Common rules of the effect elements.
    static bool isTag (const juce::XmlElement& element, const char* tag) { return element.getTagName() == tag; }
    // A bool attribute (1, y, t, ...), applied silently; a missing attribute reads as fallback.
    static void readBool (const juce::XmlElement& element, const char* attribute, ZelvBoolParameter* parameter,
                          bool fallback = false);
    // A real attribute, snapped and applied silently; a missing or non-finite one reads as fallback.
    static void readReal (const juce::XmlElement& element, const char* attribute, ZelvDoubleParameter* parameter,
                          double fallback);
    // The same with the parameter's own default as the fallback.
    static void readReal (const juce::XmlElement& element, const char* attribute, ZelvDoubleParameter* parameter);
    static int readType (const juce::XmlElement& element, const char* attribute = "TYPE");

    static void setHidden (std::initializer_list<ZelvParameter*> parameters, bool hidden);

    // Choosing a type: the parameters it fixes are shown for the custom type and hidden for any
    // other, then the type's values are written (snapped; none for the custom type or a value
    // without an entry).
    template <size_t N>
    static void applyType (int type, std::initializer_list<ZelvParameter*> fixed,
                           const std::array<ZelvDoubleParameter*, N>& targets, const TypeValues<N>* entries,
                           size_t numEntries, bool silent)
    {
        setHidden (fixed, type != customType);
        for (size_t e = 0; e < numEntries; ++e)
            if (entries[e].type == type)
                for (size_t i = 0; i < N; ++i)
                    setSnapped (targets[i], entries[e].values[i], silent);
    }
    // Writes value snapped, telling the owner unless silent.
    static void setSnapped (ZelvDoubleParameter* parameter, double value, bool silent);
    // Returns the parameter to its default value, telling the owner unless silent.
    static void setDefault (ZelvDoubleParameter* parameter, bool silent);

    static constexpr int customType = 4;

    ZelvRelaxed<double> sampleRate { 44000.0 };  // read by reactions on the audio thread
    int blockSize = 0;
    ZelvBoolParameter* const presetModified;

private:
    template <typename ParameterType>
    ParameterType* own (ParameterType* parameter);

    ZelvAbstractParameterManager& parameterRegistry;
    std::vector<ZelvParameter*> ownedParameters;

    JUCE_DECLARE_NON_COPYABLE (ZelvGenericEffect)
};
