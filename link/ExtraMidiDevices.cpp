#include "link/ExtraMidiDevices.h"

#include <atomic>

namespace
{
    std::atomic<ExtraMidiDevices::Provider> registered { nullptr };
}

void ExtraMidiDevices::setProvider (Provider provider) noexcept
{
    registered = provider;
}

ExtraMidiDevices::Provider ExtraMidiDevices::getProvider() noexcept
{
    return registered.load();
}
