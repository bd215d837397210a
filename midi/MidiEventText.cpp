/*
 * Packs MIDI messages into integers and later turns them back into messages and display text. Both
 * text functions test the message kinds one after another and return at the first match. They
 * share `isNoteOff`, so the console and the short display agree on what counts as a release.
 */
#include "midi/MidiEventText.h"

#include "params/NotationManager.h"

namespace
{
juce::String pad (const juce::String& text, int width)
{
    return text.paddedRight (' ', width);
}

juce::String pad (int number, int width)
{
    return pad (juce::String (number), width);
}

juce::String twoDigits (int n) { return juce::String (n).paddedLeft ('0', 2); }

int channelOf (const juce::MidiMessage& message)
{
    return message.getChannel();  // 1..16, 0 for system messages
}

bool isNoteOff (const juce::MidiMessage& message)
{
    // The argument makes a note-on with velocity 0 count as a note-off, which is how many
    // keyboards send a release.
    return message.isNoteOff (true);
}
}

juce::uint32 MidiEventText::pack (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    const int size = juce::jmin (3, message.getRawDataSize());
    // The size goes into the top byte and the message bytes below it, first byte lowest: 0x90 0x3C
    // 0x64 packs to 0x03643C90. `unpack` relies on this layout.
    juce::uint32 packed = (juce::uint32) size << 24;

    for (int i = 0; i < size; ++i)
        packed |= (juce::uint32) data[i] << (8 * i);

    return packed;
}

juce::MidiMessage MidiEventText::unpack (juce::uint32 packed)
{
    const int size = (int) (packed >> 24);
    const juce::uint8 bytes[3] { (juce::uint8) (packed & 0xff), (juce::uint8) ((packed >> 8) & 0xff),
                                 (juce::uint8) ((packed >> 16) & 0xff) };

    // A size of 0, as in a packed value of 0, leaves no bytes to build from, so a default message
    // is returned.
    if (size <= 0)
        return {};

    return juce::MidiMessage (bytes, size);
}

juce::String MidiEventText::timeStamp (juce::int64 ms)
{
    const juce::Time local (ms);
    // Hours and minutes need the local time zone, while seconds and milliseconds come straight
    // from the count: 61005 ms ends in "01.005".
    const auto seconds = (int) ((ms / 1000) % 60);
    const auto millis = (int) (ms % 1000);
    return twoDigits (local.getHours()) + ":" + twoDigits (local.getMinutes()) + ":" + twoDigits (seconds) + "."
           + juce::String (millis).paddedLeft ('0', 3) + "     ";
}

bool MidiEventText::hasShortText (const juce::MidiMessage& m) noexcept
{
    return m.isNoteOnOrOff() || m.isController() || m.isProgramChange() || m.isPitchWheel() || m.isAftertouch()
           || m.isChannelPressure();
}

juce::String MidiEventText::consoleLine (const juce::MidiMessage& m, juce::int64 ms)
{
    const auto ch = pad (channelOf (m), 4);

    if (m.isNoteOnOrOff())
    {
        const int note = m.getNoteNumber();
        // Numbers and names are padded to fixed widths so that the columns of successive lines
        // match up.
        const auto rest = pad (note, 5) + pad (NotationManager::getNoteName (note), 5) + "Velocity "
                          + juce::String ((int) m.getVelocity()) + "\n";

        if (isNoteOff (m))
            return timeStamp (ms) + "Canal " + ch + "Note Off  \t" + rest;

        return timeStamp (ms) + "Channel " + ch + "Note On   \t" + rest;
    }

    // Start and stop lines carry neither a time stamp nor a channel, since these system messages
    // belong to no channel.
    if (m.isMidiStart())
        return "Start MIDI\n";

    if (m.isMidiStop())
        return "Stop MIDI\n";

    if (m.isController())
        return timeStamp (ms) + " Channel " + ch + "Ctrl Chng \t" + pad (m.getControllerNumber(), 5) + "--   "
               + "Value    " + juce::String (m.getControllerValue()) + "\n";

    // Programs travel as 0..127 and are shown as 1..128.
    if (m.isProgramChange())
        return timeStamp (ms) + "Channel " + ch + "Prog Chng \t" + juce::String (m.getProgramChangeNumber() + 1) + "\n";

    // The raw 14-bit value is shown, so a centred wheel reads 8192.
    if (m.isPitchWheel())
        return timeStamp (ms) + "Channel " + ch + "Pitchbend \t" + juce::String (m.getPitchWheelValue()) + "\n";

    // This is the pressure of a single key, hence the note number; pressure for a whole channel is
    // handled next.
    if (m.isAftertouch())
        return timeStamp (ms) + "Channel " + ch + "Aftertouch \t" + juce::String (m.getAfterTouchValue()) + "Note \t"
               + pad (m.getNoteNumber(), 5) + "\n";

    if (m.isChannelPressure())
        return timeStamp (ms) + "Channel " + ch + "Pressure \t" + juce::String (m.getChannelPressureValue()) + "\n";

    return {};
}

juce::String MidiEventText::shortText (const juce::MidiMessage& m)
{
    if (! hasShortText (m))
        return {};

    // Padding the channel to two places keeps the text from shifting: channel 3 gives "CH3 " and
    // channel 12 gives "CH12".
    const auto head = "CH" + pad (channelOf (m), 2);

    if (m.isNoteOnOrOff())
        return head + (isNoteOff (m) ? " OFF " : " ON  ") + NotationManager::getNoteName (m.getNoteNumber());

    if (m.isController())
        return head + " CC" + juce::String (m.getControllerNumber()) + " " + juce::String (m.getControllerValue());

    if (m.isProgramChange())
        return head + " PC " + juce::String (m.getProgramChangeNumber() + 1);

    if (m.isPitchWheel())
        return head + " PB " + juce::String (m.getPitchWheelValue());

    if (m.isAftertouch())
        return head + " AT " + juce::String (m.getAfterTouchValue()) + " Note " + juce::String (m.getNoteNumber());

    // Only channel pressure can get here, because `hasShortText` let through no other kind. A kind
    // added there needs its own branch above.
    return head + " PR " + juce::String (m.getChannelPressureValue());
}
