/*
 * Wraps a real audio processor in a component, so that gallery pages can be built on its context.
 * A caller builds a page from context(), hands it to show() and calls deliverChangeMessages()
 * after changing parameters. The page may refer to the processor, so it is destroyed first.
 */
#include "ZelvGalleryInstance.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"

ZelvGalleryInstance::ZelvGalleryInstance()
{
    // JUCE's AudioProcessor constructor reads this type, so it is set just before construction and
    // cleared straight after, or later processors would also count as VST3.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    processor = std::make_unique<ZelvaneAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
}

ZelvGalleryInstance::~ZelvGalleryInstance()
{
    shown.reset();
    processor.reset();
}

ZelvContext& ZelvGalleryInstance::context() const
{
    return processor->getContext();
}

void ZelvGalleryInstance::deliverChangeMessages()
{
    auto& c = context();

    for (const ZelvAbstractParameterManager* registry : { (ZelvAbstractParameterManager*) c.globalSettings,
                                                         (ZelvAbstractParameterManager*) c.parameterRegistry })
        for (int i = 0; i < registry->getNumParameters(); ++i)
            registry->getParameter (i)->dispatchPendingMessages();
}

void ZelvGalleryInstance::show (std::unique_ptr<juce::Component> content)
{
    // Stored before setSize(), because resized() lays out whatever shown holds; the content must
    // be non-null and already sized.
    shown = std::move (content);
    addAndMakeVisible (*shown);
    setSize (shown->getWidth(), shown->getHeight());
}

void ZelvGalleryInstance::resized()
{
    if (shown != nullptr)
        shown->setBounds (getLocalBounds());
}
