#pragma once

// The host-level checks of the plug-in: what any VST 2 host sees of it (identity, bus layout,
// programs, flags, names, audio pass-through, state chunks, parameters, editor size). The same
// checks run on the Linux .so natively and on the Windows DLL under wine; each writes a report
// that must be the same on both, so the report holds only platform-independent answers.

#include "VstTestHost.h"

#include <string>
#include <vector>

struct HostCheckResult
{
    std::vector<std::string> report;     // "topic: answer" lines, in a fixed order
    std::vector<std::string> failures;   // the expectations that did not hold
    int passed = 0;
};

// Runs every check on a plug-in that the host has loaded but not opened; closes it at the end.
HostCheckResult runHostChecks (VstTestHost& host);
