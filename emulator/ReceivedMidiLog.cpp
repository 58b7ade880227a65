/*
 * Turns each whole message the emulated keyboard received into a ReceivedMidi, sorting it by its
 * status byte and, for framed system exclusive, by its leading payload bytes, and keeps the
 * decoded messages in a mutex-guarded list. add() appends and wakes any thread blocked in
 * waitUntil() or waitForCount(), which test their condition against the list under that same lock.
 * addressSequencesIn() scans a list for controller runs 110, 111, 112, 113, 114, 118, 119 per
 * channel and rebuilds the address and value each run carries.
 */
#include "emulator/ReceivedMidiLog.h"
#include "link/SysexFrame.h"

#include <algorithm>
#include <chrono>

ReceivedMidi ReceivedMidi::decode (std::vector<uint8_t> bytes, double when)
{
    ReceivedMidi m;
    m.bytes = std::move (bytes);
    m.receivedMs = when;
    const auto& b = m.bytes;
    const size_t n = b.size();
    if (n == 0)
        return m;

    // Reads a byte past the end as 0, so a channel or song position message cut short still
    // decodes instead of reading out of range.
    auto at = [&b] (size_t i) { return i < b.size() ? (int) b[i] : 0; };
    const int status = b[0];

    if (status == 0xF0)
    {
        m.kind = Kind::otherSysex;
        // A universal identity request is exactly six bytes: F0 7E, any device byte, then 06 01
        // F7.
        if (n == 6 && b[1] == 0x7E && b[3] == 0x06 && b[4] == 0x01 && b[5] == 0xF7)
        {
            m.kind = Kind::identityRequest;
        }
        else if (SysexFrame::isFramed (b.data(), n))
        {
            // The payload skips SysexFrame::headerSize bytes at the front and drops the last byte.
            m.payload.assign (b.begin() + SysexFrame::headerSize, b.end() - 1);
            const auto& p = m.payload;
            m.kind = Kind::framedSysex;
            if (p.size() == 4 && p[0] == 0x20)
            {
                m.kind = Kind::channelValue;
                m.channel = p[1];
                // Two 7-bit bytes make a 14-bit value, high byte first: 01 05 gives 128 + 5 = 133.
                m.value = p[2] * 128 + p[3];
            }
            else if (p.size() == 3 && p[0] == 0x11)
            {
                m.kind = Kind::globalValue;
                m.value = p[1] * 128 + p[2];
            }
            else if (p.size() == 2 && p[0] == 0x40)
            {
                m.kind = Kind::channelSelect;
                m.value = p[1];
            }
            else if (p.size() == 7 && p[0] == 0x5A && p[1] == 0x20 && p[2] == 0x00)
            {
                m.kind = Kind::objectInfoRequest;
                // Here the low byte comes first: type bytes 0A 01 give 10 + 128 = 138.
                m.data1 = p[3] + 128 * p[4];
                m.value = p[5] + 128 * p[6];
            }
        }
        return m;
    }

    // Status 80 to EF carries the channel in its low nibble.
    if (status < 0xF0 && status >= 0x80)
    {
        m.channel = status & 0x0F;
        m.data1 = at (1);
        m.data2 = at (2);
        switch (status & 0xF0)
        {
            case 0x80: m.kind = Kind::noteOff; break;
            // A note on with velocity 0 counts as a note off, as MIDI allows.
            case 0x90: m.kind = m.data2 == 0 ? Kind::noteOff : Kind::noteOn; break;
            case 0xA0: m.kind = Kind::polyPressure; break;
            case 0xB0: m.kind = Kind::controller; m.value = m.data2; break;
            case 0xC0: m.kind = Kind::programChange; m.value = m.data1; break;
            case 0xD0: m.kind = Kind::channelPressure; m.value = m.data1; break;
            // Pitch bend is low byte first: 00 40 gives 64 * 128 = 8192, the centre.
            case 0xE0: m.kind = Kind::pitchBend; m.value = m.data1 + 128 * m.data2; break;
            default: break;
        }
        return m;
    }

    // Real-time and song position messages; any other status leaves the kind as other.
    switch (status)
    {
        case 0xF8: m.kind = Kind::clock; break;
        case 0xFA: m.kind = Kind::start; break;
        case 0xFB: m.kind = Kind::continueClock; break;
        case 0xFC: m.kind = Kind::stop; break;
        case 0xF2: m.kind = Kind::songPosition; m.value = at (1) + 128 * at (2); break;
        default: break;
    }
    return m;
}

//======================================================================================================
void ReceivedMidiLog::add (ReceivedMidi message)
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        messages.push_back (std::move (message));
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    changed.notify_all();
}

void ReceivedMidiLog::clear()
{
    const std::lock_guard<std::mutex> sl (lock);
    messages.clear();
}

std::vector<ReceivedMidi> ReceivedMidiLog::all() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return messages;
}

std::vector<ReceivedMidi> ReceivedMidiLog::ofKind (Kind kind) const
{
    std::vector<ReceivedMidi> result;
    const std::lock_guard<std::mutex> sl (lock);
    for (const auto& m : messages)
        if (m.kind == kind)
            result.push_back (m);
    return result;
}

size_t ReceivedMidiLog::size() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return messages.size();
}

size_t ReceivedMidiLog::count (Kind kind) const
{
    const std::lock_guard<std::mutex> sl (lock);
    return (size_t) std::count_if (messages.begin(), messages.end(), [kind] (const auto& m) { return m.kind == kind; });
}

std::vector<ReceivedAddressSequence> ReceivedMidiLog::addressSequencesIn (const std::vector<ReceivedMidi>& list)
{
    static constexpr int order[] { 110, 111, 112, 113, 114, 118, 119 };
    std::vector<ReceivedAddressSequence> result;

    // Per channel, how far into the sequence the controllers seen so far reach, and their values.
    int step[16] {};
    int values[16][7] {};
    for (const auto& m : list)
    {
        // Only controllers count: other messages between them neither advance nor break a run.
        if (m.kind != Kind::controller)
            continue;
        const int ch = m.channel;
        // A controller that continues the run advances it; any other restarts it, and only
        // controller 110 can start a new one, so 110 111 110 keeps the second 110 as a fresh start
        // at step 1.
        if (m.data1 == order[step[ch]])
        {
            values[ch][step[ch]++] = m.data2;
        }
        else
        {
            step[ch] = 0;
            if (m.data1 == order[0])
                values[ch][step[ch]++] = m.data2;
        }

        if (step[ch] == 7)
        {
            const auto* v = values[ch];
            // The last two controllers are a 14-bit value offset by 8192: 118 = 64 and 119 = 5
            // give 64 * 128 + 5 - 8192 = 5.
            result.push_back ({ ch, v[0], v[1], v[2], v[3], v[4], v[5] * 128 + v[6] - 8192 });
            step[ch] = 0;
        }
    }
    return result;
}

bool ReceivedMidiLog::waitUntil (const std::function<bool (const std::vector<ReceivedMidi>&)>& condition,
                                 int timeoutMs) const
{
    std::unique_lock<std::mutex> sl (lock);
    // wait_for tests the condition under the lock before waiting and after each wake, so one
    // already true returns at once; at timeout it returns the condition's last result.
    return changed.wait_for (sl, std::chrono::milliseconds (timeoutMs), [&] { return condition (messages); });
}

bool ReceivedMidiLog::waitForCount (Kind kind, size_t n, int timeoutMs) const
{
    // Counts over the whole list, so messages logged before the call count toward n.
    return waitUntil ([kind, n] (const auto& list)
                      {
                          return (size_t) std::count_if (list.begin(), list.end(),
                                                         [kind] (const auto& m) { return m.kind == kind; }) >= n;
                      },
                      timeoutMs);
}
