#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// The environment of a test-host process a benchmark starts: this process's own, without our own
// switches (the emulated keyboard, say) so the plug-in starts as on a user's machine, with a profile
// of its own in home, and without a display when keepDisplay is false; with extra entries after.
struct HostProcessEnvironment
{
    HostProcessEnvironment (const juce::File& home, bool keepDisplay, const juce::StringArray& extra = {})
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
        entries.addArray (extra);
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

// Runs a test-host process (args: the program, then its arguments) in the given environment and
// returns what it printed, or nothing when it could not start or did not exit with 0. Its errors go
// to /dev/null.
inline std::optional<std::string> runHostForOutput (const juce::StringArray& args, HostProcessEnvironment& envp)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (const_cast<char*> (a.toRawUTF8()));
    argv.push_back (nullptr);

    int out[2];
    if (pipe (out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
    posix_spawn_file_actions_addclose (&actions, out[0]);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    const bool spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.get()) == 0;
    posix_spawn_file_actions_destroy (&actions);
    close (out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; spawned && (n = read (out[0], buffer, sizeof (buffer))) > 0;)
        text.append (buffer, (size_t) n);
    close (out[0]);
    int status = 0;
    if (! spawned || waitpid (pid, &status, 0) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return std::nullopt;
    return text;
}
