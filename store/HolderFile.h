#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Where the system keeps no file locks, an update lock stands in a holder file beside its lock file
// (".<name>.lock-holder"): whoever put it there holds the lock until it removes it. It names its
// holder: process, host (a process id means nothing on another) and a token of this take's own. It
// is written whole under a name of its own first and only then linked into place, so it is never
// found empty or half written. One whose process is gone from this host, or that its holder marked
// let go of, is taken over: one taker at a time (a taking file beside it, made by a link or, where
// the folder keeps no hard links, an exclusive create, says who), and only while the name is still
// the very file found stale, which the taker holds open all along so that its number cannot be
// given to another. What a take killed on its way leaves (files on their way, taking files, files
// moved aside) is cleared by later takes once its maker is gone; a taking file that stands still
// for longer than a takeover takes is left, whoever now runs under its number. Not on Windows,
// where a folder that keeps no locks is written unlocked.
class HolderFile
{
public:
    // How an attempt at a lock went: `unavailable` where the folder has no locks at all, `failed`
    // where it cannot be taken at all (the reason told).
    enum class Try { held, busy, unavailable, failed };

    // The holder file's text, written in one place and read wherever a holder is named:
    // "<pid> <host> <token>\n", and " released" before the line's end once its holder let go of it
    // wherever the file is.
    struct Text
    {
        long pid = 0;
        std::string host, token;
        bool released = false;

        static Text ofThisProcess();
        std::string written() const;
        static std::optional<Text> parse (const std::string& text);
    };

    // The most a holder file's text takes; a larger file names no holder.
    static constexpr int maxTextBytes = 1024;

    explicit HolderFile (juce::File holderFile) : file (std::move (holderFile)) {}
    ~HolderFile();
    HolderFile (const HolderFile&) = delete;
    HolderFile& operator= (const HolderFile&) = delete;

    // One attempt at holding the lock through the file.
    Try tryTake (juce::String& why);

    // Lets go of a lock this holder file held: removed only while the name is still this take's
    // own file; wherever that file is, it says that it was let go of.
    void release();

    // Who the file named when it was last found held by another, or what it holds that names
    // nobody, to add to a refusal; empty when it told nothing.
    juce::String lastHolder() const;

    const juce::File& getFile() const noexcept   { return file; }

private:
    Try prepare (juce::String& why);
    Try observe (juce::String& why);
    void takeOver (int staleFd);
    void waitForTaker (const std::string& taking);
    void forgetEmpty();
    void forgetTaker();

    juce::File file;
    std::string mark;                  // what this take wrote into its holder file
    std::string prepared;              // the name it is written under before it is linked into place
    int ownFd = -1;                    // that file, open from its making to the release
    std::string seen;                  // what was last found in the holder file while another held it
    juce::String problem;              // why what was last found there names no holder
    juce::String blockedBy;            // what stood in the way of taking over from a holder that is gone
    int emptyFd = -1;                  // a holder file found empty (its maker was writing it), held open...
    std::chrono::steady_clock::time_point emptySince;   // ...and empty since
    int takerFd = -1;                  // another's taking file found standing, held open...
    std::chrono::steady_clock::time_point takerSince;   // ...and standing since
};
