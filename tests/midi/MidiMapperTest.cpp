#include "midi/MidiMapper.h"

#include "engine/ZelvContext.h"

#include "TempFolders.h"

#include <gtest/gtest.h>

namespace
{
class MidiMapperTest : public zelvtest::TempFoldersTest
{
protected:
    std::unique_ptr<ZelvContext> context = ZelvContext::createForTest ({});
    MidiMapper mapper { *context, nullptr };
};

TEST_F (MidiMapperTest, ChanterNotesPassUnchanged)
{
    auto on = juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100);
    EXPECT_TRUE (mapper.processMidiMessage (on));
    EXPECT_EQ (on.getNoteNumber(), 62);
    EXPECT_EQ (on.getVelocity(), 100);

    auto controller = juce::MidiMessage::controllerEvent (1, 7, 10);
    EXPECT_FALSE (mapper.processMidiMessage (controller));
}
}
