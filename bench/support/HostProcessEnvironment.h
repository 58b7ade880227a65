#pragma once

#include <juce_core/juce_core.h>

#include <vector>

extern char** environ;

// The environment of a test-host process a benchmark starts: this process's own, without our own
// switches (the emulated keyboard, say) so the plug-in starts as on a user's machine, with a profile
// of its own in home, and without a display when keepDisplay is false.
struct HostProcessEnvironment
{
    HostProcessEnvironment (const juce::File& home, bool keepDisplay)
    {
        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);
            if (! entry.startsWith ("HOME=") && ! entry.startsWith ("XDG_CONFIG_HOME=") && ! entry.startsWith ("OMBREL_")
                && (keepDisplay || ! entry.startsWith ("DISPLAY=")))
                entries.add (entry);
        }
        entries.add ("HOME=" + home.getFullPathName());
        entries.add ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName());
        for (auto& s : entries)
            pointers.push_back (const_cast<char*> (s.toRawUTF8()));
        pointers.push_back (nullptr);
    }

    // For posix_spawn; valid while this lives.
    char** get() noexcept   { return pointers.data(); }

private:
    juce::StringArray entries;
    std::vector<char*> pointers;
};
