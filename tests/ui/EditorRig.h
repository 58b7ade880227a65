/*
 * Helpers for editor tests that run the plug-in on the emulated MIDI devices instead of the
 * system's. devices() sets the emulator variable, calls PluginMidiDevices::get(), and returns the
 * emulator layer; keyboard() goes through devices() first, so either can be called first.
 * savePorts and savedPorts write and read the port file in a data folder, so a processor built on
 * that folder can find the keyboard's ports. Editor builds the processor's editor and keeps a
 * pointer to its MainComp.
 */
#pragma once

// A processor on the process's emulated devices with its editor open: the emulated keyboard and any
// virtual devices a test adds stand in for the system's MIDI devices.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorDevices.h"
#include "emulator/VirtualMidiDevices.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "plugin/PluginMidiDevices.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "store/PortFile.h"
#include "support/TestSupport.h"
#include "ui/frame/MainComp.h"

namespace editorrig
{
    inline VirtualMidiDevices& devices()
    {
        // The last argument 1 overwrites any value already set, so the variable is "1" whatever
        // the environment held.
        setenv (PluginMidiDevices::emulatorVariable, "1", 1);
        PluginMidiDevices::get();
        // The static_cast is unchecked and relies on the emulator layer being a
        // VirtualMidiDevices.
        return static_cast<VirtualMidiDevices&> (EmulatorDevices::layer());
    }

    inline EmulatedKeyboard& keyboard()
    {
        // Called only for its setup, so keyboard() also works before any call to devices().
        devices();
        return *EmulatorDevices::keyboard();
    }

    // Passing this to savePorts puts the emulated keyboard on the saved ports.
    inline const juce::String emulatorName (EmulatedKeyboard::defaultPortName);

    inline void savePorts (const DataFolder& folder, const juce::String& input, const juce::String& output)
    {
        // The third port is always written as "NONE".
        SafeWrite::writeBlockToFile (PortFile::encode ({ input, output, "NONE" }), folder.portFile());
    }

    inline PortNameList savedPorts (const DataFolder& folder)
    {
        // Any entry that decode leaves untouched keeps "NONE".
        PortNameList names { "NONE", "NONE", "NONE" };
        PortFile::decode (WholeFile::readToBlock (folder.portFile()), names);
        return names;
    }

    // main points into the editor, so it is only valid while editor holds it.
    struct Editor
    {
        explicit Editor (OmbrelAudioProcessor& p, bool withSplash = false)
        {
            // Marking the splash as already shown opens the frame without it.
            if (! withSplash)
                p.getController().getSession().setAboutShown (1);
            editor.reset (p.createEditor());
            // dynamic_cast on a reference throws std::bad_cast if createEditor returns another
            // editor type.
            main = dynamic_cast<OmbrelAudioProcessorEditor&> (*editor).getMainComp();
        }
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        MainComp* main = nullptr;
    };
}
