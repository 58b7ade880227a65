#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorDevices.h"
#include "link/ExtraMidiDevices.h"

// Linked into the plug-in, the Standalone and the test programs as an object of its own (a static
// library would drop it): offers the emulated keyboard's ports to every processor of the process, and
// has a profile without a port file start on them.
namespace
{
    [[maybe_unused]] const bool registered
        = (ExtraMidiDevices::setProvider (&EmulatorDevices::layer, EmulatedKeyboard::defaultPortName), true);
}
