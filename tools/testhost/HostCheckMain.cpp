// Runs the host-level checks on a plug-in library (.so on Linux, .dll on Windows) and writes their
// report, which the Linux and Windows builds must agree on.
//   ombrel-hostcheck <plug-in library> [report file]

#include "HostChecks.h"

#include <cstdio>
#include <fstream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <plug-in library> [report file]\n", argv[0]);
        return 2;
    }

    VstTestHost host;
    if (! host.load (argv[1]))
    {
        std::fprintf (stderr, "could not load %s: %s\n", argv[1], host.error().c_str());
        return 1;
    }

    const auto result = runHostChecks (host);
    host.unload();

    if (argc > 2)
    {
        std::ofstream out (argv[2], std::ios::binary | std::ios::trunc);
        for (const auto& line : result.report)
            out << line << '\n';
        if (! out)
        {
            std::fprintf (stderr, "could not write %s\n", argv[2]);
            return 1;
        }
    }

    for (const auto& f : result.failures)
        std::printf ("FAILED: %s\n", f.c_str());
    std::printf ("%d passed, %d failed\n", result.passed, (int) result.failures.size());
    return result.failures.empty() ? 0 : 1;
}
