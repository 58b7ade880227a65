#pragma once

// Stand-ins for what the link's parts talk through: a keyboard port that records what it is handed,
// and the controller's side of the parameter link and the keyboard's exchanges, recording what they
// are told. A test built on them needs no controller, ports or keyboard.

#include "link/KeyboardPort.h"
#include "link/KeyboardTransactions.h"
#include "link/ParameterLink.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace linkfakes
{
    // Each call as a line, and the payloads of the system-exclusive ones. With a link set, a parameter
    // send is built at once, as the ports' send thread would build it.
    struct RecordingPort : KeyboardPort
    {
        std::vector<std::string> calls;
        std::vector<std::vector<uint8_t>> payloads;
        ParameterLink* link = nullptr;

        bool queueParameterSend (int i, int v, int d, double r) override
        {
            calls.push_back ("parameter " + std::to_string (i) + " " + std::to_string (v) + " +" + std::to_string (d) + " " + std::to_string ((int) r));
            if (link != nullptr)
                link->buildForSending (i, v, d, r);
            return true;
        }
        bool sendNow (const juce::MidiBuffer& b) override                        { calls.push_back ("now " + std::to_string (b.getNumEvents())); return true; }
        bool sendAtHiResTime (const juce::MidiBuffer& b, int d, double r) override { calls.push_back ("at " + std::to_string (b.getNumEvents()) + " +" + std::to_string (d) + " " + std::to_string ((int) r)); return true; }
        bool sendSysex (juce::MemoryBlock) override                              { calls.push_back ("sysex"); return true; }
        bool sendSysexPayload (juce::MemoryBlock p) override
        {
            calls.push_back ("payload " + std::to_string (p.getSize()));
            payloads.emplace_back ((const uint8_t*) p.getData(), (const uint8_t*) p.getData() + p.getSize());
            return true;
        }
        bool queueChannelValue (uint8_t c, uint8_t h, uint8_t l) override        { calls.push_back ("channel value " + std::to_string (c) + " " + std::to_string (h) + " " + std::to_string (l)); return true; }
        bool sendNoteOn (int, int, uint8_t) override                             { calls.push_back ("note on"); return true; }
        bool sendNoteOff (int, int) override                                     { calls.push_back ("note off"); return true; }
        bool sendPitchBend (int, int) override                                   { calls.push_back ("bend"); return true; }
        uint8_t getDeviceByte() const noexcept override                          { return 0; }
    };

    // What the parameter link and the keyboard's exchanges tell the controller around them.
    struct RecordingEvents : ParameterLink::Events, KeyboardTransactions::Events
    {
        std::vector<uint32_t> editorEvents;
        std::vector<std::pair<int, int>> parameterEvents;
        std::vector<std::array<int, 4>> channelLoads;
        int hostNotices = 0;
        std::optional<juce::String> modelName;
        bool deviceMatch = false;
        int playingMode = 1;

        void postEvent (uint32_t code) override                          { editorEvents.push_back (code); }
        void postParameterEvent (int index, int value) override          { parameterEvents.emplace_back (index, value); }
        void hostPairsQueued() override                                  { ++hostNotices; }
        void loadChannelObjects (int ch, int a, int b, int c) override   { channelLoads.push_back ({ ch, a, b, c }); }
        void keyboardIdentified (const std::optional<juce::String>& name, bool match) override { modelName = name; deviceMatch = match; }
        void queuePitchBendForHost (int, int) override                   {}
        int getPlayingMode() const override                              { return playingMode; }
        double getSampleRate() const override                            { return 48000.0; }
        int getCurrentOutputDelay() const override                       { return 0; }
    };
}
