/*
 * Runs ZelvLibrary and its packages on real folders and zip bytes written for each test, and
 * checks which packages come out, in what order, what they list and what opening an entry returns.
 * The tests fill the disk before calling addFolder, and the catalogue test changes it again before
 * rescan to see the list rebuilt. A failed open is checked from two sides: the stream is null, and
 * the fixture's notices hold the text shown to the user. Package order is part of the checked
 * behaviour, so packages are often addressed by index.
 */
#include "engine/ZelvLibrary.h"

#include "LibraryFixtures.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Copies the names into a standard container, which the gmock container matchers can walk and
// print. Order and duplicates are kept, so ElementsAre checks both.
std::vector<juce::String> listOf (const juce::StringArray& names)
{
    return { names.begin(), names.end() };
}

// Takes over the stream and closes it on return. A null stream becomes the text <null>, so one
// string comparison tells a refused entry from one that opened but holds nothing.
juce::String readAll (std::unique_ptr<juce::InputStream> stream)
{
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String ("<null>");
}

class ZelvLibraryTest : public zelvtest::TempFoldersTest
{
protected:
    juce::String user() const { return folders.userData().getFullPathName(); }
    juce::String factory() const { return folders.factoryLibrary().getFullPathName(); }

    // As a fixture member it exists before any library in a test body and outlives it.
    zelvtest::RecordingNotices notices;
};

// An archive whose entries exercise every listing rule.
juce::MemoryBlock listingArchive()
{
    // Two entries begin with an underscore, one through its folder and one through its file name.
    // Two more sit in subfolders, the extensions mix upper and lower case, and readme.txt belongs
    // to no list. Drones/b.DRO alone has its own content, so a read test can recognise it.
    return zelvtest::zipBytes ({ { "__MACOSX/._a.DRO", zelvtest::textBytes ("x") },
                                 { "_x.CTM", zelvtest::textBytes ("x") },
                                 { "Drones/b.DRO", zelvtest::textBytes ("drone") },
                                 { "c.cht", zelvtest::textBytes ("x") },
                                 { "Presets/p.PST", zelvtest::textBytes ("x") },
                                 { "m.fx", zelvtest::textBytes ("x") },
                                 { "ctl.CTM", zelvtest::textBytes ("x") },
                                 { "readme.txt", zelvtest::textBytes ("x") } });
}

TEST_F (ZelvLibraryTest, ScanGroupsLooseFilesByFolderThenAddsArchivesInKindOrder)
{
    const auto root = folders.userData();
    zelvtest::writeText (root.getChildFile ("zelv_preset.PST"), "x");
    // The backup_ prefix keeps presets out, whether it is on the file, as here, or on the folder,
    // as with backup_old/a.PST. It does not affect other kinds: backup_old/b.DRO is still expected
    // as a drone.
    zelvtest::writeText (root.getChildFile ("backup_1.PST"), "x");
    zelvtest::writeText (root.getChildFile ("backup_old/a.PST"), "x");
    zelvtest::writeText (root.getChildFile ("backup_old/b.DRO"), "x");
    zelvtest::writeText (root.getChildFile ("x/a.DRO"), "x");
    zelvtest::writeText (root.getChildFile ("y/b.CHT"), "x");
    zelvtest::writeText (root.getChildFile ("y/Drone.dro"), "x");
    zelvtest::writeText (root.getChildFile ("y/.hidden.cht"), "x");
    // Nothing in z has a listed extension, so z gets no package. That leaves four folders and two
    // archives.
    zelvtest::writeText (root.getChildFile ("z/notes.txt"), "x");
    zelvtest::writeBytes (root.getChildFile ("a.zvc"), listingArchive());
    zelvtest::writeBytes (root.getChildFile ("deep/b.ZVL"), listingArchive());

    ZelvLibrary library;
    library.addFolder (user());

    // The drone pass yields backup_old, x and y. The chanters of y join the package that already
    // exists, and the root comes last because its one listed file is a preset.
    ASSERT_EQ (library.getNumPackages(), 6);

    // Folder packages in the order their folder first produced a file over the three passes.
    const juce::String expectedPaths[] = { root.getChildFile ("backup_old").getFullPathName(),
                                           root.getChildFile ("x").getFullPathName(),
                                           root.getChildFile ("y").getFullPathName(),
                                           root.getFullPathName(),
                                           root.getChildFile ("deep/b.ZVL").getFullPathName(),
                                           root.getChildFile ("a.zvc").getFullPathName() };

    // Indexes 0 to 3 are folders, 4 and 5 archives. The ZVL in a subfolder precedes the ZVC in the
    // root, so kind decides before depth or name.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (library.getPackage (i)->path, expectedPaths[i]) << i;
        EXPECT_EQ (library.getPackage (i)->isFolder, i < 4) << i;
    }

    EXPECT_THAT (listOf (library.getPackage (0)->droneFiles), ElementsAre ("b.DRO"));
    EXPECT_THAT (listOf (library.getPackage (0)->presetListFiles), IsEmpty());
    EXPECT_THAT (listOf (library.getPackage (1)->droneFiles), ElementsAre ("a.DRO"));
    EXPECT_THAT (listOf (library.getPackage (2)->droneFiles), ElementsAre ("Drone.dro"));
    // A leading dot does not hide a file, and the extension matches in either case.
    EXPECT_THAT (listOf (library.getPackage (2)->chanterFiles), ElementsAre (".hidden.cht", "b.CHT"));
    EXPECT_THAT (listOf (library.getPackage (3)->presetListFiles), ElementsAre ("zelv_preset.PST"));
    EXPECT_THAT (listOf (library.getFolders()), ElementsAre (user()));
    EXPECT_THAT (notices.notices(), IsEmpty());
}

TEST_F (ZelvLibraryTest, ArchiveListingSkipsUnderscoreNamesButKeepsControllersOnDisk)
{
    const auto archive = listingArchive();
    // The same bytes go to disk and into the memory package, so a difference in the lists comes
    // from the kind of package and not from the content.
    const auto file = zelvtest::writeBytes (folders.userData().getChildFile ("set.ZVL"), archive);

    ZelvLibraryPackage onDisk (file.getFullPathName(), false);
    ZelvLibraryPackage inMemory (archive.getData(), (int) archive.getSize());

    for (auto* package : { &onDisk, &inMemory })
    {
        EXPECT_FALSE (package->isFolder);
        // Archive entries keep their folder part, because the full entry name is what
        // createInputStream needs later.
        EXPECT_THAT (listOf (package->droneFiles), ElementsAre ("Drones/b.DRO"));
        EXPECT_THAT (listOf (package->chanterFiles), ElementsAre ("c.cht"));
        EXPECT_THAT (listOf (package->presetListFiles), ElementsAre ("Presets/p.PST"));
        EXPECT_THAT (listOf (package->effectFiles), ElementsAre ("m.fx"));
    }

    // Controllers are the exception to the underscore rule, but only for an archive on disk:
    // _x.CTM is listed there and left out of the memory package.
    EXPECT_THAT (listOf (onDisk.controllerFiles), ElementsAre ("_x.CTM", "ctl.CTM"));
    EXPECT_THAT (listOf (inMemory.controllerFiles), ElementsAre ("ctl.CTM"));
    EXPECT_EQ (onDisk.path, file.getFullPathName());
    EXPECT_TRUE (inMemory.path.isEmpty());
    EXPECT_TRUE (inMemory.isMemoryPackage());
}

TEST_F (ZelvLibraryTest, UnreadableArchivesAreToldOnceAndMissingFoldersGiveNothing)
{
    zelvtest::writeText (folders.userData().getChildFile ("broken.ZVL"), "not a zip at all");
    zelvtest::writeBytes (folders.userData().getChildFile ("empty.ZVC"), {});

    ZelvLibrary library;
    library.addFolder (user());
    library.addFolder (folders.root().getChildFile ("missing").getFullPathName());
    library.addFolder ("relative/folder");
    library.addMemoryPackage (nullptr, 100);

    // Both unreadable archives and the null memory block still become packages, just with nothing
    // in them. The missing folder and the relative path add none.
    ASSERT_EQ (library.getNumPackages(), 3);

    for (int i = 0; i < library.getNumPackages(); ++i)
    {
        const auto* package = library.getPackage (i);
        EXPECT_EQ (package->droneFiles.size() + package->chanterFiles.size() + package->presetListFiles.size()
                       + package->effectFiles.size() + package->controllerFiles.size(), 0);
        EXPECT_EQ (readAll (package->createInputStream ("a.DRO")), "<null>");
    }

    // One for each archive that cannot be read, then one for each entry asked for; none for the
    // folders, and none when the scan finds the same archives again.
    const auto shown = notices.notices();
    // ASSERT stops the test here, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ (shown.size(), 5u);
    EXPECT_TRUE (shown[0].text.contains (folders.userData().getChildFile ("broken.ZVL").getFullPathName())) << shown[0].text;
    EXPECT_TRUE (shown[0].text.contains ("not a ZIP archive")) << shown[0].text;
    EXPECT_TRUE (shown[1].text.contains (folders.userData().getChildFile ("empty.ZVC").getFullPathName())) << shown[1].text;
    EXPECT_TRUE (shown[1].text.contains ("empty")) << shown[1].text;
    // Index 2 is the first request of the loop, made to package 0. That is broken.ZVL, because ZVL
    // archives come before ZVC ones.
    EXPECT_EQ (shown[2].text, folders.userData().getChildFile ("broken.ZVL").getFullPathName() + "/a.DRO");

    library.rescan();
    EXPECT_EQ (notices.notices().size(), 5u);
}

TEST_F (ZelvLibraryTest, EntriesOpenAndMissingOnesAreReportedWithTheirPaths)
{
    // Declared before the library, so the bytes passed by raw pointer stay valid for as long as
    // the library lives.
    const auto archive = listingArchive();
    zelvtest::writeText (folders.userData().getChildFile ("x/a.DRO"), "loose drone");
    zelvtest::writeText (folders.userData().getChildFile ("x/Sub/s.wav"), "sub");

    ZelvLibrary library;
    library.addFolder (user());
    // This pointer is used again after addMemoryPackage, so adding a package must not move or
    // replace the existing ones.
    auto* folder = library.getPackage (0);
    auto* memory = library.addMemoryPackage (archive.getData(), (int) archive.getSize());

    EXPECT_EQ (readAll (folder->createInputStream ("a.DRO")), "loose drone");
    EXPECT_EQ (readAll (folder->createInputStream ("Sub/s.wav")), "sub");
    EXPECT_EQ (readAll (memory->createInputStream ("Drones/b.DRO")), "drone");

    EXPECT_EQ (readAll (folder->createInputStream ("b.DRO")), "<null>");
    // The archive holds Drones/b.DRO, and a bare file name is not searched for in its subfolders.
    EXPECT_EQ (readAll (memory->createInputStream ("b.DRO")), "<null>");
    EXPECT_EQ (readAll (memory->createInputStream ("drones/b.DRO")), "<null>"); // names match exactly

    const auto shown = notices.notices();
    ASSERT_EQ (shown.size(), 3u);
    EXPECT_EQ (shown[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (shown[0].title, "Sample File No Found");
    EXPECT_EQ (shown[0].text, folder->path + "/b.DRO");
    EXPECT_EQ (shown[1].title, " File No Found");
    // A memory package has no path to put in front, so the notice shows the entry name alone.
    EXPECT_EQ (shown[1].text, "b.DRO");
    EXPECT_EQ (shown[2].text, "drones/b.DRO");
}

TEST_F (ZelvLibraryTest, FolderEntriesCannotReachOutsideTheirFolder)
{
    zelvtest::writeText (folders.userData().getChildFile ("x/a.DRO"), "x");
    // The file exists and can be read, so a null stream for it means the entry was refused, not
    // that nothing was found.
    const auto outside = zelvtest::writeText (folders.userData().getChildFile ("secret.wav"), "secret");

    ZelvLibrary library;
    library.addFolder (user());
    const auto* package = library.getPackage (0);
    ASSERT_TRUE (package->isFolder);

    // Sub/../../secret.wav enters a subfolder and climbs twice, which ends beside the package
    // folder: Sub, then x, then the user folder. A full path would replace the package folder in
    // juce::File::getChildFile instead of extending it, and the single dot names the folder
    // itself, which is no file.
    const juce::String escapes[] = { "../secret.wav", "Sub/../../secret.wav", outside.getFullPathName(), "~/secret.wav", "", "." };

    for (const auto& entry : escapes)
    {
        EXPECT_EQ (readAll (package->createInputStream (entry)), "<null>") << entry;
        // Fetched again for each entry, so that back() is the notice of the latest request. Its
        // text repeats the entry as it was asked for, not the path it resolves to.
        const auto shown = notices.notices();
        ASSERT_FALSE (shown.empty());
        EXPECT_EQ (shown.back().title, "Sample File No Found") << entry;
        EXPECT_EQ (shown.back().text, package->path + "/" + entry) << entry;
    }
}

TEST_F (ZelvLibraryTest, CatalogueOrderIsFactoryUserThenMemoryAndRescanStartsFromDisk)
{
    zelvtest::writeText (folders.factoryLibrary().getChildFile ("Chanters/f.CHT"), "x");
    zelvtest::writeBytes (folders.factoryLibrary().getChildFile ("factory.ZVL"), listingArchive());
    zelvtest::writeText (folders.userData().getChildFile ("u.DRO"), "x");
    const auto metronome = zelvtest::zipBytes ({ { "metronome.fx", zelvtest::textBytes ("x") } });
    const auto valve = zelvtest::zipBytes ({ { "zelv.fx", zelvtest::textBytes ("x") } });

    ZelvLibrary library;
    library.addFolder (factory());
    library.addFolder (user());
    library.addMemoryPackage (metronome.getData(), (int) metronome.getSize());
    library.addMemoryPackage (valve.getData(), (int) valve.getSize());

    // Holds the library by reference, so the same lambda describes the list before and after the
    // rescan. Memory packages have no path and are labelled by their first effect, which is why
    // each archive above carries a differently named one.
    const auto describe = [&library]
    {
        juce::StringArray kinds;

        for (int i = 0; i < library.getNumPackages(); ++i)
        {
            const auto* package = library.getPackage (i);
            kinds.add (package->isFolder ? "folder:" + juce::File (package->path).getFileName()
                                         : package->isMemoryPackage() ? "memory:" + package->effectFiles[0]
                                                                      : "file:" + juce::File (package->path).getFileName());
        }

        return listOf (kinds);
    };

    // Folders keep the order in which they were added, and within one folder the loose files come
    // before the archives.
    EXPECT_THAT (describe(), ElementsAre ("folder:Chanters", "file:factory.ZVL", "folder:User", "memory:metronome.fx", "memory:zelv.fx"));

    zelvtest::writeText (folders.userData().getChildFile ("late.CHT"), "x");
    // One file is added and one removed, so the rescan has to pick up changes in both directions.
    folders.factoryLibrary().getChildFile ("factory.ZVL").deleteFile();
    library.rescan();

    // The memory packages are gone as well: rescan rebuilds from the folders alone, and a caller
    // who still needs them must add them again. With factory.ZVL deleted, the user folder moves
    // from index 2 to 1.
    EXPECT_THAT (describe(), ElementsAre ("folder:Chanters", "folder:User"));
    EXPECT_THAT (listOf (library.getPackage (1)->chanterFiles), ElementsAre ("late.CHT"));
    EXPECT_THAT (listOf (library.getFolders()), ElementsAre (factory(), user()));

    library.clearPackages();
    EXPECT_EQ (library.getNumPackages(), 0);
}

TEST_F (ZelvLibraryTest, LinksAreFollowedButALoopIsScannedOnce)
{
    const auto root = folders.userData();
    zelvtest::writeText (root.getChildFile ("Pipes/a.DRO"), "x");
    zelvtest::writeText (folders.root().getChildFile ("Shared/s.CHT"), "x");
    // createSymbolicLink is called on the target and takes the link to create. This one points
    // back to its own parent, so a scan that followed links without a check would descend forever.
    ASSERT_TRUE (root.getChildFile ("Pipes").createSymbolicLink (root.getChildFile ("Pipes/again"), true));
    // The target lies outside the user folder, so s.CHT can be found only by following the link.
    ASSERT_TRUE (folders.root().getChildFile ("Shared").createSymbolicLink (root.getChildFile ("Shared"), true));

    ZelvLibrary library;
    library.addFolder (user());

    // Summed over all packages, because the test does not fix which path, real or linked, a file
    // is listed under.
    int drones = 0, chanters = 0;

    for (int i = 0; i < library.getNumPackages(); ++i)
    {
        drones += library.getPackage (i)->droneFiles.size();
        chanters += library.getPackage (i)->chanterFiles.size();
    }

    EXPECT_GE (drones, 1);
    EXPECT_LE (drones, 2); // the file itself, and at most once more through the link
    EXPECT_EQ (chanters, 1);
}

TEST_F (ZelvLibraryTest, FolderPackageLookupMatchesThePathExactly)
{
    ZelvLibrary library;
    // The lookup creates the package when none has this path, and the folder need not exist on
    // disk.
    auto* first = library.getFolderPackage ("/music/Pipes");

    EXPECT_EQ (library.getFolderPackage ("/music/Pipes"), first);
    // The other spelling creates a second package, hence the count of 2 below.
    EXPECT_NE (library.getFolderPackage ("/music/pipes"), first);
    EXPECT_EQ (library.getNumPackages(), 2);
    EXPECT_TRUE (first->isFolder);
    EXPECT_THAT (listOf (first->droneFiles), IsEmpty());
}
}
