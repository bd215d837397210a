#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The texts the MIDI console and the last-event display show for incoming messages.
//
// An event is kept as its first three bytes packed into one integer, so that the audio thread can
// record it in an atomic and the message thread can build its texts later.
struct MidiEventText
{
    // The packed bytes of a message (at most three; longer system messages keep their status).
    static juce::uint32 pack (const juce::MidiMessage& message) noexcept;
    static juce::MidiMessage unpack (juce::uint32 packed);

    // The console line of the message, received at that time (milliseconds since 1970), newest
    // lines going first in the console; empty for messages the console does not show.
    static juce::String consoleLine (const juce::MidiMessage& message, juce::int64 millisecondsSince1970);

    // The short text of the message; empty for messages that leave the last short text as it was.
    static juce::String shortText (const juce::MidiMessage& message);

    // hours:minutes:seconds.milliseconds of the local clock, followed by five spaces.
    static juce::String timeStamp (juce::int64 millisecondsSince1970);

    // Whether the message changes the short text (a recognised channel message).
    static bool hasShortText (const juce::MidiMessage& message) noexcept;
};
