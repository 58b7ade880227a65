#pragma once

#include <gtest/gtest.h>

#include "VstTestHost.h"
#include "X11Session.h"
#include "store/DataFolder.h"
#include "store/PortFile.h"

// The emulated keyboard's ports saved as the chosen ones, the built plug-in loaded into our host,
// started at 48 kHz and its editor open in an X11 parent window.
inline ::testing::AssertionResult openHostedEditorOnEmulatedPorts (VstTestHost& host, X11Session& x11)
{
    const juce::String port ("TZ5 Emulated Keyboard");
    DataFolder::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), DataFolder::portFile());
    if (! host.load (OMBREL_VST_PATH))
        return ::testing::AssertionFailure() << host.error();
    host.open (48000.0, 512);
    host.resume();
    if (! host.openEditor (x11))
        return ::testing::AssertionFailure() << "the editor did not open";
    return ::testing::AssertionSuccess();
}
