// The host's VST 2 events of any size and content, as the plug-in's entry point takes them: into the
// instance's inbox, then the audio block with host thru on to an open output, which passes on only
// whole messages, and a bypassed block, which hands them back to the host in the framework's buffer.
// No event may hang the block, read past its data or reach the output cut.
#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzProcessor.h"

#include "emulator/VirtualMidiDevices.h"
#include "link/MidiBytes.h"
#include "link/MillisecondClock.h"
#include "plugin/HostEventFilter.h"
#include "store/PortFile.h"
#include "store/SafeWrite.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
    struct Rig
    {
        Rig()
        {
            out = devices.addOutput ("Keys");
            devices.addInput ("Keys");
            devices.setRecording (out, false);
            auto folder = DataFolder::forCurrentUser();
            SafeWrite::writeBlockToFile (PortFile::encode ({ "Keys", "Keys", "NONE" }), folder.portFile());
            processor = std::make_unique<OmbrelAudioProcessor> (folder, devices, MillisecondClock::system());
            processor->prepareToPlay (48000.0, 128);
            processor->getController().setThruHostToPort (true);
            // What reaches the keyboard: whole messages, or a long system-exclusive message in pieces
            // of at most 256 bytes, the first from F0, the last up to its F7 (which may stand alone).
            // The devices call a copy of the receiver each time: the state lives outside it, and only
            // the output's thread touches it.
            devices.setReceiver (out, [&inLongSysex = inLongSysex] (const DeliveredMidi& d)
            {
                const auto* b = d.bytes.data();
                const int n = (int) d.bytes.size();
                if (n == 0)
                    std::abort();
                const bool ends = b[n - 1] == 0xF7;
                if (inLongSysex)
                {
                    if (n > 256 || (b[0] >= 0x80 && ! (b[0] == 0xF7 && n == 1)))
                        std::abort();
                    inLongSysex = ! ends;
                    return;
                }
                if (b[0] == 0xF0 && ! ends)
                {
                    if (n != 256)
                        std::abort();
                    inLongSysex = true;
                    return;
                }
                if (MidiBytes::wholeMessageLength (b, n) != n)
                    std::abort();
            });
        }

        bool inLongSysex = false;
        VirtualMidiDevices devices;
        juce::String out;
        std::unique_ptr<OmbrelAudioProcessor> processor;
    };

    Rig& rig()
    {
        static auto* r = new Rig();   // never destroyed: a shutdown writes the data folder
        return *r;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzprocessor::usePrivateHome();
    rig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& r = rig();

    // Each event: a kind byte, then for a MIDI event its four bytes, for a system-exclusive event a
    // size of up to 17 bits (three bytes), the position of an F7 (two bytes, 0 for none), a first and
    // a filling byte. Sizes reach past what the framework's buffer can hold.
    std::vector<VstMidiEvent> midiEvents;
    std::vector<VstMidiSysexEvent> sysexEvents;
    std::vector<std::vector<char>> dumps;
    midiEvents.reserve (64);
    sysexEvents.reserve (64);
    dumps.reserve (64);
    std::vector<VstEvent*> order;

    const uint8_t* p = data;
    size_t left = size;
    while (left >= 5 && order.size() < 64)
    {
        const uint8_t kind = p[0];
        if ((kind & 1) == 0)
        {
            VstMidiEvent e {};
            e.type = kVstMidiType;
            e.byteSize = (int) sizeof (e);
            e.deltaFrames = (kind >> 1) % 128;
            for (int i = 0; i < 4; ++i)
                e.midiData[i] = p[1 + i];
            midiEvents.push_back (e);
            order.push_back (reinterpret_cast<VstEvent*> (&midiEvents.back()));
            p += 5;
            left -= 5;
            continue;
        }
        if (left < 8)
            break;
        const size_t n = ((size_t) (p[1] & 1) << 16) | ((size_t) p[2] << 8) | p[3];
        const size_t f7 = ((size_t) p[4] << 8) | p[5];
        auto& dump = dumps.emplace_back (std::max<size_t> (n, 1), (char) (p[7] & 0x7F));
        dump[0] = (char) p[6];
        if (f7 > 0 && f7 < n)
            dump[f7] = (char) 0xF7;
        if (n >= 2 && (kind & 2) != 0)
            dump[n - 1] = (char) 0xF7;
        VstMidiSysexEvent e {};
        e.type = kVstSysExType;
        e.byteSize = (int) sizeof (e);
        e.deltaFrames = (kind >> 2) % 128;
        e.dumpBytes = (kind & 4) != 0 ? (VstIntPtr) n : (VstIntPtr) n - 1;
        e.sysexDump = (kind & 8) != 0 || n > 0 ? dump.data() : nullptr;
        sysexEvents.push_back (e);
        order.push_back (reinterpret_cast<VstEvent*> (&sysexEvents.back()));
        p += 8;
        left -= 8;
    }

    std::vector<uint8_t> listBytes (sizeof (VstEvents) + order.size() * sizeof (VstEvent*));
    auto* events = reinterpret_cast<VstEvents*> (listBytes.data());
    events->numEvents = (int) order.size();
    for (size_t i = 0; i < order.size(); ++i)
        events->events[i] = order[i];

    // As the plug-in's entry takes them in, once for a block and once for a bypassed block.
    juce::AudioBuffer<float> audio (2, 128);
    audio.clear();
    juce::MidiBuffer midi;
    HostEventFilter::take (events, r.processor->getHostEvents());
    r.processor->processBlock (audio, midi);
    midi.clear();
    HostEventFilter::take (events, r.processor->getHostEvents());
    r.processor->processBlockBypassed (audio, midi);
    for (const auto metadata : midi)
        if (metadata.numBytes <= 0 || metadata.numBytes > HostEventFilter::largestCarried)
            std::abort();
    r.processor->getController().drainMidiEvents();
    r.processor->getController().drainParameterEvents();
    return 0;
}
