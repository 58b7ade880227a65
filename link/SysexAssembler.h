#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>
#include <vector>

// Gathers a system-exclusive message from F0 to F7 out of the pieces the MIDI input delivers. Real-time
// bytes inside it are skipped, any other status byte ends an unfinished message, and a message that
// grows beyond the bound is dropped. MIDI input thread only.
class SysexAssembler
{
public:
    static constexpr size_t maxMessageBytes = 65536;

    // Feeds one delivered message; returns a complete message (F0 ... F7) when one is finished.
    std::optional<std::vector<uint8_t>> feed (const uint8_t* data, int size);

    bool isGathering() const noexcept   { return ! buffer.empty(); }
    void clear() noexcept               { buffer.clear(); }

private:
    std::optional<std::vector<uint8_t>> completeIfFinished();
    bool append (const uint8_t* data, int size);

    std::vector<uint8_t> buffer;
};
