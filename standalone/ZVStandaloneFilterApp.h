#pragma once

#include "standalone/StandaloneFilterWindow.h"
#include "standalone/StandaloneSettingsFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZelvQuitSignal;

// The standalone program's application: it opens the settings file, builds the one main window
// (which builds the holder, the processor and the editor), and ends in a fixed order: the window
// goes (storing its position, then the processor and the devices go), then the settings are
// written. A quit request from the system closes any open dialog first and quits 100 ms later.
//
// Message thread only.
class ZVStandaloneFilterApp : public juce::JUCEApplication
{
public:
    static constexpr const char* versionText = "4.1.3";
    static constexpr int saveDelayMilliseconds = 3000;
    static constexpr int quitRetryMilliseconds = 100;

    ZVStandaloneFilterApp();
    ~ZVStandaloneFilterApp() override;

    const juce::String getApplicationName() override { return productName; }
    const juce::String getApplicationVersion() override { return versionText; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    virtual StandaloneFilterWindow* createWindow();

    // Where the settings live: "Zelvane.settings" in the user folder.
    static juce::File settingsFile();

    StandaloneFilterWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    const juce::String productName { "Zelvane" };
    StandaloneSettingsFile appProperties;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    std::unique_ptr<ZelvQuitSignal> quitSignal;

    JUCE_DECLARE_NON_COPYABLE (ZVStandaloneFilterApp)
};
