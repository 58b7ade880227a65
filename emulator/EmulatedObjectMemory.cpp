#include "emulator/EmulatedObjectMemory.h"
#include "link/SysexFrame.h"
#include "model/ObjectMessage.h"

namespace
{
    constexpr size_t headerSize = SysexFrame::headerSize;   // F0 07 46 01 dev
    constexpr uint8_t storeWithName = 0x11;

    bool isFramed (const std::vector<uint8_t>& m)
    {
        return m.size() >= headerSize + 2 && SysexFrame::isFramed (m.data(), m.size());
    }

    int fourteenBitsLowFirst (const std::vector<uint8_t>& m, size_t at)
    {
        return m[at] + 128 * m[at + 1];
    }
}

int EmulatedObjectMemory::StoredObject::size() const
{
    int total = nameSize;
    for (const auto& p : parts)
        total += (int) p.second.size();
    return total;
}

std::optional<EmulatedObjectMemory::Decoded> EmulatedObjectMemory::decode (const std::vector<uint8_t>& m)
{
    // F0 07 46 01 dev cmd idHi idLo a1 a2 a3 a4 payload.. F7
    if (! isFramed (m) || m.size() < 13)
        return std::nullopt;

    Decoded d;
    d.command = m[5];
    d.id = m[6] * 128 + m[7];
    d.a1 = m[8];
    d.a2 = m[9];
    d.a3 = m[10];
    d.a4 = m[11];
    d.wire = m;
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
    if (! isFramed (m))
        return {};

    // The object information request has a layout of its own: 5A 20 00 type(lo hi) id(lo hi).
    if (m.size() == 13 && m[5] == 0x5A && m[6] == 0x20)
        return answerInfoRequest (m);

    auto d = decode (m);
    if (! d)
        return {};

    const std::lock_guard<std::mutex> sl (lock);
    log.push_back (*d);
    if (ignoreWrites)
        return {};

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
        for (size_t i = 0; i < d->payload.size() && i < 16 && d->payload[i] != 0; ++i)
            object.name += juce::String::charToString ((juce::juce_wchar) d->payload[i]);
        if (d->command == 2 && d->a1 < 16)
            object.parts = edits[(size_t) d->a1].parts;
        memory[{ object.typeCode, d->id }] = std::move (object);
    }
    return {};
}

std::vector<std::vector<uint8_t>> EmulatedObjectMemory::answerInfoRequest (const std::vector<uint8_t>& m)
{
    // F0 07 46 01 dev 5A 20 00 type type id id F7
    const int typeCode = fourteenBitsLowFirst (m, 8);
    const int id = fourteenBitsLowFirst (m, 10);

    const std::lock_guard<std::mutex> sl (lock);
    Decoded d;
    d.command = m[5];
    d.id = id;
    d.a1 = typeCode;
    d.wire = m;
    log.push_back (d);

    if (infoAnswer == InfoAnswer::silence)
        return {};
    const auto it = memory.find ({ typeCode, id });
    if (infoAnswer == InfoAnswer::refuse || it == memory.end())
        return { refusal (typeCode, id) };
    return { infoReply (typeCode, id, it->second.size(), it->second.name) };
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
    infoAnswer = answer;
}

void EmulatedObjectMemory::setIgnoreWrites (bool ignore)
{
    const std::lock_guard<std::mutex> sl (lock);
    ignoreWrites = ignore;
}

void EmulatedObjectMemory::putObject (int typeCode, int id, StoredObject object)
{
    const std::lock_guard<std::mutex> sl (lock);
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
    return channel >= 0 && channel < 16 ? edits[(size_t) channel] : EditBuffer {};
}

std::optional<EmulatedObjectMemory::StoredObject> EmulatedObjectMemory::stored (int typeCode, int id) const
{
    const std::lock_guard<std::mutex> sl (lock);
    const auto it = memory.find ({ typeCode, id });
    if (it == memory.end())
        return std::nullopt;
    return it->second;
}
