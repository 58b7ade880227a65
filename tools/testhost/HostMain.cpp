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
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <plug-in library> [seconds] [--picture file.png]\n"
                              "       %s <plug-in library> --open-close\n"
                              "       %s <plug-in library> --time-editor-open [openings]\n", argv[0], argv[0], argv[0]);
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
