#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

#include "emulator/EmulatedObjectMemory.h"
#include "emulator/ReceivedMidiLog.h"
#include "emulator/VirtualMidiDevices.h"

// A stand-in for the keyboard on a pair of virtual ports: one input and one output of the same name
// in the virtual device lists. It gathers what the plug-in sends into whole messages (system-exclusive
// pieces included), records each, answers the universal identity request (as the served model unless
// told otherwise) and takes the object messages through its object memory, which answers them.
// Tests make it send whatever a keyboard would send.
class EmulatedKeyboard
{
public:
    static constexpr const char* defaultPortName = "TZ5 Emulated Keyboard";

    // The codes the identity reply carries (bytes 6 to 9).
    struct Identity
    {
        uint8_t familyLow = 0x46, familyHigh = 0x00, memberLow = 0x01, memberHigh = 0x00;
        bool answers = true;          // false: the keyboard stays silent
        bool echoesRequest = false;   // the request comes back first, as through a thru path
        bool heldBack = false;        // the reply waits for releaseHeldReplies(): a late answer
    };

    explicit EmulatedKeyboard (VirtualMidiDevices& devices, const juce::String& portName = defaultPortName);
    ~EmulatedKeyboard();

    const juce::String& getPortName() const noexcept;
    // The plug-in's input (what the keyboard sends) and output (what it receives).
    const juce::String& getInputIdentifier() const noexcept;
    const juce::String& getOutputIdentifier() const noexcept;

    void setIdentity (Identity identity);
    Identity getIdentity() const;
    static std::vector<uint8_t> identityReply (const Identity& identity);

    // Sends to the plug-in's input.
    void send (const juce::MidiMessage& message);
    void sendBytes (const std::vector<uint8_t>& bytes);

    // Sends the replies kept back: by a hold fault of the object memory, or held identity replies.
    void releaseHeldReplies();
    size_t heldReplyCount() const;

    ReceivedMidiLog& received() noexcept;
    // Whether what the keyboard receives is kept, in its log and in its output's record (on, unless
    // told otherwise); what arrives while off is answered as ever, and stays out of both.
    void setRecording (bool shouldRecord);
    // Object messages: program part writes, store-with-name, object information requests.
    EmulatedObjectMemory& objects() noexcept;

private:
    struct Core;
    std::shared_ptr<Core> core;   // shared with the receiver, which may run on a delivery thread
};
