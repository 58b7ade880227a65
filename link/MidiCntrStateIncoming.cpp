// The controller's incoming MIDI and its host-bound queue.
#include "link/MidiCntrState.h"
#include "link/ChannelEventTranslator.h"
#include "link/MidiBytes.h"
#include "link/SysexRouter.h"
#include "model/MidiChannel.h"

void MidiCntrState::queueForHost (const juce::MidiMessage& message)
{
    hostBound.push (message, juce::Time::getMillisecondCounter());
}

void MidiCntrState::queuePitchBendForHost (int channel, int value)
{
    if (channel >= MidiChannel::count)
        return;
    const int ch = juce::jmax (0, channel);
    const int v = value & 0x3FFF;
    queueForHost (juce::MidiMessage ((int) (0xE0 + ch), v & 0x7F, (v >> 7) & 0x7F));
}

void MidiCntrState::queueModWheelForHost (int channel, int value)
{
    if (channel >= MidiChannel::count || value > 127 || value < 0)
        return;
    const int ch = juce::jmax (0, channel);
    queueForHost (juce::MidiMessage ((int) (0xB0 + ch), 1, value));
}

//======================================================================================================
void MidiCntrState::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    std::shared_ptr<std::function<void (const juce::MidiMessage&)>> tap;
    {
        const juce::SpinLock::ScopedLockType sl (incomingTapLock);
        tap = incomingTap;
    }
    if (tap != nullptr)
        (*tap) (message);

    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (data == nullptr || size <= 0)
        return;

    // After a mode switch the keyboard's own messages are ignored for a while, but the identity reply
    // still passes: it answers a request of ours (the set-up overlay's, the editor's), and dropping it
    // would leave the keyboard shown OFF-LINE until the user asked again.
    if (inputPaused.load())
    {
        if (data[0] == 0xF0 || data[0] == 0xF7 || data[0] < 0x80)
            if (auto complete = sysexAssembly.feed (data, size))
                if (SysexRouter::route (complete->data(), complete->size(), false) == SysexRouter::Route::identityReply)
                    transactions.handleSysex (*complete);
        return;
    }

    // A short or broken channel message is dropped whole: its data bytes index tables below.
    if (! MidiBytes::isWellFormed (data, size))
        return;

    const uint8_t status = data[0];
    const bool isController = (status & 0xF0) == 0xB0;

    if (thruPortToHost.load())
    {
        if (status == 0xF8)
            return;   // the keyboard's clock never reaches the host
        if (isController ? ChannelEventTranslator::isThruController (data[1])
                         : (message.isNoteOnOrOff() || message.isProgramChange()))
            queueForHost (message);
    }

    // Notes, all notes off and the wheel show as the host's do; the keyboard's other controllers and
    // its program changes are its parameters' values.
    if (message.isNoteOnOrOff() || message.isPitchWheel() || (isController && data[1] == ChannelEventTranslator::allNotesOff))
    {
        if (const auto code = ChannelEventTranslator::translate (data, size, noteTable))
            postEvent (*code);
    }
    else if (isController)
    {
        parameterLink.handleControllerMessage (message);
    }
    else if (message.isProgramChange())
    {
        parameterLink.handleIncomingProgramChange (message);
    }
    else
    {
        if (status == 0xF0 || status < 0x80)
            ++sysexActivity;
        if (auto complete = sysexAssembly.feed (data, size))
            transactions.handleSysex (*complete);
    }
}

void MidiCntrState::setIncomingMidiTap (std::function<void (const juce::MidiMessage&)> tap)
{
    auto shared = tap ? std::make_shared<std::function<void (const juce::MidiMessage&)>> (std::move (tap)) : nullptr;
    const juce::SpinLock::ScopedLockType sl (incomingTapLock);
    std::swap (incomingTap, shared);
}
