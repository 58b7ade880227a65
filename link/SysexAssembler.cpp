#include "link/SysexAssembler.h"

std::optional<std::vector<uint8_t>> SysexAssembler::feed (const uint8_t* data, int size)
{
    if (data == nullptr || size <= 0)
        return std::nullopt;

    if (data[0] == 0xF0)
    {
        // A new start replaces whatever was unfinished.
        buffer.clear();
        if (! append (data, size))
            return std::nullopt;
        return completeIfFinished();
    }

    if (buffer.empty())
        return std::nullopt;

    if (size == 1 && data[0] >= 0xF8)
        return std::nullopt;   // real-time bytes may interleave; they are not part of the message

    for (int i = 0; i < size; ++i)
    {
        if (data[i] >= 0x80 && data[i] != 0xF7)
        {
            buffer.clear();    // another status byte ends the unfinished message
            return std::nullopt;
        }
    }

    if (! append (data, size))
        return std::nullopt;
    return completeIfFinished();
}

bool SysexAssembler::append (const uint8_t* data, int size)
{
    if (buffer.size() + (size_t) size > maxMessageBytes)
    {
        buffer.clear();
        return false;
    }
    buffer.insert (buffer.end(), data, data + size);
    return true;
}

std::optional<std::vector<uint8_t>> SysexAssembler::completeIfFinished()
{
    // A finished message ends at its first F7; bytes after it are not part of it.
    for (size_t i = 1; i < buffer.size(); ++i)
    {
        if (buffer[i] == 0xF7)
        {
            std::vector<uint8_t> message (buffer.begin(), buffer.begin() + (std::ptrdiff_t) i + 1);
            buffer.clear();
            return message;
        }
        if (buffer[i] >= 0x80)
        {
            buffer.clear();
            return std::nullopt;
        }
    }
    return std::nullopt;
}
