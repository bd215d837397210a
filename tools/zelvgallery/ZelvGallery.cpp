/*
 * Runs the gallery: it sets up a context over a temporary user folder, builds each sheet and
 * paints it into an image. writeAll goes through the sheets and their languages, calls setLanguage
 * before each painting and saves the results as PNG files. As no message loop runs, changes to
 * parameters and language are delivered by hand at each step.
 */
#include "ZelvGallery.h"

#include "engine/ZelvContext.h"
#include "params/Translation.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvParameterIds.h"
#include "params/ZelvStringEnumParameter.h"
#include "ui/ZelvLookAndFeel.h"

juce::String ZelvGalleryContext::translate (const juce::String& key) const
{
    return context.getTranslation()->translate (key);
}

ZelvGallery::ZelvGallery (const juce::File& factoryLibrary)
    : folders ({ factoryLibrary, userFolder.getFile(), userFolder.getFile().getChildFile ("temp") })
{
    // The folder override is already in place here, as members are initialised before the body, so
    // the context below is created with it active.
    userFolder.getFile().getChildFile ("temp").createDirectory();  // and the user folder with it
    context = ZelvContext::createForTest ({});
}

ZelvGallery::~ZelvGallery()
{
    // Destroyed by hand while its folder still exists. Left to the member's own destruction, the
    // context would outlive the folder, which the next line deletes.
    context.reset();
    userFolder.getFile().deleteRecursively();
}

const juce::StringArray& ZelvGallery::getLanguages() const
{
    return context->getTranslation()->getLanguages();
}

void ZelvGallery::setLanguage (const juce::String& language)
{
    auto* choice = context->globalSettings->getStringEnumParameter (ZelvIds::LANGUAGE);
    choice->setSelectedValue (context->getTranslation()->indexOfLanguage (language), false);

    // What follows the language (item texts, widgets) hears of it now rather than from a
    // message loop, which the gallery does not run.
    context->getTranslation()->dispatchPendingMessages();
}

ZelvGalleryContext ZelvGallery::getSheetContext() const
{
    return { *context, *context->lookAndFeel, context->getTranslation()->getCurrentLanguage(), getLanguages() };
}

void ZelvGallery::deliverParameterChanges()
{
    // Twice, for what the first round changes (the program-change display follows the preset's
    // name through its change message).
    for (int round = 0; round < 2; ++round)
        for (ZelvAbstractParameterManager* registry : { (ZelvAbstractParameterManager*) context->parameterRegistry,
                                                        (ZelvAbstractParameterManager*) context->globalSettings })
            for (int i = 0; i < registry->getNumParameters(); ++i)
                registry->getParameter (i)->dispatchPendingMessages();
}

juce::Image ZelvGallery::paint (const ZelvGallerySheet& sheet, float scale)
{
    // Takes the current language along, so setLanguage has to come before paint.
    auto sheetContext = getSheetContext();
    deliverParameterChanges();
    // Delivered before, so that the sheet is built on settled values, and again after, so that its
    // widgets hear what the building changed. The component dies with this call and leaves the
    // image.
    auto component = sheet.make (sheetContext);
    deliverParameterChanges();
    return component->createComponentSnapshot (component->getLocalBounds(), true, scale);
}

juce::String ZelvGallery::languageCode (const juce::String& language)
{
    // The first two letters must differ between languages, or their files would share a name and
    // the later one would replace the earlier.
    return language.substring (0, 2).toLowerCase();
}

juce::Array<juce::File> ZelvGallery::writeAll (const juce::File& folder)
{
    folder.createDirectory();
    juce::Array<juce::File> written;

    auto write = [&] (const ZelvGallerySheet& sheet, const juce::String& stem, float scale)
    {
        const auto image = paint (sheet, scale);
        auto file = folder.getChildFile (stem + (scale > 1.0f ? "_2x" : "") + ".png");
        // JUCE's FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        // Ends the whole run; files already written stay in the folder.
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            throw std::runtime_error (("could not write " + file.getFullPathName()).toStdString());

        written.add (file);
    };

    for (auto& sheet : zelvGallerySheets())
    {
        // A sheet without translated text is painted once, in the first language.
        const auto languages = sheet.translated ? getLanguages() : juce::StringArray (getLanguages()[0]);

        for (auto& language : languages)
        {
            setLanguage (language);
            // A translated sheet in English ends in _en.png and its double size in _en_2x.png;
            // others have no language part.
            const auto stem = juce::String (sheet.name) + (sheet.translated ? "_" + languageCode (language) : juce::String());
            write (sheet, stem, 1.0f);

            if (sheet.alsoAtDoubleSize)
                write (sheet, stem, 2.0f);
        }
    }

    // Leaves the gallery in the first language, whichever sheet came last.
    setLanguage (getLanguages()[0]);
    return written;
}
