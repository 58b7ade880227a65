#pragma once

// A controller whose output port is the emulated keyboard's, for the widgets that play notes.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "emulator/EmulatedKeyboard.h"
#include "emulator/VirtualMidiDevices.h"
#include "link/MidiCntrState.h"
#include "support/TestSupport.h"

namespace keyboardrig
{
    using Bytes = std::vector<uint8_t>;

    struct Rig
    {
        testsupport::TempHome home;
        VirtualMidiDevices devices;
        EmulatedKeyboard keyboard { devices };
        MidiCntrState controller { devices };

        Rig()  { controller.selectOutputPort (1); }

        // What the keyboard received since the last call, in order: everything sent before a
        // marker that goes out last.
        std::vector<Bytes> takeReceived()
        {
            const Bytes marker { 0x8F, 0x7F, 0x00 };
            controller.getPorts().sendNoteOff (16, 127);
            EXPECT_TRUE (keyboard.received().waitUntil ([&marker] (const auto& log)
                         { return ! log.empty() && log.back().bytes == marker; }, 10000));
            std::vector<Bytes> result;
            for (auto& m : keyboard.received().all())
                result.push_back (m.bytes);
            keyboard.received().clear();
            if (! result.empty())
                result.pop_back();
            return result;
        }
    };
}
