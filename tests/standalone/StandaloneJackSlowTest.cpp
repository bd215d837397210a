// The standalone host against a real JACK server with a paced dummy back end: a note played on a
// MIDI input reaches the device output, as JACK records it, at the right level and pitch, on the
// channel pair chosen in the lists, and that set-up is what the next start opens.
#include "standalone/StandalonePluginHolder.h"

#include "engine/ZelvContext.h"
#include "engine/ZelvaneAudioProcessor.h"
#include "params/ZelvCommonParameterManager.h"
#include "params/ZelvInstanceParameterManager.h"
#include "params/ZelvNoteParameter.h"
#include "params/ZelvStringEnumParameter.h"
#include "platform/ZelvDeliverable.h"

#include "FakeDevices.h"
#include "InstrumentFixtures.h"
#include "LibraryFixtures.h"
#include "MessagePump.h"
#include "TempFolders.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
constexpr double rate = 48000.0;

// A program started with its arguments (no shell) and ended with SIGTERM.
class Program
{
public:
    explicit Program (const juce::StringArray& arguments)
    {
        std::vector<std::string> storage;
        for (const auto& a : arguments)
            storage.push_back (a.toStdString());

        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back (s.data());

        argv.push_back (nullptr);

        if (posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
    }

    ~Program() { stop(); }

    bool started() const { return pid > 0; }

    bool isRunning()
    {
        if (pid <= 0)
            return false;

        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
            pid = -1;

        return pid > 0;
    }

    // Waits for the program to end by itself; -1 when it did not run or was stopped by a signal.
    int exitCode()
    {
        int status = 0;

        if (pid <= 0 || ::waitpid (pid, &status, 0) != pid)
            return -1;

        pid = -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    void stop()
    {
        if (! isRunning())
            return;

        ::kill (pid, SIGTERM);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
};

bool onPath (const char* name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File (folder).getChildFile (name).existsAsFile())
            return true;

    return false;
}

class StandaloneJackSlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! onPath ("jackd") || ! onPath ("jack_rec") || ! onPath ("jack_lsp"))
            GTEST_SKIP() << "JACK's server and tools are not installed";

        folders = std::make_unique<zelvtest::TempFolders> (zelvtest::builtFactoryLibrary());

        // A server of this test's own; JUCE's client and JACK's tools find it by name.
        const auto name = "zelvtest-" + juce::String::toHexString (juce::Random().nextInt64());
        ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        server = std::make_unique<Program> (juce::StringArray { "jackd", "--no-realtime", "-t", "5000", "-n", name, "-d", "dummy",
                                                                "-r", "48000", "-p", "512", "-P", "4", "-C", "0" });
        ASSERT_TRUE (server->started());

        // Asked again until it answers: two servers starting at once can turn a first client away.
        bool answered = false;

        for (int attempt = 0; attempt < 100 && ! answered && server->isRunning(); ++attempt)
        {
            answered = Program ({ "jack_lsp" }).exitCode() == 0;

            if (! answered)
                juce::Thread::sleep (100);
        }

        ASSERT_TRUE (answered) << "jackd did not start";
    }

    void TearDown() override
    {
        holder.reset();
        server.reset();
        folders.reset();
        ::unsetenv ("JACK_DEFAULT_SERVER");
    }

    void start()
    {
        holder.reset();
        holder = std::make_unique<StandalonePluginHolder> (&settings);
    }

    ZelvStringEnumParameter& list (const char* id)
    {
        return *holder->getProcessor()->getContext().globalSettings->getStringEnumParameter (id);
    }

    // Records the two ports for the given time while the message loop runs.
    juce::AudioBuffer<float> record (const juce::String& left, const juce::String& right, double seconds,
                                     const std::function<void (double)>& during)
    {
        const auto file = folders->temp().getChildFile ("recorded.wav");
        file.deleteFile();
        Program recorder ({ "jack_rec", "-f", file.getFullPathName(), "-d", juce::String (seconds), left, right });
        const auto begin = juce::Time::getMillisecondCounterHiRes();

        while (recorder.isRunning())
        {
            zelvtest::pumpMessages (10);
            during ((juce::Time::getMillisecondCounterHiRes() - begin) / 1000.0);

            if (juce::Time::getMillisecondCounterHiRes() - begin > seconds * 1000.0 + 10000.0)
                recorder.stop();
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    std::unique_ptr<zelvtest::TempFolders> folders;
    std::unique_ptr<Program> server;
    const ZelvDeliverable::ScopedForce standalone { ZelvDeliverable::Kind::standalone };
    zelvtest::RecordingNotices notices;
    zelvtest::FakeAudioDeviceTypes jackOnly { [] (juce::OwnedArray<juce::AudioIODeviceType>& types)
    {
        types.add (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    } };
    zelvtest::FakeMidiInputs midiInputs { juce::Array<juce::MidiDeviceInfo> { juce::MidiDeviceInfo ("Pipe", "pipe-1") } };
    juce::PropertySet settings;
    std::unique_ptr<StandalonePluginHolder> holder;
};

TEST_F (StandaloneJackSlowTest, ANoteReachesTheChosenOutputsAtItsPitchAndTheSetUpIsRemembered)
{
    start();
    auto& devices = holder->getDeviceManager();
    ASSERT_EQ (devices.getCurrentAudioDeviceType(), "JACK");
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr) << "no JACK device opened";
    EXPECT_TRUE (notices.notices().empty());

    // The second pair of the server's four outputs.
    auto& channels = list ("AUDIO_CHANNEL_LIST");
    ASSERT_EQ (channels.getNumItems(), 2);
    channels.setSelectedValue (3, false);
    ASSERT_EQ (devices.getCurrentAudioDevice()->getActiveOutputChannels().toString (2), "1100");

    zelvtest::pumpMessages (500);  // the engine settles
    bool sent = false;
    const auto recorded = record ("Zelvane:out_3", "Zelvane:out_4", 2.5, [&] (double elapsed)
    {
        if (! sent && elapsed > 0.5)
        {
            midiInputs.send ("pipe-1", juce::MidiMessage::noteOn (1, 70, (juce::uint8) 110));
            sent = true;
        }
    });

    ASSERT_GE (recorded.getNumSamples(), (int) (2.0 * rate));
    const int n = (int) rate;
    const auto* left = recorded.getReadPointer (0);
    const float before = recorded.getRMSLevel (0, 0, (int) (0.3 * rate));
    const float after = recorded.getRMSLevel (0, recorded.getNumSamples() - n, n);
    EXPECT_GT (after, 0.01f);
    EXPECT_GT (after, 4.0f * before);

    // The sounding note's fundamental stands out from the semitones around it.
    const int note = holder->getProcessor()->getContext().getParameterRegistry()->getNoteParameter ("CURRENT_NOTE")->getNote();
    const double expected = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const auto amplitude = [&] (double f) { return zelvtest::toneAmplitude (left + recorded.getNumSamples() - n, n, rate, f); };
    const double semitone = std::pow (2.0, 1.0 / 12.0);
    EXPECT_GT (amplitude (expected), 10.0 * std::max (amplitude (expected * semitone), amplitude (expected / semitone)))
        << "note " << note << " at " << expected << " Hz";

    // Restarted from what was stored, the program plays on the same pair.
    start();
    ASSERT_NE (holder->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (holder->getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    EXPECT_EQ (holder->getDeviceManager().getCurrentAudioDevice()->getActiveOutputChannels().toString (2), "1100");
    EXPECT_EQ (list ("AUDIO_CHANNEL_LIST").getSelectedValue(), 3);
}
}
