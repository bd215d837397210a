/*
 * Owns the settings and the main window and orders the program's start and end. The settings are
 * loaded before the window reads them and saved last, because the window and its holder still
 * write into them while being destroyed. A system quit request stores the processor state, cancels
 * modal components and quits once none are left.
 */
#include "standalone/ZVStandaloneFilterApp.h"

#include "platform/ZelvFolders.h"
#include "platform/ZelvQuitSignal.h"

ZVStandaloneFilterApp::ZVStandaloneFilterApp()
    : appProperties (settingsFile(), saveDelayMilliseconds)
{
}

ZVStandaloneFilterApp::~ZVStandaloneFilterApp()
{
    mainWindow.reset();
    appProperties.close();
}

juce::File ZVStandaloneFilterApp::settingsFile()
{
    return ZelvFolders::userData().getChildFile (StandaloneSettingsFile::fileName);
}

void ZVStandaloneFilterApp::initialise (const juce::String&)
{
    appProperties.getUserSettings();
    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);

    quitSignal = std::make_unique<ZelvQuitSignal> ([]
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}

StandaloneFilterWindow* ZVStandaloneFilterApp::createWindow()
{
    const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    return new StandaloneFilterWindow (getApplicationName(), background, appProperties.getUserSettings());
}

void ZVStandaloneFilterApp::shutdown()
{
    quitSignal.reset();
    mainWindow.reset();
    appProperties.saveIfNeeded();
}

void ZVStandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->savePluginState();

    // Cancelled modal components finish only when the message loop runs again, so the request is
    // repeated after a delay until there is nothing to cancel.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (quitRetryMilliseconds, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}
