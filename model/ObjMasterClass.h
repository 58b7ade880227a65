#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>
#include <vector>

#include "model/ByteView.h"

// The keyboard's global settings as the four master parts it sends, stored as received.
// The parts arrive on the MIDI input thread while other threads read: a short lock guards the blocks.
class ObjMasterClass : public juce::Component,
                       public juce::ChangeBroadcaster
{
public:
    static constexpr int numParts = 4;
    static constexpr int initialPartSize = 200;
    static constexpr int recordSize = 8;

    ObjMasterClass();
    ~ObjMasterClass() override;

    void setPart1 (ByteView block)  { setPart (1, block); }
    void setPart2 (ByteView block)  { setPart (2, block); }
    void setPart3 (ByteView block)  { setPart (3, block); }
    void setPart4 (ByteView block)  { setPart (4, block); }

    // The master part (1 to 4) that a received part number (0 to 3) replaces; 0 for any other number.
    static int partForMessagePart (int messagePart) noexcept;

    // Program number of MIDI channel index c (0 to 15): bytes 8c + 2 and 8c + 3 of master part 4.
    int getChannelProgram (int channelIndex) const;
    // Bytes 23-24 of master part 3 in hundredths, whole units.
    int getHundredthsValue() const;

    std::vector<uint8_t> getPart (int n) const;
    int getChangeCode() const noexcept  { return changeCode.load(); }

private:
    void setPart (int n, ByteView block);

    juce::CriticalSection guard;
    std::array<std::vector<uint8_t>, numParts> parts;
    std::atomic<int> changeCode { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ObjMasterClass)
};
