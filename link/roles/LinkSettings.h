#pragma once

#include <vector>

// The link's options and output delays, as the set-up overlay shows and edits them; they are kept in
// the settings file. Message thread.
class LinkSettings
{
public:
    virtual ~LinkSettings() = default;

    virtual bool isClockOn() const noexcept = 0;
    virtual bool isThruHostToPort() const noexcept = 0;
    virtual bool isThruPortToHost() const noexcept = 0;
    virtual bool isProgramChangeWithAutomation() const noexcept = 0;

    enum class Option { thruHostToPort, clock, thruPortToHost, programChangeWithAutomation };
    // An option ticked or cleared: set, kept in the settings, the keyboard asked again who it is,
    // and the settings file written.
    virtual void setOption (Option option, bool on) = 0;
    // Writes the settings to the settings file now.
    virtual void saveSettingsFile() = 0;

    virtual int getBufferRangeCode() const noexcept = 0;
    virtual int getRateIndex() const noexcept = 0;
    virtual std::vector<int> getOutputDelays() const = 0;
    // The delay of one rate index and its settings entry.
    virtual void setOutputDelay (int rateIdx, int ms) = 0;
};
