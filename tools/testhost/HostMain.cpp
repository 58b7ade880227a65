// Loads the plug-in in our test host, runs a short session and prints what happened: the headless
// way to start TZ5 Ombrel on a machine without a display.

#include "PngFile.h"
#include "VstTestHost.h"
#include "X11Session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace
{
    // Whether the editor has drawn its picture into the parent window: most pixels of its middle row
    // are no longer the parent's black. (The framework puts a whole picture on screen at once; one row
    // keeps each look short.)
    bool editorPainted (X11Session& x11, unsigned long parent, int w, int h)
    {
        std::vector<unsigned char> rgb;
        if (! x11.capture (parent, w, 1, rgb, 0, h / 2))
            return false;
        int drawn = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            drawn += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0 ? 1 : 0;
        return drawn * 2 > w;
    }

    // What opening the editor costs a host, as a DAW opens it: the size question, the open into a new
    // parent window, and idle calls until the editor's picture is on screen; then it is closed. Prints
    // the milliseconds of each opening, one line each.
    int timeEditorOpenings (const char* plugin, int openings)
    {
        X11Session x11;
        if (! x11.open())
        {
            std::fprintf (stderr, "no display: %s\n", x11.error().c_str());
            return 1;
        }
        VstTestHost host;
        if (! host.load (plugin))
        {
            std::fprintf (stderr, "could not load %s: %s\n", plugin, host.error().c_str());
            return 1;
        }
        host.open (48000.0, 512);
        host.resume();

        for (int i = 0; i < openings; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            if (! host.openEditor (x11))
                return 1;
            int w = 0, h = 0;
            if (! x11.windowSize (host.editorParent(), w, h))
                return 1;
            bool painted = false;
            while (! painted && std::chrono::steady_clock::now() - start < std::chrono::seconds (20))
            {
                host.editorIdle();
                painted = editorPainted (x11, host.editorParent(), w, h);
                if (! painted)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (! painted)
                return 1;
            std::printf ("editor-open-ms %.3f\n", took.count());
            host.closeEditor();
            host.idleFor (50);
        }
        host.suspend();
        host.unload();
        return 0;
    }

    // The messages of one channel the emulated keyboard's transcript holds (OMBREL_EMULATOR_TRANSCRIPT):
    // all of them, and its note-offs.
    struct Reached
    {
        long messages = 0, noteOffs = 0;
    };
    Reached readTranscript (const char* path, int channel)
    {
        Reached reached;
        std::ifstream in (path);
        std::string stamp, hex;
        while (in >> stamp >> hex)
        {
            if (hex.size() < 2)
                continue;
            const auto status = (int) std::strtol (hex.substr (0, 2).c_str(), nullptr, 16);
            if (status < 0x80 || status >= 0xF0 || (status & 0x0F) != channel)
                continue;
            ++reached.messages;
            reached.noteOffs += (status & 0xF0) == 0x80 ? 1 : 0;
        }
        return reached;
    }

    // Waits until the transcript has not grown for quietMs (at most timeoutMs).
    void waitUntilTranscriptSettles (const char* path, int quietMs, int timeoutMs)
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto changed = start;
        std::uintmax_t size = 0;
        while (Clock::now() - start < std::chrono::milliseconds (timeoutMs)
               && Clock::now() - changed < std::chrono::milliseconds (quietMs))
        {
            std::error_code error;
            const auto now = std::filesystem::file_size (path, error);
            if (! error && now != size)
            {
                size = now;
                changed = Clock::now();
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    // Entries of a folder of /proc/self: the process's threads or its open descriptors.
    long countEntries (const char* folder)
    {
        std::error_code ec;
        const std::filesystem::directory_iterator entries (folder, ec);
        return ec ? -1 : (long) std::distance (entries, std::filesystem::directory_iterator());
    }

    // A host that stays up while the plug-in's file is replaced under it, driven one command a line
    // from standard input: "load" loads the library and opens an instance, "use" runs it (audio with
    // a note, a parameter, the state, and the editor opened, idled and closed when there is a
    // display), "unload" closes the instance and releases the library. Each command answers with one
    // line; "unload" and the start say how many threads and descriptors the process holds. At the
    // end of the input the host ends through the process's normal exit, as a DAW does, so whatever
    // is still loaded runs its exit handlers.
    int runCommands (const char* plugin)
    {
        const auto resources = []
        {
            return "threads " + std::to_string (countEntries ("/proc/self/task"))
                 + " descriptors " + std::to_string (countEntries ("/proc/self/fd"));
        };
        // The host's own display connection is there before the first load, as a DAW's window is.
        X11Session x11;
        const bool display = x11.open();
        std::printf ("ready %s\n", resources().c_str());
        std::fflush (stdout);

        VstTestHost host;
        bool loaded = false;
        for (std::string command; std::getline (std::cin, command);)
        {
            if (command == "load" && ! loaded)
            {
                if (! host.load (plugin))
                {
                    std::printf ("failed to load: %s\n", host.error().c_str());
                    return 1;
                }
                loaded = true;
                host.open (48000.0, 512);
                std::printf ("loaded %s\n", host.effectName().c_str());
            }
            else if (command == "use" && loaded)
            {
                host.resume();
                std::vector<float> in (512, 0.25f), outL, outR;
                for (int b = 0; b < 8; ++b)
                    host.process (in, in, outL, outR, b == 0 ? std::vector<VstTestHost::MidiEvent> { { 0, { 0x90, 60, 100 } } }
                                                             : std::vector<VstTestHost::MidiEvent> {});
                if (host.effect()->numParams > 0)
                    host.setParameter (0, 1.0f - host.getParameter (0));
                const auto state = host.getChunk (0);
                const bool editor = display && host.openEditor (x11);
                if (editor)
                {
                    host.idleFor (300);
                    host.closeEditor();
                }
                host.suspend();
                std::printf ("used: state %zu bytes, editor %s\n", state.size(), editor ? "opened" : "not opened");
            }
            else if (command == "unload" && loaded)
            {
                host.unload();
                loaded = false;
                std::printf ("unloaded %s\n", resources().c_str());
            }
            else
            {
                std::printf ("unknown command or wrong state: %s\n", command.c_str());
                return 2;
            }
            std::fflush (stdout);
        }
        return 0;
    }

    // What a block of many host events costs through the plug-in's entry, beside the same block
    // without events (the plain copy of its audio), alternating, rounds times each. The block holds
    // events in one list. With pattern "notes" (48 kHz, 512 samples) all at one sample; with
    // "sysex-first" two of the longest events the framework carries at the block's last sample first
    // and notes at its first sample after them (each costs the framework's own MIDI buffer most). With
    // "keyboard" (44.1 kHz, 8192 samples) as a busy host sends a long block: on channel 0, 8 note-ons at
    // its first sample, controller 1 across it, 8 note-offs at its last sample; with the emulated
    // keyboard's transcript named, the first block is sent on its own and what reached the keyboard of
    // it printed ("reached", "note-offs-reached") once the transcript settles. Prints the milliseconds
    // of each block, "plain-ms" and "events-ms" lines, and the plug-in's count of dropped events at
    // the end.
    int timeEventBlocks (const char* plugin, int numEvents, const std::string& pattern, int rounds)
    {
        VstTestHost host;
        if (! host.load (plugin))
        {
            std::fprintf (stderr, "could not load %s: %s\n", plugin, host.error().c_str());
            return 1;
        }
        const bool keyboard = pattern == "keyboard";
        const int block = keyboard ? 8192 : 512;
        host.open (keyboard ? 44100.0 : 48000.0, block);
        host.resume();
        auto* fx = host.effect();

        const bool sysexFirst = pattern == "sysex-first";
        constexpr int notes = 8;
        std::vector<VstMidiEvent> midi ((size_t) numEvents);
        std::vector<VstMidiSysexEvent> sysex (2);
        std::vector<char> dump (65529, 0x11);
        dump.front() = (char) 0xF0;
        dump.back() = (char) 0xF7;
        std::vector<uint8_t> listBytes (sizeof (VstEvents) + sizeof (VstEvent*) * (size_t) numEvents);
        auto* list = reinterpret_cast<VstEvents*> (listBytes.data());
        list->numEvents = numEvents;
        for (int i = 0; i < numEvents; ++i)
        {
            if (sysexFirst && i < 2)
            {
                auto& s = sysex[(size_t) i];
                s.type = kVstSysExType;
                s.byteSize = (int) sizeof (s);
                s.deltaFrames = block - 1;
                s.dumpBytes = (VstIntPtr) dump.size();
                s.sysexDump = dump.data();
                list->events[i] = reinterpret_cast<VstEvent*> (&s);
                continue;
            }
            auto& e = midi[(size_t) i];
            e.type = kVstMidiType;
            e.byteSize = (int) sizeof (e);
            if (! keyboard)
            {
                e.deltaFrames = 0;
                e.midiData[0] = (uint8_t) (i % 2 == 0 ? 0x90 : 0x80);
                e.midiData[1] = (uint8_t) (36 + (i / 2) % 64);
                e.midiData[2] = (uint8_t) (i % 2 == 0 ? 100 : 0);
            }
            else if (i < notes || i >= numEvents - notes)
            {
                const bool on = i < notes;
                e.deltaFrames = on ? 0 : block - 1;
                e.midiData[0] = (uint8_t) (on ? 0x90 : 0x80);
                e.midiData[1] = (uint8_t) (36 + (on ? i : numEvents - 1 - i));
                e.midiData[2] = (uint8_t) (on ? 100 : 0);
            }
            else
            {
                const int controllers = numEvents - 2 * notes;
                const int k = i - notes;
                e.deltaFrames = 1 + (int) ((long long) k * (block - 2) / controllers);
                e.midiData[0] = 0xB0;
                e.midiData[1] = 1;
                e.midiData[2] = (uint8_t) (k % 128);
            }
            list->events[i] = reinterpret_cast<VstEvent*> (&e);
        }

        std::vector<float> inL ((size_t) block, 0.25f), inR ((size_t) block, -0.25f), outL ((size_t) block), outR ((size_t) block);
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };

        const char* transcript = std::getenv ("OMBREL_EMULATOR_TRANSCRIPT");
        if (keyboard && transcript != nullptr)
        {
            // The first block alone: its last events are due some 190 ms on.
            fx->processReplacing (fx, ins, outs, block);
            host.dispatch (effProcessEvents, 0, 0, list);
            fx->processReplacing (fx, ins, outs, block);
            waitUntilTranscriptSettles (transcript, 1000, 60000);
            const auto reached = readTranscript (transcript, 0);
            std::printf ("reached %ld\nnote-offs-reached %ld\n", reached.messages, reached.noteOffs);
        }

        using Clock = std::chrono::steady_clock;
        const auto ms = [] (Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli> (b - a).count(); };
        // One round untimed: the first blocks set the audio thread up.
        for (int r = -1; r < rounds; ++r)
        {
            const auto t0 = Clock::now();
            fx->processReplacing (fx, ins, outs, block);
            const auto t1 = Clock::now();
            host.dispatch (effProcessEvents, 0, 0, list);
            fx->processReplacing (fx, ins, outs, block);
            const auto t2 = Clock::now();
            if (r >= 0)
                std::printf ("plain-ms %.6f\nevents-ms %.6f\n", ms (t0, t1), ms (t1, t2));
        }
        // The plug-in's count of dropped host events (its vendor-specific 'ZtZD' query).
        std::printf ("dropped %lld\n", (long long) host.dispatch (effVendorSpecific, 0x5A745A44, 0));
        host.suspend();
        host.unload();
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <plug-in library> [seconds] [--picture file.png]\n"
                              "       %s <plug-in library> --open-close\n"
                              "       %s <plug-in library> --time-editor-open [openings]\n"
                              "       %s <plug-in library> --time-event-blocks events notes|sysex-first|keyboard [rounds]\n"
                              "       %s <plug-in library> --commands  (load, use, unload, one a line on standard input)\n",
                     argv[0], argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }

    // What a host pays for each instance when it scans or loads a project: load the library, open
    // an instance, close it, unload.
    if (argc > 2 && std::string (argv[2]) == "--open-close")
    {
        VstTestHost host;
        if (! host.load (argv[1]))
            return 1;
        host.open (48000.0, 512);
        host.unload();
        return 0;
    }

    if (argc > 4 && std::string (argv[2]) == "--time-event-blocks")
        return timeEventBlocks (argv[1], std::max (0, std::atoi (argv[3])), argv[4], argc > 5 ? std::max (1, std::atoi (argv[5])) : 21);

    if (argc > 2 && std::string (argv[2]) == "--commands")
        return runCommands (argv[1]);

    if (argc > 2 && std::string (argv[2]) == "--time-editor-open")
        return timeEditorOpenings (argv[1], argc > 3 ? std::max (1, std::atoi (argv[3])) : 1);

    VstTestHost host;
    if (! host.load (argv[1]))
    {
        std::fprintf (stderr, "could not load %s: %s\n", argv[1], host.error().c_str());
        return 1;
    }

    auto* fx = host.effect();
    std::printf ("loaded      %s\n", argv[1]);
    std::printf ("effect      \"%s\" by \"%s\", version %d, unique id %c%c%c%c\n",
                 host.effectName().c_str(), host.vendorString().c_str(), host.vendorVersion(),
                 (fx->uniqueID >> 24) & 0xFF, (fx->uniqueID >> 16) & 0xFF, (fx->uniqueID >> 8) & 0xFF, fx->uniqueID & 0xFF);
    std::printf ("io          %d in, %d out, %d programs, %d parameters\n",
                 fx->numInputs, fx->numOutputs, fx->numPrograms, fx->numParams);

    host.open (48000.0, 512);
    host.resume();

    const double seconds = argc > 2 ? std::atof (argv[2]) : 1.0;
    const char* picture = argc > 4 && std::string (argv[3]) == "--picture" ? argv[4] : nullptr;

    // With a display, the editor is open while the session runs, as in a DAW.
    X11Session x11;
    const bool editorOpen = x11.open() && host.openEditor (x11);
    std::printf ("editor      %s\n", editorOpen ? "open" : ("not opened (" + (x11.isOpen() ? std::string ("plug-in refused") : x11.error()) + ")").c_str());
    const int blocks = (int) (seconds * host.sampleRate / host.blockSize);
    std::vector<float> inL (512), inR (512), outL, outR;
    bool identical = true;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            inL[(size_t) i] = std::sin ((float) (b * 512 + i) * 0.01f);
            inR[(size_t) i] = -inL[(size_t) i];
        }
        host.process (inL, inR, outL, outR);
        identical = identical && outL == inL && outR == inR;
        host.editorIdle();
    }
    if (editorOpen)
    {
        host.idleFor (300);
        int w = 0, h = 0;
        std::vector<unsigned char> rgb;
        if (picture != nullptr && host.editorRect (w, h) && x11.capture (host.editorParent(), w, h, rgb)
            && writeRgbPng (picture, w, h, rgb))
            std::printf ("picture     %s (%d x %d)\n", picture, w, h);
        host.closeEditor();
    }
    std::printf ("audio       %d blocks processed, pass-through %s\n", blocks, identical ? "exact" : "CHANGED");

    int w = 0, h = 0;
    if (host.editorRect (w, h))
        std::printf ("editor      %d x %d\n", w, h);

    auto bank = host.getChunk (0);
    auto program = host.getChunk (1);
    std::printf ("state       bank chunk %zu bytes, program chunk %zu bytes\n", bank.size(), program.size());

    host.suspend();
    host.close();
    std::printf ("closed\n");
    return identical ? 0 : 1;
}
