#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The emulated keyboard's object side: it decodes every object message the plug-in sends, merges
// program part writes into a per-channel edit buffer, files an edit under a number and a name on a
// store-with-name message, answers object information requests with the object's size and name or
// a refusal, and transfer requests with the requested block of the object's data. Objects can also
// be put in as raw images (the 20 name bytes, then the data). Tests can make it refuse, stay silent
// or ignore writes, and can make its transfer replies go wrong in every way a line or a keyboard
// might (a fault plan).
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

        // Put in as a raw image: the name is its first 20 bytes and the data the rest.
        bool isRaw = false;
        std::vector<uint8_t> rawImage;

        // The size the keyboard reports: the name and every part; for a raw image its length
        // less the 20 name bytes (so sizes 0 and 1 can be expressed).
        int size() const;
        // The bytes a transfer serves: size() bytes.
        std::vector<uint8_t> data() const;
    };

    // How transfer replies go wrong. Each fault hits the replies of its target, for the given
    // number of replies (all when negative), of the given object only (any when 0).
    enum class Fault
    {
        none,
        refuse,            // a refusal instead of the answer
        bareRefusal,       // a refusal that names no object instead of the answer
        bareRefusalTwice,  // the same, sent twice
        silence,           // no answer
        hold,              // kept back until releaseHeld()
        behind,            // kept back until the next reply it hits, which goes in its place: one reply behind
        duplicate,         // the answer twice
        shorten,           // a block with fewer bytes than its stated length
        lengthen,          // a block longer than was asked for
        wrongType,         // the answer names another kind
        wrongId,           // the answer names another object
        wrongOffset,       // a block at another offset
        emptyBlock,        // a block of no bytes
        truncatedHeader    // the reply stops inside its header
    };
    enum class FaultTarget { info, data, both };
    struct FaultPlan
    {
        Fault fault = Fault::none;
        FaultTarget target = FaultTarget::both;
        int times = -1;
        int onlyId = 0;
        bool late = false;     // what the fault makes is also kept back until releaseHeld()
        int onlyOffset = -1;   // blocks at this offset only (any when negative); no information reply
    };

    enum class InfoAnswer { answer, refuse, silence };

    // One complete message from the plug-in; returns what the keyboard sends back (may be nothing).
    std::vector<std::vector<uint8_t>> take (const std::vector<uint8_t>& message);

    void setInfoAnswer (InfoAnswer answer);
    void setIgnoreWrites (bool ignore);
    void setFault (FaultPlan plan);
    // Another plan beside those set: a reply meets the first plan that hits it and has times left.
    void addFault (FaultPlan plan);
    // The replies a hold fault kept back, to be sent now.
    std::vector<std::vector<uint8_t>> releaseHeld();
    size_t heldCount() const;
    // How many transfer requests and information requests have come in.
    int transferRequestCount() const;
    int infoRequestCount() const;
    // Transfer replies made so far (held ones when they are released).
    int transferReplyCount() const;

    // Puts an object into the keyboard's memory as if it had been there from the start.
    void putObject (int typeCode, int id, StoredObject object);
    void putImage (int typeCode, int id, std::vector<uint8_t> image);
    void removeObject (int typeCode, int id);

    std::vector<Decoded> decoded() const;
    EditBuffer editBuffer (int channel) const;
    std::optional<StoredObject> stored (int typeCode, int id) const;

    // Status replies as the keyboard words them.
    static std::vector<uint8_t> infoReply (int typeCode, int id, int size, const juce::String& name);
    static std::vector<uint8_t> refusal (int typeCode, int id);
    static std::vector<uint8_t> dataReply (int typeCode, int id, int offset, int statedLength,
                                           const std::vector<uint8_t>& block);

private:
    static std::optional<Decoded> decode (const std::vector<uint8_t>& message);
    // Keeps a bulk request in the log (lock held): kind in a1, offset and length in a2 and a3.
    void logRequest (const std::vector<uint8_t>& m, int typeCode, int id, int a2, int a3);
    std::vector<std::vector<uint8_t>> answerInfoRequest (const std::vector<uint8_t>& m);
    std::vector<std::vector<uint8_t>> answerTransferRequest (const std::vector<uint8_t>& m);
    // Applies the fault plan (lock held) to a reply about to go out, and counts what goes.
    // offset: a block's, negative for an information reply.
    std::vector<std::vector<uint8_t>> applyFault (int offset, int id, std::vector<uint8_t> reply,
                                                  const std::function<std::vector<uint8_t> (Fault)>& remake);
    std::vector<std::vector<uint8_t>> withFault (int offset, int id, std::vector<uint8_t> reply,
                                                 const std::function<std::vector<uint8_t> (Fault)>& remake);
    // What the fault makes of a reply (lock held).
    std::vector<std::vector<uint8_t>> faulty (Fault fault, std::vector<uint8_t> reply, int id,
                                              const std::function<std::vector<uint8_t> (Fault)>& remake);

    mutable std::mutex lock;
    std::vector<Decoded> log;
    std::array<EditBuffer, 16> edits;
    std::map<std::pair<int, int>, StoredObject> memory;
    InfoAnswer infoAnswer = InfoAnswer::answer;
    bool ignoreWrites = false;
    std::vector<FaultPlan> faultPlans;
    std::vector<std::vector<uint8_t>> held;
    int transferRequests = 0, infoRequests = 0, transferReplies = 0;
};
