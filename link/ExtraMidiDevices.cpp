/*
 * Keeps the process-wide provider and port name in atomics, so any thread may read them without a
 * lock.
 */
#include "link/ExtraMidiDevices.h"

#include <atomic>

namespace
{
    std::atomic<ExtraMidiDevices::Provider> registered { nullptr };
    std::atomic<const char*> newProfilePort { nullptr };
}

void ExtraMidiDevices::setProvider (Provider provider, const char* portForNewProfile) noexcept
{
    // The name is stored before the provider, so a reader that sees the provider also sees its
    // name; only the pointer is kept, so the text must live as long as the process.
    newProfilePort = portForNewProfile;
    registered = provider;
}

ExtraMidiDevices::Provider ExtraMidiDevices::getProvider() noexcept
{
    return registered.load();
}

juce::String ExtraMidiDevices::getPortForNewProfile()
{
    const auto* name = newProfilePort.load();
    return name != nullptr ? juce::String (name) : juce::String();
}
