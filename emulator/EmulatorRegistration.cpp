#include "emulator/EmulatorDevices.h"
#include "link/ExtraMidiDevices.h"

// Linked into the plug-in, the Standalone and the test programs as an object of its own (a static
// library would drop it): offers the emulated keyboard's ports to every processor of the process.
namespace
{
    [[maybe_unused]] const bool registered = (ExtraMidiDevices::setProvider (&EmulatorDevices::layer), true);
}
