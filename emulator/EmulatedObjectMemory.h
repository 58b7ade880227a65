#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The emulated keyboard's object side: it decodes every object message the plug-in sends, merges
// program part writes into a per-channel edit buffer, files an edit under a number and a name on a
// store-with-name message, and answers object information requests with the object's size and name
// or a refusal. Tests can make it refuse, stay silent or ignore writes.
//
// Thread-safe: messages arrive on a delivery thread, tests read on theirs.
class EmulatedObjectMemory
{
public:
    static constexpr int programTypeCode = 138;
    static constexpr int multiTypeCode = 155;
    static constexpr int nameSize = 20;

    // One object message as decoded (the header's fields and the unpacked payload).
    struct Decoded
    {
        int command = 0, id = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;
        std::vector<uint8_t> payload;       // unpacked (a store-with-name message: the raw name block)
        std::vector<uint8_t> wire;
    };

    // A channel's edit as the writes left it: the payload of each part received, by part number.
    struct EditBuffer
    {
        std::map<int, std::vector<uint8_t>> parts;
        std::vector<int> partOrder;        // parts in the order they arrived
    };

    struct StoredObject
    {
        int typeCode = 0;
        juce::String name;
        std::vector<uint8_t> nameBlock;    // the 18 bytes of the store message
        std::map<int, std::vector<uint8_t>> parts;

        // The size the keyboard reports: the name and every part.
        int size() const;
    };

    enum class InfoAnswer { answer, refuse, silence };

    // One complete message from the plug-in; returns what the keyboard sends back (may be nothing).
    std::vector<std::vector<uint8_t>> take (const std::vector<uint8_t>& message);

    void setInfoAnswer (InfoAnswer answer);
    void setIgnoreWrites (bool ignore);

    // Puts an object into the keyboard's memory as if it had been there from the start.
    void putObject (int typeCode, int id, StoredObject object);

    std::vector<Decoded> decoded() const;
    EditBuffer editBuffer (int channel) const;
    std::optional<StoredObject> stored (int typeCode, int id) const;

    // Status replies as the keyboard words them.
    static std::vector<uint8_t> infoReply (int typeCode, int id, int size, const juce::String& name);
    static std::vector<uint8_t> refusal (int typeCode, int id);

private:
    static std::optional<Decoded> decode (const std::vector<uint8_t>& message);
    std::vector<std::vector<uint8_t>> answerInfoRequest (const std::vector<uint8_t>& m);

    mutable std::mutex lock;
    std::vector<Decoded> log;
    std::array<EditBuffer, 16> edits;
    std::map<std::pair<int, int>, StoredObject> memory;
    InfoAnswer infoAnswer = InfoAnswer::answer;
    bool ignoreWrites = false;
};
