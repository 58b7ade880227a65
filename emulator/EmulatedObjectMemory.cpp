/*
 * Emulates the keyboard's object memory. take() recognises information and transfer requests by
 * exact length and two command bytes, and answers them from a map of stored objects keyed by type
 * code and id. Any other framed message is decoded and logged, and may write program parts into
 * one of 16 edit buffers or store a named object. Each reply goes through withFault, which counts
 * it and lets the first matching fault plan change, duplicate, silence, refuse, hold back or delay
 * it; held replies wait until releaseHeld. One mutex guards the map, edits, log, plans, counters
 * and held replies.
 */
#include "emulator/EmulatedObjectMemory.h"
#include "link/SysexFrame.h"
#include "model/ObjectMessage.h"

#include <algorithm>

// Each fault switch handles the faults that change its kind of reply and sends every other one on
// unchanged through its default.
#if defined(__GNUC__)
 #pragma GCC diagnostic ignored "-Wswitch-enum"
#endif

namespace
{
    constexpr size_t headerSize = SysexFrame::headerSize;   // F0 07 46 01 dev
    constexpr uint8_t storeWithName = 0x11;

    // Checks the length first, so SysexFrame::isFramed is never asked about a message shorter than
    // the header plus two bytes.
    bool isFramed (const std::vector<uint8_t>& m)
    {
        return m.size() >= headerSize + 2 && SysexFrame::isFramed (m.data(), m.size());
    }

    // Two 7-bit bytes, low first: bytes 05 01 give 5 + 128 = 133.
    int fourteenBitsLowFirst (const std::vector<uint8_t>& m, size_t at)
    {
        return m[at] + 128 * m[at + 1];
    }
}

// A raw image's size leaves out its name block and never goes below 0; otherwise it is the name
// block size plus every part, which in both cases is the length data() returns.
int EmulatedObjectMemory::StoredObject::size() const
{
    if (isRaw)
        return juce::jmax (0, (int) rawImage.size() - nameSize);
    int total = nameSize;
    for (const auto& p : parts)
        total += (int) p.second.size();
    return total;
}

std::vector<uint8_t> EmulatedObjectMemory::StoredObject::data() const
{
    if (isRaw)
        return rawImage.size() > (size_t) nameSize ? std::vector<uint8_t> (rawImage.begin() + nameSize, rawImage.end())
                                                    : std::vector<uint8_t>();
    // The name block is cut or padded with spaces to exactly nameSize bytes before the parts are
    // appended, so part offsets do not depend on how long the stored name was.
    std::vector<uint8_t> bytes (nameBlock.begin(), nameBlock.begin() + juce::jmin ((int) nameBlock.size(), nameSize));
    bytes.resize ((size_t) nameSize, (uint8_t) ' ');
    for (const auto& p : parts)
        bytes.insert (bytes.end(), p.second.begin(), p.second.end());
    return bytes;
}

std::optional<EmulatedObjectMemory::Decoded> EmulatedObjectMemory::decode (const std::vector<uint8_t>& m)
{
    // F0 07 46 01 dev cmd idHi idLo a1 a2 a3 a4 payload.. F7
    if (! isFramed (m) || m.size() < 13)
        return std::nullopt;

    Decoded d;
    d.command = m[5];
    // High byte first: 01 05 gives 128 + 5 = 133.
    d.id = m[6] * 128 + m[7];
    d.a1 = m[8];
    d.a2 = m[9];
    d.a3 = m[10];
    d.a4 = m[11];
    d.wire = m;
    // Store-with-name payloads are kept as sent, without the closing F7; all others are unpacked
    // from byte 12 on.
    if (d.a4 == storeWithName)
    {
        d.payload.assign (m.begin() + 12, m.end() - 1);
    }
    else
    {
        const auto unpacked = ObjectMessage::decodeSysexPayload (m.data() + 12, m.size() - 12);
        d.payload.assign ((const uint8_t*) unpacked.getData(), (const uint8_t*) unpacked.getData() + unpacked.getSize());
    }
    return d;
}

std::vector<std::vector<uint8_t>> EmulatedObjectMemory::take (const std::vector<uint8_t>& m)
{
    // Requests are answered and return replies; any other framed message returns nothing, and only
    // changes state after it decodes.
    if (! isFramed (m))
        return {};

    // The object information request has a layout of its own: 5A 20 00 type(lo hi) id(lo hi).
    if (m.size() == 13 && m[5] == 0x5A && m[6] == 0x20)
        return answerInfoRequest (m);
    // The transfer request: 5A 00 00 type(lo hi) id(lo hi) offset(3) length(3).
    if (m.size() == 19 && m[5] == 0x5A && m[6] == 0x00)
        return answerTransferRequest (m);

    auto d = decode (m);
    if (! d)
        return {};

    // Taken only after decode, which touches no shared state; the request handlers above take the
    // lock themselves.
    const std::lock_guard<std::mutex> sl (lock);
    log.push_back (*d);
    // Ignored writes are still logged, but change neither edit buffers nor memory.
    if (ignoreWrites)
        return {};

    // A program edit is command 2 on id 0 for an edit buffer a1 below 16; only a4 of 1 or 3 writes
    // a part, keyed by a2, so a repeated part replaces its bytes while partOrder keeps every
    // write, repeats included.
    const bool isProgramEdit = d->command == 2 && d->id == 0 && d->a1 < 16 && d->a4 != storeWithName;
    if (isProgramEdit && (d->a4 == 1 || d->a4 == 3))
    {
        auto& edit = edits[(size_t) d->a1];
        edit.parts[d->a2] = d->payload;
        edit.partOrder.push_back (d->a2);
    }
    else if (d->a4 == storeWithName && d->id > 0 && (d->command == 2 || d->command == 11))
    {
        StoredObject object;
        object.typeCode = d->command == 2 ? programTypeCode : multiTypeCode;
        object.nameBlock = d->payload;
        // The name takes at most 16 payload bytes and stops at the first zero byte.
        for (size_t i = 0; i < d->payload.size() && i < 16 && d->payload[i] != 0; ++i)
            object.name += juce::String::charToString ((juce::juce_wchar) d->payload[i]);
        if (d->command == 2 && d->a1 < 16)
            object.parts = edits[(size_t) d->a1].parts;
        // A store replaces any object already held under that type and id.
        memory[{ object.typeCode, d->id }] = std::move (object);
    }
    return {};
}

void EmulatedObjectMemory::logRequest (const std::vector<uint8_t>& m, int typeCode, int id, int a2, int a3)
{
    Decoded d;
    d.command = m[5];
    d.id = id;
    d.a1 = typeCode;
    d.a2 = a2;
    d.a3 = a3;
    d.wire = m;
    log.push_back (std::move (d));
}

std::vector<std::vector<uint8_t>> EmulatedObjectMemory::answerInfoRequest (const std::vector<uint8_t>& m)
{
    // F0 07 46 01 dev 5A 20 00 type type id id F7
    const int typeCode = fourteenBitsLowFirst (m, 8);
    const int id = fourteenBitsLowFirst (m, 10);

    const std::lock_guard<std::mutex> sl (lock);
    // Logged and counted before any decision, so silent and refused requests still show in the log
    // and counters.
    logRequest (m, typeCode, id, 0, 0);
    ++infoRequests;

    // Silence returns before withFault, so no fault plan applies and nothing is counted as a
    // reply.
    if (infoAnswer == InfoAnswer::silence)
        return {};
    const auto it = memory.find ({ typeCode, id });
    // A missing object, or refuse mode, yields a refusal, which a fault plan may still change.
    if (infoAnswer == InfoAnswer::refuse || it == memory.end())
        return withFault (-1, id, refusal (typeCode, id), [] (Fault) { return std::vector<uint8_t>(); });

    const int size = it->second.size();
    const auto name = it->second.name;
    // Each fault rebuilds the reply from the values captured here; any fault not handled returns
    // an empty reply, which faulty replaces with the unchanged one.
    return withFault (-1, id, infoReply (typeCode, id, size, name), [=] (Fault f)
    {
        switch (f)
        {
            case Fault::wrongType:       return infoReply (typeCode + 1, id, size, name);
            case Fault::wrongId:         return infoReply (typeCode, id + 1, size, name);
            case Fault::truncatedHeader: return std::vector<uint8_t> { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x05, 0x00,
                                                                       (uint8_t) (typeCode & 0x7F), 0xF7 };
            default:                     return std::vector<uint8_t>();
        }
    });
}

std::vector<std::vector<uint8_t>> EmulatedObjectMemory::answerTransferRequest (const std::vector<uint8_t>& m)
{
    // F0 07 46 01 dev 5A 00 00 type type id id off off off len len len F7
    const int typeCode = fourteenBitsLowFirst (m, 8);
    const int id = fourteenBitsLowFirst (m, 10);
    // Offset and length are three 7-bit groups, low first: bytes 10 00 01 give 16 + 16384 = 16400.
    const int offset = fourteenBitsLowFirst (m, 12) + 16384 * m[14];
    const int length = fourteenBitsLowFirst (m, 15) + 16384 * m[17];

    const std::lock_guard<std::mutex> sl (lock);
    logRequest (m, typeCode, id, offset, length);
    ++transferRequests;

    const auto it = memory.find ({ typeCode, id });
    if (it == memory.end())
        return withFault (offset, id, refusal (typeCode, id), [] (Fault) { return std::vector<uint8_t>(); });

    const auto data = it->second.data();
    // The block is clamped to the data: an offset past the end gives an empty block, and a length
    // running past it gives the rest; e.g. 40 bytes of data, offset 32 and length 16 give bytes 32
    // to 39.
    const auto start = (size_t) juce::jlimit (0, (int) data.size(), offset);
    const auto end = (size_t) juce::jlimit ((int) start, (int) data.size(), offset + length);
    const std::vector<uint8_t> block (data.begin() + (long) start, data.begin() + (long) end);

    // The reply states the clamped block's size, not the length that was asked for.
    return withFault (offset, id, dataReply (typeCode, id, offset, (int) block.size(), block), [=] (Fault f)
    {
        switch (f)
        {
            case Fault::shorten:
            {
                // Sends the first half of the block while still stating the full length.
                const auto cut = std::vector<uint8_t> (block.begin(), block.begin() + (long) (block.size() / 2));
                return dataReply (typeCode, id, offset, (int) block.size(), cut);
            }
            case Fault::lengthen:
            {
                auto longer = block;
                // Appends 16 bytes and states the longer length, so the stated and the actual
                // lengths still agree.
                longer.insert (longer.end(), 16, (uint8_t) 0x55);
                return dataReply (typeCode, id, offset, (int) longer.size(), longer);
            }
            case Fault::wrongType:   return dataReply (typeCode + 1, id, offset, (int) block.size(), block);
            case Fault::wrongId:     return dataReply (typeCode, id + 1, offset, (int) block.size(), block);
            case Fault::wrongOffset: return dataReply (typeCode, id, offset + 1, (int) block.size(), block);
            case Fault::emptyBlock:  return dataReply (typeCode, id, offset, 0, {});
            case Fault::truncatedHeader:
            {
                auto r = dataReply (typeCode, id, offset, (int) block.size(), block);
                // Keeps the first 14 bytes and closes with F7, cutting the reply off inside its
                // offset field.
                r.resize (14);
                r.push_back (0xF7);
                return r;
            }
            default: return std::vector<uint8_t>();
        }
    });
}

std::vector<std::vector<uint8_t>> EmulatedObjectMemory::withFault (int offset, int id, std::vector<uint8_t> reply,
                                                                   const std::function<std::vector<uint8_t> (Fault)>& remake)
{
    // Counts what leaves now, including earlier replies let out by the behind fault; replies kept
    // back are counted when releaseHeld returns them.
    auto replies = applyFault (offset, id, std::move (reply), remake);
    transferReplies += (int) replies.size();
    return replies;
}

std::vector<std::vector<uint8_t>> EmulatedObjectMemory::applyFault (int offset, int id, std::vector<uint8_t> reply,
                                                                    const std::function<std::vector<uint8_t> (Fault)>& remake)
{
    // Offset -1 marks an information reply and any other offset a data reply. A plan hits when its
    // target kind, offset (negative for any) and id (0 for any) match and it has uses left; a
    // negative times never runs out.
    const bool isData = offset >= 0;
    const auto hits = [&] (const FaultPlan& plan)
    {
        const bool targeted = (plan.target == FaultTarget::both || (plan.target == FaultTarget::data) == isData)
                           && (plan.onlyOffset < 0 || plan.onlyOffset == offset);
        return plan.fault != Fault::none && targeted && (plan.onlyId == 0 || plan.onlyId == id) && plan.times != 0;
    };
    const auto it = std::find_if (faultPlans.begin(), faultPlans.end(), hits);
    if (it == faultPlans.end())
        return { reply };
    auto& plan = *it;
    if (plan.times > 0)
        --plan.times;

    // Holds this reply and sends whatever was held before in its place, so replies arrive one
    // request late and the first such request gets nothing.
    if (plan.fault == Fault::behind)
    {
        auto before = std::exchange (held, {});
        held.push_back (std::move (reply));
        return before;
    }
    auto replies = faulty (plan.fault, std::move (reply), id, remake);
    // With late set, the faulted replies are held rather than sent and come out through
    // releaseHeld.
    if (plan.late)
    {
        for (auto& r : replies)
            held.push_back (std::move (r));
        return {};
    }
    return replies;
}

std::vector<std::vector<uint8_t>> EmulatedObjectMemory::faulty (Fault fault, std::vector<uint8_t> reply, int id,
                                                                const std::function<std::vector<uint8_t> (Fault)>& remake)
{
    switch (fault)
    {
        case Fault::refuse:
        {
            // Type and id as the reply names them: low bytes first at 8..11.
            const int type = reply.size() > 11 ? reply[8] + 128 * reply[9] : 0;
            return { refusal (type, id) };
        }
        case Fault::bareRefusal:
            return { { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x03, 0xF7 } };
        case Fault::bareRefusalTwice:
            return { { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x03, 0xF7 }, { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x03, 0xF7 } };
        case Fault::silence:   return {};
        // Keeps the unchanged reply back for releaseHeld; duplicate sends it twice in a row.
        case Fault::hold:      held.push_back (std::move (reply)); return {};
        case Fault::duplicate: return { reply, reply };
        default:
        {
            // A fault the remake leaves empty sends the reply unchanged.
            auto changed = remake (fault);
            if (changed.empty())
                return { reply };
            return { changed };
        }
    }
}

// statedLength is written as given, apart from the block, which lets the length faults make the
// two disagree.
std::vector<uint8_t> EmulatedObjectMemory::dataReply (int typeCode, int id, int offset, int statedLength,
                                                      const std::vector<uint8_t>& block)
{
    // 5A 01 00, type and id low 7 bits first, offset and length in three 7-bit groups, the block
    // packed, then a check byte and a spare byte that the plug-in does not read.
    std::vector<uint8_t> r { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x01, 0x00,
                             (uint8_t) (typeCode & 0x7F), (uint8_t) ((typeCode >> 7) & 0x7F),
                             (uint8_t) (id & 0x7F), (uint8_t) ((id >> 7) & 0x7F),
                             (uint8_t) (offset & 0x7F), (uint8_t) ((offset >> 7) & 0x7F), (uint8_t) ((offset >> 14) & 0x7F),
                             (uint8_t) (statedLength & 0x7F), (uint8_t) ((statedLength >> 7) & 0x7F),
                             (uint8_t) ((statedLength >> 14) & 0x7F) };
    const auto packed = ObjectMessage::pack8To7 (block.data(), block.size());
    const auto* p = static_cast<const uint8_t*> (packed.getData());
    uint8_t check = 0;
    for (size_t i = 0; i + 1 < packed.getSize(); ++i)   // the packer's closing F7 is not part of the block
    {
        r.push_back (p[i]);
        // A 7-bit running sum: packed bytes 7F 02 give (127 + 2) & 7F = 1.
        check = (uint8_t) ((check + p[i]) & 0x7F);
    }
    r.push_back (check);
    r.push_back (0x00);
    r.push_back (0xF7);
    return r;
}

std::vector<uint8_t> EmulatedObjectMemory::infoReply (int typeCode, int id, int size, const juce::String& name)
{
    // 5A 05 00, type and id low 7 bits first, the size in three 7-bit groups, one spare byte, then the
    // 20 name characters.
    std::vector<uint8_t> r { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x05, 0x00,
                             (uint8_t) (typeCode & 0x7F), (uint8_t) ((typeCode >> 7) & 0x7F),
                             (uint8_t) (id & 0x7F), (uint8_t) ((id >> 7) & 0x7F),
                             (uint8_t) (size & 0x7F), (uint8_t) ((size >> 7) & 0x7F), (uint8_t) ((size >> 14) & 0x7F),
                             0x00 };
    // Each character is masked to 7 bits, and the name is cut or padded with spaces to nameSize
    // characters.
    for (int i = 0; i < nameSize; ++i)
        r.push_back (i < name.length() ? (uint8_t) (name[i] & 0x7F) : (uint8_t) ' ');
    r.push_back (0xF7);
    return r;
}

std::vector<uint8_t> EmulatedObjectMemory::refusal (int typeCode, int id)
{
    return { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x03, 0x00,
             (uint8_t) (typeCode & 0x7F), (uint8_t) ((typeCode >> 7) & 0x7F),
             (uint8_t) (id & 0x7F), (uint8_t) ((id >> 7) & 0x7F), 0xF7 };
}

void EmulatedObjectMemory::setInfoAnswer (InfoAnswer answer)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Read under the same lock by the request handler, so the change applies from the next request
    // on.
    infoAnswer = answer;
}

void EmulatedObjectMemory::setIgnoreWrites (bool ignore)
{
    const std::lock_guard<std::mutex> sl (lock);
    ignoreWrites = ignore;
}

void EmulatedObjectMemory::setFault (FaultPlan plan)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Replaces every plan with this one; addFault appends instead, and the earliest matching plan
    // wins.
    faultPlans = { plan };
}

void EmulatedObjectMemory::addFault (FaultPlan plan)
{
    const std::lock_guard<std::mutex> sl (lock);
    faultPlans.push_back (plan);
}

std::vector<std::vector<uint8_t>> EmulatedObjectMemory::releaseHeld()
{
    const std::lock_guard<std::mutex> sl (lock);
    // Counts the released replies as sent and empties held in one step under the lock.
    transferReplies += (int) held.size();
    return std::exchange (held, {});
}

int EmulatedObjectMemory::transferReplyCount() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return transferReplies;
}

size_t EmulatedObjectMemory::heldCount() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return held.size();
}

int EmulatedObjectMemory::transferRequestCount() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return transferRequests;
}

int EmulatedObjectMemory::infoRequestCount() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return infoRequests;
}

void EmulatedObjectMemory::putImage (int typeCode, int id, std::vector<uint8_t> image)
{
    StoredObject object;
    object.typeCode = typeCode;
    // The name is the image's first nameSize bytes masked to 7 bits and does not stop at a zero
    // byte, unlike a store-with-name; size() and data() later leave those bytes out.
    for (size_t i = 0; i < image.size() && i < (size_t) nameSize; ++i)
        object.name += juce::String::charToString ((juce::juce_wchar) (image[i] & 0x7F));
    object.isRaw = true;
    object.rawImage = std::move (image);
    const std::lock_guard<std::mutex> sl (lock);
    memory[{ typeCode, id }] = std::move (object);
}

void EmulatedObjectMemory::removeObject (int typeCode, int id)
{
    const std::lock_guard<std::mutex> sl (lock);
    memory.erase ({ typeCode, id });
}

void EmulatedObjectMemory::putObject (int typeCode, int id, StoredObject object)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Sets the object's type code to the key's, so the map key and the stored object agree.
    object.typeCode = typeCode;
    memory[{ typeCode, id }] = std::move (object);
}

std::vector<EmulatedObjectMemory::Decoded> EmulatedObjectMemory::decoded() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return log;
}

EmulatedObjectMemory::EditBuffer EmulatedObjectMemory::editBuffer (int channel) const
{
    const std::lock_guard<std::mutex> sl (lock);
    // Buffers outside 0 to 15 come back empty instead of failing.
    return channel >= 0 && channel < 16 ? edits[(size_t) channel] : EditBuffer {};
}

std::optional<EmulatedObjectMemory::StoredObject> EmulatedObjectMemory::stored (int typeCode, int id) const
{
    const std::lock_guard<std::mutex> sl (lock);
    const auto it = memory.find ({ typeCode, id });
    if (it == memory.end())
        return std::nullopt;
    // Returned by value, so the caller sees the object as it was at the call.
    return it->second;
}
