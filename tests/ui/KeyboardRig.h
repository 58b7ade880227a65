#pragma once

// A controller whose output port is the emulated keyboard's, for the widgets that play notes.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "emulator/EmulatedKeyboard.h"
#include "emulator/VirtualMidiDevices.h"
#include "link/MidiCntrState.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

namespace keyboardrig
{
    using Bytes = std::vector<uint8_t>;

    // The channel messages the keyboard received since the last call, in order: everything sent
    // before a marker that goes out last.
    inline std::vector<Bytes> takeChannelMessages (MidiCntrState& controller, EmulatedKeyboard& keyboard)
    {
        const Bytes marker { 0x8F, 0x7F, 0x00 };
        controller.getConnection().getPorts().sendNoteOff (15, 127);
        EXPECT_TRUE (keyboard.received().waitUntil ([&marker] (const auto& log)
                     { return ! log.empty() && log.back().bytes == marker; }, testsupport::waitBoundMs));
        std::vector<Bytes> result;
        for (auto& m : keyboard.received().all())
            if (! m.bytes.empty() && m.bytes[0] >= 0x80 && m.bytes[0] < 0xF0)
                result.push_back (m.bytes);
        keyboard.received().clear();
        if (! result.empty())
            result.pop_back();
        return result;
    }

    struct Rig
    {
        testsupport::TempFolder home;
        VirtualMidiDevices devices;
        EmulatedKeyboard keyboard { devices };
        MidiCntrState controller { devices };

        Rig()  { controller.getConnection().selectOutputPort (1); }

        std::vector<Bytes> takeReceived()   { return takeChannelMessages (controller, keyboard); }
    };
}
