/*
 * Implements the emulated keyboard over a shared Core that the virtual output's receiver reaches
 * through a weak pointer. Each delivery is gathered into whole messages under the core's lock;
 * then, with the lock released, each one is written to the transcript, handed to the object memory
 * for answers, decoded and logged while recording is on, and answered. Identity requests are
 * answered as the current Identity says and object replies are sent through the plug-in's input.
 * Held identity replies and the object memory's held replies wait until releaseHeldReplies sends
 * them.
 */
#include "emulator/EmulatedKeyboard.h"

#include <atomic>
#include <mutex>

struct EmulatedKeyboard::Core
{
    Core (VirtualMidiDevices& d, const juce::String& name) : devices (d), portName (name) {}

    // On the delivery thread of the output that sends to us.
    void receive (const DeliveredMidi& delivered)
    {
        // Whole messages are collected under the lock and handled after it is released, because
        // answerIdentity takes the same non-recursive mutex and sending goes back through the
        // devices.
        std::vector<std::vector<uint8_t>> whole;
        {
            const std::lock_guard<std::mutex> sl (lock);
            gather (delivered.bytes, whole);
        }
        for (auto& bytes : whole)
        {
            writeTranscript (bytes, delivered.stampMs);
            // Object messages are decoded and answered by the object memory; the log keeps them all.
            const auto answers = objects.take (bytes);
            auto message = ReceivedMidi::decode (std::move (bytes), delivered.deliveredMs);
            // Read before the message may be moved into the log.
            const bool answer = message.kind == ReceivedMidi::Kind::identityRequest;
            if (recording.load())
                log.add (std::move (message));
            if (answer)
                answerIdentity();
            for (const auto& reply : answers)
                sendBytes (reply);
        }
    }

    // With OMBREL_EMULATOR_TRANSCRIPT naming a file, every whole message received is appended to it as
    // one line "<stamp ms> <hex bytes>" (the time the plug-in asked for it to leave), so a host process
    // that loads the plug-in can see what the keyboard got.
    void writeTranscript (const std::vector<uint8_t>& bytes, double stampMs)
    {
        // Read once per process, so changing the variable after the first received message has no
        // effect.
        static const juce::String path = juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATOR_TRANSCRIPT", {});
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return;
        // Its own lock serialises appends from concurrent deliveries without holding the state
        // lock during file input and output.
        const std::lock_guard<std::mutex> sl (transcriptLock);
        juce::File (path).appendText (juce::String (stampMs, 3) + " "
                                      + juce::String::toHexString (bytes.data(), (int) bytes.size()) + "\n");
    }

    // A system-exclusive message may arrive in pieces; real-time bytes may come between them.
    void gather (const std::vector<uint8_t>& bytes, std::vector<std::vector<uint8_t>>& whole)
    {
        if (bytes.empty())
            return;
        // Bytes from F8 up pass straight through, even in the middle of a system-exclusive
        // message, and leave the partial one in sysex untouched.
        if (bytes[0] >= 0xF8)
        {
            whole.push_back (bytes);
            return;
        }
        // A new F0 discards any unfinished message; other bytes with nothing pending are already
        // whole, while bytes arriving with a message pending are continuation pieces. E.g. F0 01
        // 02, then F8, then 03 F7 gives F8 first, then F0 01 02 03 F7.
        if (bytes[0] == 0xF0)
            sysex.clear();
        else if (sysex.empty())
        {
            whole.push_back (bytes);
            return;
        }
        sysex.insert (sysex.end(), bytes.begin(), bytes.end());
        // Complete once the collected bytes end in F7; the moved-from vector is cleared so the
        // next message starts empty.
        if (sysex.back() == 0xF7)
        {
            whole.push_back (std::move (sysex));
            sysex.clear();
        }
    }

    void answerIdentity()
    {
        Identity id;
        {
            const std::lock_guard<std::mutex> sl (lock);
            id = identity;
        }
        // A thru path on the keyboard's side brings the request itself back first.
        if (id.echoesRequest)
            sendBytes ({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 });
        // A held reply is queued under the lock for releaseHeldReplies, otherwise it goes out at
        // once; with answers false nothing beyond the optional echo is sent.
        if (id.answers && id.heldBack)
        {
            const std::lock_guard<std::mutex> sl (lock);
            heldIdentity.push_back (identityReply (id));
        }
        else if (id.answers)
        {
            sendBytes (identityReply (id));
        }
    }

    void sendBytes (const std::vector<uint8_t>& bytes)
    {
        // Empty byte lists are never sent.
        if (! bytes.empty())
            devices.sendFromInput (inputId, juce::MidiMessage (bytes.data(), (int) bytes.size()));
    }

    VirtualMidiDevices& devices;
    const juce::String portName;
    juce::String inputId, outputId;
    ReceivedMidiLog log;
    std::atomic<bool> recording { true };
    EmulatedObjectMemory objects;

    std::mutex lock, transcriptLock;
    std::vector<uint8_t> sysex;
    Identity identity;
    std::vector<std::vector<uint8_t>> heldIdentity;
};

// The receiver keeps only a weak pointer: a delivery already running holds Core alive until it
// returns, and later ones find it gone and do nothing.
EmulatedKeyboard::EmulatedKeyboard (VirtualMidiDevices& devices, const juce::String& portName)
    : core (std::make_shared<Core> (devices, portName))
{
    core->inputId = devices.addInput (portName);
    core->outputId = devices.addOutput (portName);
    std::weak_ptr<Core> weak = core;
    devices.setReceiver (core->outputId, [weak] (const DeliveredMidi& d)
    {
        if (auto c = weak.lock())
            c->receive (d);
    });
}

// Detaches the receiver before removing the ports, so no further deliveries arrive through this
// keyboard's output.
EmulatedKeyboard::~EmulatedKeyboard()
{
    core->devices.setReceiver (core->outputId, nullptr);
    core->devices.remove (core->inputId);
    core->devices.remove (core->outputId);
}

const juce::String& EmulatedKeyboard::getPortName() const noexcept          { return core->portName; }
const juce::String& EmulatedKeyboard::getInputIdentifier() const noexcept   { return core->inputId; }
const juce::String& EmulatedKeyboard::getOutputIdentifier() const noexcept  { return core->outputId; }
ReceivedMidiLog& EmulatedKeyboard::received() noexcept                      { return core->log; }
EmulatedObjectMemory& EmulatedKeyboard::objects() noexcept                  { return core->objects; }

// Sets both the keyboard's own log flag and the output's record; answers are unaffected, since
// receive checks the flag only before logging.
void EmulatedKeyboard::setRecording (bool shouldRecord)
{
    core->recording = shouldRecord;
    core->devices.setRecording (core->outputId, shouldRecord);
}

void EmulatedKeyboard::setIdentity (Identity identity)
{
    const std::lock_guard<std::mutex> sl (core->lock);
    core->identity = identity;
}

EmulatedKeyboard::Identity EmulatedKeyboard::getIdentity() const
{
    const std::lock_guard<std::mutex> sl (core->lock);
    return core->identity;
}

std::vector<uint8_t> EmulatedKeyboard::identityReply (const Identity& id)
{
    // Universal identity reply: device 00, manufacturer 07, family and member codes low byte first,
    // then four version bytes.
    return { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, id.familyLow, id.familyHigh, id.memberLow, id.memberHigh,
             0x01, 0x00, 0x00, 0x00, 0xF7 };
}

void EmulatedKeyboard::send (const juce::MidiMessage& message)
{
    core->devices.sendFromInput (core->inputId, message);
}

void EmulatedKeyboard::sendBytes (const std::vector<uint8_t>& bytes)
{
    core->sendBytes (bytes);
}

size_t EmulatedKeyboard::heldReplyCount() const
{
    const std::lock_guard<std::mutex> sl (core->lock);
    // Held identity replies and the object memory's held replies are counted together; heldCount
    // takes the memory's own lock inside this one.
    return core->heldIdentity.size() + core->objects.heldCount();
}

// Swaps the held identities out under the lock and sends them after it is released; identity
// replies go out before any held object replies.
void EmulatedKeyboard::releaseHeldReplies()
{
    std::vector<std::vector<uint8_t>> identities;
    {
        const std::lock_guard<std::mutex> sl (core->lock);
        std::swap (identities, core->heldIdentity);
    }
    for (const auto& reply : identities)
        core->sendBytes (reply);
    for (const auto& reply : core->objects.releaseHeld())
        core->sendBytes (reply);
}
