/*
 * Gives a test its own folder tree under the system's temporary directory, with ZelvFolders
 * redirected to it until the object goes. It also makes a folder refuse writes for a while, and
 * judges success by trying to create a file rather than by trusting the permission call.
 */
#include "TempFolders.h"

namespace zelvtest
{
TempFolders::TempFolders (const juce::File& existingFactoryLibrary)
    : rootFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvane-test-" + juce::Uuid().toString()))
{
    const bool ownLibrary = existingFactoryLibrary == juce::File();
    ZelvFolders::Set set { ownLibrary ? rootFolder.getChildFile ("Library") : existingFactoryLibrary,
                           rootFolder.getChildFile ("User"),
                           rootFolder.getChildFile ("Temp"),
                           rootFolder.getChildFile ("Music") };

    // The factory library is left out here because it may be an existing one.
    for (auto* folder : { &set.userData, &set.temp, &set.music })
        folder->createDirectory();

    if (ownLibrary)
        set.factoryLibrary.createDirectory();

    folders = std::make_unique<ZelvFolders::ScopedOverride> (set);
}

TempFolders::~TempFolders()
{
    // The redirection ends before the tree is deleted, so ZelvFolders does not point at deleted
    // folders.
    folders.reset();
    rootFolder.deleteRecursively();
}

UnwritableFolder::UnwritableFolder (juce::File f) : folder (std::move (f))
{
    folder.setReadOnly (true, false);

    if (! probeWrite())
    {
        unwritable = true;
        return;
    }

    // Remembered so that the destructor clears the flag only if it was set here.
    immutable = runChattr ("+i", folder);
    unwritable = immutable && ! probeWrite();
}

UnwritableFolder::~UnwritableFolder()
{
    // Has to come first: permissions cannot be changed while the folder is immutable.
    if (immutable)
        runChattr ("-i", folder);

    folder.setReadOnly (false, false);
}

bool UnwritableFolder::probeWrite() const
{
    const auto probe = folder.getChildFile (".probe-" + juce::Uuid().toString());
    const bool written = probe.create().wasOk() && probe.existsAsFile();
    probe.deleteFile();
    return written;
}

bool UnwritableFolder::runChattr (const char* flag, const juce::File& target)
{
    juce::ChildProcess chattr;

    if (! chattr.start (juce::StringArray { "chattr", flag, target.getFullPathName() }, 0))
        return false;

    chattr.waitForProcessToFinish (5000);
    return chattr.getExitCode() == 0;
}
}
