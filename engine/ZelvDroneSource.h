#pragma once

#include "engine/ZelvVoiceSource.h"

#include <array>

class ZelvChanterSource;
class ZelvDoubleParameter;
class ZelvNoteParameter;
class ZelvStringEnumParameter;
class ZelvStringParameter;

// The drones: up to three sustained notes in one row (notes 0, 1 and 2 are drones 1, 2 and 3),
// each with its own switch, sample, detune, tuning, gain and pan, published as parameters with the
// suffixes _1, _2, _3. The engine starts and stops the voice as a whole; this class handles the
// single drones and places them against the chanter: their deviation is shown against the
// chanter's reference note, and alignToChanter takes over another preset's intervals below it.
//
// A drone sample is addressed by one value: (k + 1) * 100 + j + 1 for sample j of instrument k
// (at most 99 samples of an instrument can be addressed; further ones are not listed).
class ZelvDroneSource : public ZelvVoiceSource,
                        public juce::ChangeListener
{
public:
    static constexpr int numDrones = 3;

    ZelvDroneSource (ZelvContext& context, ZelvChanterSource* chanter);
    ~ZelvDroneSource() override;

    void setTuningFactor (double factor) override;
    void setTransposition (int semitones) override;
    bool loadInstrument (const juce::String& entryName, ZelvLibraryPackage* package) override;
    void syncParameters() override;

    void parameterChanged (ZelvParameter* parameter) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // After the drones' and the chanter's readNotesXml and the chanter's matchFundamental: every
    // drone lies as far from the chanter's fundamental, and at the same frequency ratio to its
    // reference, as the other preset's drone did.
    void alignToChanter (ZelvChanterSource& chanter);

    void refreshDroneTuning (int drone);
    void refreshDrone (int drone);
    juce::String formatDeviation (int drone) const;

    static int sampleValue (int instrumentIndex, int sampleIndex) { return (instrumentIndex + 1) * 100 + sampleIndex + 1; }

private:
    enum Job
    {
        tuningTextJob = 1 << 0,    // three bits, one per drone
        tuningRefreshJob = 1 << 3, // three bits
        sampleJob = 1 << 6,        // three bits
        everyTuningRefreshJob = tuningRefreshJob * 7
    };

    void runDeferredJobs (int jobs) override;
    void react (ZelvParameter* parameter, int drone);
    void selectSample (int drone);

    std::array<ZelvDoubleParameter*, numDrones> pans {};
    std::array<ZelvBoolParameter*, numDrones> switches {};
    std::array<ZelvDoubleParameter*, numDrones> detunes {};
    std::array<ZelvDoubleParameter*, numDrones> tunings {};
    std::array<ZelvStringParameter*, numDrones> centTexts {};
    std::array<ZelvDoubleParameter*, numDrones> gains {};
    std::array<ZelvNoteParameter*, numDrones> notes {};
    std::array<ZelvStringEnumParameter*, numDrones> samples {};
    ZelvNoteParameter* FONDAMENTAL = nullptr;
    ZelvDoubleParameter* FOND_TUNING = nullptr;
    juce::ChangeBroadcaster* notation = nullptr;
    ZelvChanterSource* const chanter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvDroneSource)
};
