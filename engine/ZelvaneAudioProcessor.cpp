#include "engine/ZelvaneAudioProcessor.h"

#include <juce_events/juce_events.h>

#include "platform/ZelvAudioThread.h"
#include "engine/ZelvContext.h"
#include "platform/ZelvDeliverable.h"
#include "engine/ZelvSource.h"
#include "platform/ZelvXmlReader.h"
#include "ui/ZelvaneAudioProcessorEditor.h"

#include <cstring>

ZelvaneAudioProcessor::ZelvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    runOnMessageThread ([this] { context = std::make_unique<ZelvContext> (this); });
}

ZelvaneAudioProcessor::~ZelvaneAudioProcessor()
{
    // The context goes first, so its registry lets the host's parameters go before the base deletes them.
    runOnMessageThread ([this] { context.reset(); });
}

void ZelvaneAudioProcessor::runOnMessageThread (const std::function<void()>& work)
{
    // A plug-in host may call from its own thread while the plug-in's message thread runs (Linux):
    // the work is done there, with the caller waiting. A caller that holds the message thread
    // stopped already (JUCE's wrapper does so at times) does it itself.
    auto* manager = juce::MessageManager::getInstance();

    if (manager->currentThreadHasLockedMessageManager())
    {
        work();
        return;
    }

    manager->callFunctionOnMessageThread ([] (void* w) -> void*
    {
        (*static_cast<const std::function<void()>*> (w))();
        return nullptr;
    }, const_cast<std::function<void()>*> (&work));
}

const juce::String ZelvaneAudioProcessor::getName() const { return "Zelvane"; }

void ZelvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The engine's buffers and voices are re-allocated where every other structural change runs.
    runOnMessageThread ([this, sampleRate, maximumExpectedSamplesPerBlock]
    {
        context->getSource()->prepareToPlay (maximumExpectedSamplesPerBlock, sampleRate);
    });
}

void ZelvaneAudioProcessor::releaseResources() {}

void ZelvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ZelvAudioThread::RenderScope audioThread;
    juce::ScopedNoDenormals noDenormals;

    // Every channel past the inputs is cleared, including any the host adds beyond the declared outputs.
    if (! buffer.hasBeenCleared())
        for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, buffer.getNumSamples());

    context->getSource()->processBlock (buffer, midi);
}

double ZelvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZelvaneAudioProcessor::acceptsMidi() const { return true; }
bool ZelvaneAudioProcessor::producesMidi() const { return false; }
bool ZelvaneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ZelvaneAudioProcessor::createEditor()
{
    return new ZelvaneAudioProcessorEditor (*this);
}

bool ZelvaneAudioProcessor::hasEditor() const { return true; }

int ZelvaneAudioProcessor::getNumPrograms() { return 1; }
int ZelvaneAudioProcessor::getCurrentProgram() { return 0; }
void ZelvaneAudioProcessor::setCurrentProgram (int) {}
const juce::String ZelvaneAudioProcessor::getProgramName (int) { return "Zelvane"; }
void ZelvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

void ZelvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (ZelvDeliverable::isStandalone())
        return;

    runOnMessageThread ([this, &destData]
    {
        if (auto state = context->getSource()->createStateXml())
            copyXmlToBinary (*state, destData);
    });
}

void ZelvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (ZelvDeliverable::isStandalone())
        return;

    // A block that holds no state (not the stored form, damaged, hostile) changes nothing: the
    // instrument keeps sounding as it did.
    const auto state = readStateBlock (data, sizeInBytes);

    if (state != nullptr)
        runOnMessageThread ([this, &state] { context->getSource()->setStateFromXml (state.get()); });
}

std::unique_ptr<juce::XmlElement> ZelvaneAudioProcessor::readStateBlock (const void* data, int sizeInBytes)
{
    // The stored form: "VC2!", the text's length (32 bits, little-endian), the UTF-8 text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    auto numBytes = juce::jmin (sizeInBytes - 8, length);

    // The text ends at its terminating zero, when it has one.
    if (const auto* end = static_cast<const char*> (std::memchr (text, 0, (size_t) numBytes)))
        numBytes = (int) (end - text);

    if (! juce::CharPointer_UTF8::isValidString (text, numBytes))
        return {};

    auto document = ZelvXmlReader::parseDocument (juce::String::fromUTF8 (text, numBytes));

    if (document == nullptr)
        return {};

    // Any root is taken, as long as it holds what a state holds.
    for (auto* child : document->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("ZELV_CONFIG") || child->getTagName() == "PRESET")
            return document;

    return {};
}

bool ZelvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}
