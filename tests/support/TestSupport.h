#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <vector>

namespace testsupport
{
    // A fresh temporary folder that serves as HOME for one test; removed when it goes.
    class TempHome
    {
    public:
        TempHome();
        ~TempHome();
        const juce::File& dir() const noexcept { return folder; }
        juce::File dataFolder() const;

    private:
        juce::File folder;
        juce::String previousHome;
    };

    // A block's bytes, for comparing: two empty juce::MemoryBlocks compared with == hand memcmp a
    // null pointer, which the sanitizer build rejects.
    std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block);

    // Runs the message loop until cond holds or timeoutMs passes; returns cond's last value.
    bool pumpUntil (const std::function<bool()>& cond, int timeoutMs = 10000);

    // Delivers pending messages (async updates, change messages, timers) for about ms milliseconds.
    void pumpFor (int ms);

    // Root reads and writes every file whatever its permissions. Run as root, this runs the current
    // test again in a child process under the unprivileged uid 65534 and expects it to pass there
    // (ranUnprivileged: the caller returns); unavailable when this system lets no process drop root
    // (the caller leaves out what root gets past); otherwise runHere, and the caller runs its body.
    enum class Rerun { runHere, ranUnprivileged, unavailable };
    Rerun rerunUnprivileged();

    // Counts the change messages of one broadcaster while it lives.
    struct ChangeCounter : juce::ChangeListener
    {
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : source (b) { source.addChangeListener (this); }
        ~ChangeCounter() override { source.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        juce::ChangeBroadcaster& source;
        int count = 0;
    };
}
