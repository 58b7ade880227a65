#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Where the system keeps no file locks, an update lock stands in a holder file beside its lock file
// (".<name>.lock-holder"): the one who created it (exclusively) holds the lock until it removes it.
// It names its holder: process, host (a process id means nothing on another) and a token of this
// lock's own. One whose process is gone from this host is taken over. Not on Windows, where a folder
// that keeps no locks is written unlocked.
class HolderFile
{
public:
    // How an attempt at a lock went: `unavailable` where the folder has no locks at all, `failed`
    // where it cannot be taken at all (the reason told).
    enum class Try { held, busy, unavailable, failed };

    // The holder file's text, written in one place and read wherever a holder is named.
    struct Text
    {
        long pid = 0;
        std::string host, token;

        static Text ofThisProcess();
        std::string written() const;
        static std::optional<Text> parse (const std::string& text);
    };

    explicit HolderFile (juce::File holderFile) : file (std::move (holderFile)) {}

    // One attempt at holding the lock through the file.
    Try tryTake (juce::String& why);

    // Lets go of a lock this holder file held: removed only while it is still this lock's own.
    void release();

    // Who the file named when it was last found held by another, to add to a refusal; empty when
    // no holder was named.
    juce::String lastHolder() const;

    const juce::File& getFile() const noexcept   { return file; }

private:
    juce::File file;
    std::string mark;                  // what this process wrote into it
    std::string seen;                  // what was last found in it while another held it
    uint64_t emptyInode = 0;           // a holder file found empty (its maker was writing it)...
    std::chrono::steady_clock::time_point emptySince;   // ...since
};
