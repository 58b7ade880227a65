#pragma once

#include <juce_events/juce_events.h>
#include <functional>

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

    // Runs the message loop until cond holds or timeoutMs passes; returns cond's last value.
    bool pumpUntil (const std::function<bool()>& cond, int timeoutMs = 10000);

    // Delivers pending messages (async updates, change messages, timers) for about ms milliseconds.
    void pumpFor (int ms);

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
