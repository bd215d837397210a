#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class ZelvContext;

// The one audio processor of both deliverables (standalone program and VST3 instrument). It
// declares the bus layout, answers the capability queries, owns the instance's context, hands every
// audio call to the engine and, in the plug-in, moves the instance state to and from the host.
class ZelvaneAudioProcessor : public juce::AudioProcessor
{
public:
    ZelvaneAudioProcessor();
    ~ZelvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The state document of a block in the stored form, read strictly; null when the block holds
    // none (too short, another form, damaged or hostile text, a document without a state's parts).
    static std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);

    // The instance's context, for the editor.
    ZelvContext& getContext() const noexcept { return *context; }

private:
    static void runOnMessageThread (const std::function<void()>& work);

    std::unique_ptr<ZelvContext> context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvaneAudioProcessor)
};
