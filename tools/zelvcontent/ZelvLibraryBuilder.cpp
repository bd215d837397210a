/*
 * Turns the tables and files of a resources folder into a library folder on disk and a small set
 * of files for embedding. buildLibrary reads its tables and builds the instruments first, then
 * lets writeLibrary fill a staging folder, which takes the place of the old library once it is
 * complete. Packages are assembled in memory and go through checkImage before their bytes are
 * written. Failures in building travel as std::runtime_error, whereas checkLibrary prints what it
 * finds in an existing folder and returns a count.
 */
#include "ZelvLibraryBuilder.h"
#include "ZelvTuneFolder.h"

#include "ZelvDictionaryBuilder.h"
#include "ZelvEffectSounds.h"
#include "ZelvPackageWriter.h"
#include "ZelvPictureBuilder.h"
#include "ZelvSampleChecks.h"
#include "ZelvTableBuilder.h"

#include <iostream>
#include <stdexcept>

namespace
{
void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();

    // The flags give UTF-8 without a byte order mark, and the null line ending leaves the line
    // breaks of the text as they are.
    if (! file.replaceWithText (text, false, false, nullptr))
        throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
}

// A one-sample effect definition, as the engine's effect voices read it.
juce::String effectDefinition (const juce::String& instrument, const juce::String& sample, const juce::String& file,
                               const juce::String& gain)
{
    juce::XmlElement root ("ZELV_INSTRUMENT");
    root.setAttribute ("NAME", instrument);
    auto* s = root.createNewChildElement ("SAMPLE");
    // Each value becomes a child element holding text, not an attribute. The SAMPLE element
    // belongs to root, so the captured pointer is good until root goes out of scope.
    auto value = [s] (const char* tag, const juce::String& text) { s->createNewChildElement (tag)->addTextElement (text); };
    value ("NAME", sample);
    value ("FILE", file);
    value ("FREQ", "400");
    value ("PITCH", "1.0");
    value ("NOTE", "1");
    value ("GAIN", gain);
    return ZelvPackageWriter::toDocument (root);
}

// Prints both lists but returns only the number of errors, so warnings alone never stop a build.
int report (const ZelvSampleChecks::Report& r)
{
    for (auto& w : r.warnings)
        std::cerr << "warning: " << w << "\n";

    for (auto& e : r.errors)
        std::cerr << "error: " << e << "\n";

    return r.errors.size();
}

void checkImage (const juce::MemoryBlock& image, const juce::String& name)
{
    // Neither the stream nor the ZipFile copies the image, so the block must outlive both. Reading
    // the finished bytes back tests the archive as a loader would see it, not the entries it was
    // made from.
    juce::MemoryInputStream in (image, false);
    juce::ZipFile zip (in);

    if (report (ZelvSampleChecks::checkPackage (zip, name)) > 0)
        throw std::runtime_error (("the package " + name + " fails its checks").toStdString());
}
}

ZelvLibraryBuilder::ZelvLibraryBuilder (juce::File resourcesFolder) : resources (std::move (resourcesFolder)) {}

void ZelvLibraryBuilder::buildLibrary (const juce::File& libraryFolder)
{
    // Both tables are read and the instruments built before any folder is touched, so a mistake in
    // them leaves the existing library as it was.
    const auto instrumentTable = ZelvTextTable::fromFile (resources.getChildFile ("sound/instruments.txt"));
    const auto packageTable = ZelvTextTable::fromFile (resources.getChildFile ("library/packages.txt"));

    std::vector<ZelvInstrumentBuilder::Instrument> instruments;

    for (auto& s : instrumentTable.sections)
        if (s.kind == "chanter" || s.kind == "drones")
            instruments.push_back (ZelvInstrumentBuilder::build (s));
        else
            throw std::runtime_error ((s.where() + ": unknown kind of instrument").toStdString());

    // The staging folder sits beside the target, for example "Library.new" next to "Library", so
    // the final move stays within one parent folder. Leftovers of an interrupted run are deleted
    // first, or their files would end up in the new library.
    const auto staging = libraryFolder.getSiblingFile (libraryFolder.getFileName() + ".new");
    staging.deleteRecursively();
    staging.createDirectory();

    try
    {
        writeLibrary (staging, instruments, packageTable);
    }
    catch (...)
    {
        // Removes the half-filled folder; the bare throw then passes on the original exception
        // with its message.
        staging.deleteRecursively();
        throw;
    }

    // The old library is deleted only after writeLibrary has returned, so an error while writing
    // cannot cost the user the previous one.
    libraryFolder.deleteRecursively();

    if (! staging.moveFileTo (libraryFolder))
        throw std::runtime_error (("cannot move the library into " + libraryFolder.getFullPathName()).toStdString());
}

void ZelvLibraryBuilder::writeLibrary (const juce::File& staging, const std::vector<ZelvInstrumentBuilder::Instrument>& instruments,
                                       const ZelvTextTable& packageTable)
{

    // Each package section gives one archive, named after the section. Instruments are built once
    // beforehand, so several packages can include the same one.
    for (auto* p : packageTable.sectionsOfKind ("package"))
    {
        ZelvPackageWriter package;

        for (auto& id : p->getAll ("instrument"))
        {
            auto any = false;

            for (auto& instrument : instruments)
            {
                // The search goes on after a match, so instruments that share an id all go into
                // the package. Only an id without a single match is an error.
                if (instrument.id != id)
                    continue;

                any = true;
                package.addText (instrument.entry, ZelvInstrumentBuilder::definition (instrument));

                // addBinary throws on a repeated entry name, so the sample file names must be
                // distinct across the whole package, not just within one instrument.
                for (auto& sample : instrument.samples)
                    package.addBinary (sample.file, ZelvPackageWriter::encodeWav (sample.audio.samples, sample.audio.sampleRate, 16), false);
            }

            if (! any)
                throw std::runtime_error ((p->where() + ": no instrument with the id " + id).toStdString());
        }

        for (auto& controller : p->getAll ("controller"))
        {
            const auto file = resources.getChildFile ("controllers").getChildFile (controller);

            // The parsed XML is discarded: parsing only proves that the file is well formed, and
            // its text is what goes into the package.
            if (! file.existsAsFile() || juce::parseXML (file) == nullptr)
                throw std::runtime_error ((p->where() + ": " + controller + " is missing or not XML").toStdString());

            package.addText ("controllers/" + controller, file.loadFileAsString());
        }

        const auto image = package.build();
        // The check comes before the write, so a package that fails it never reaches the staging
        // folder.
        checkImage (image, p->name);
        const auto target = staging.getChildFile (p->name);

        if (! target.replaceWithData (image.getData(), image.getSize()))
            throw std::runtime_error (("cannot write " + target.getFullPathName()).toStdString());
    }

    ZelvDictionaryBuilder::buildAll (resources.getChildFile ("dictionaries"), staging.getChildFile ("Dictionnaries"));

    const auto pictures = staging.getChildFile ("bagpipe_img");
    pictures.createDirectory();

    const auto pictureTable = ZelvTextTable::fromFile (resources.getChildFile ("images/pictures.txt"));

    for (auto* picture : pictureTable.sectionsOfKind ("picture"))
    {
        const auto png = ZelvPictureBuilder::toPng (ZelvPictureBuilder::draw (*picture));

        if (! pictures.getChildFile (picture->name).replaceWithData (png.getData(), png.getSize()))
            throw std::runtime_error (("cannot write " + picture->name).toStdString());
    }

    const auto manuals = staging.getChildFile ("manuals");
    manuals.createDirectory();

    // The search is not recursive: only files directly inside the manuals folder are copied, and
    // its subfolders are left out.
    for (auto& manual : resources.getChildFile ("manuals").findChildFiles (juce::File::findFiles, false))
        if (! manual.copyFileTo (manuals.getChildFile (manual.getFileName())))
            throw std::runtime_error (("cannot copy " + manual.getFullPathName()).toStdString());

    ZelvTuneFolder::write (resources.getChildFile ("tunes"), staging);
}

void ZelvLibraryBuilder::buildEmbedded (const juce::File& outFolder)
{
    outFolder.createDirectory();
    const auto effects = ZelvTextTable::fromFile (resources.getChildFile ("sound/effects.txt"));
    const auto* clickSection = effects.find ("click", "metronome");
    const auto* plopSection = effects.find ("plop", "valve");

    // Both sections must be present before the first file is written, since the two packages are
    // produced together further down.
    if (clickSection == nullptr || plopSection == nullptr)
        throw std::runtime_error ("effects.txt needs [click metronome] and [plop valve]");

    const auto click = ZelvEffectSounds::click (*clickSection);
    ZelvPackageWriter metronome;
    metronome.addText ("metronome.fx", effectDefinition ("METRONOME", "click", "metronome.wav", "1.0"));
    // Unlike the library's samples, the effect sounds are deflated inside their packages.
    metronome.addBinary ("metronome.wav", ZelvPackageWriter::encodeWav (click.samples, click.sampleRate, 16), true);

    const auto plop = ZelvEffectSounds::plop (*plopSection);
    ZelvPackageWriter valve;
    valve.addText ("zelv.fx", effectDefinition ("EFFET_ZELV", "plop", "valve.wav", "5"));
    // At 32 bits the samples are stored as floats, so they are not rounded to 16-bit steps.
    valve.addBinary ("valve.wav", ZelvPackageWriter::encodeWav (plop.samples, plop.sampleRate, 32), true);

    // The pairs hold pointers, which avoids copying the writers and their audio; both writers live
    // until the end of the method.
    for (auto [package, name] : { std::pair { &metronome, "metronome_package.zip" }, std::pair { &valve, "valve_package.zip" } })
    {
        const auto image = package->build();
        checkImage (image, name);
        outFolder.getChildFile (name).replaceWithData (image.getData(), image.getSize());
    }

    writeText (outFolder.getChildFile ("zelv_harmony.xml"),
               ZelvTableBuilder::buildHarmonyTable (ZelvTextTable::fromFile (resources.getChildFile ("tables/harmony.txt"))));
    writeText (outFolder.getChildFile ("zelv_gamme.xml"),
               ZelvTableBuilder::buildModeTable (ZelvTextTable::fromFile (resources.getChildFile ("tables/modes.txt"))));
}

int ZelvLibraryBuilder::checkLibrary (const juce::File& libraryFolder)
{
    auto errors = 0;

    // Searches subfolders too and skips files with other extensions. The errors of the packages
    // are added up, so one bad package does not hide the next, and a folder without packages
    // returns 0.
    for (auto& f : libraryFolder.findChildFiles (juce::File::findFiles, true, "*"))
    {
        if (! (f.hasFileExtension ("zvl") || f.hasFileExtension ("zvc")))
            continue;

        juce::ZipFile zip (f);
        errors += report (ZelvSampleChecks::checkPackage (zip, f.getFileName()));
    }

    return errors;
}
