// Writes the stored-format fixtures of tests/fixtures: files as this program saves them, made once and
// checked in. The tests read them and never make them again, so that a change to any stored format
// shows as a failing test. Run by hand, and only when a format is meant to change:
//   build/tools/ombrel-fixturegen tests/fixtures

#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorDevices.h"
#include "link/MidiCntrState.h"
#include "model/ParameterTable.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "store/ArrangementLibrary.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "store/ProgramChunk.h"
#include "store/VstPresetFiles.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    bool failed = false;

    void write (const juce::File& dir, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = dir.getChildFile (name);
        if (! SafeWrite::writeBlockToFile (bytes, file))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            failed = true;
            return;
        }
        std::printf ("%-28s %7d bytes\n", name.toRawUTF8(), (int) bytes.getSize());
    }

    juce::MemoryBlock part (const juce::MemoryBlock& whole, size_t from, size_t count)
    {
        return { static_cast<const char*> (whole.getData()) + from, count };
    }

    // Bytes kept of each end of a bank file: the header and the first objects, the last objects and
    // the trailer.
    constexpr size_t bankEndBytes = 2048;

    // The host parameters of a new instance: index, name and the text of the default value, one a line.
    juce::MemoryBlock parameterListing (OmbrelAudioProcessor& processor)
    {
        juce::String text ("index\tname\tdefault text\n");
        for (int i = 0; i < processor.getNumParameters(); ++i)
            text << i << '\t' << processor.getParameterName (i) << '\t' << processor.getParameterText (i) << '\n';
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <fixture folder>\n", argv[0]);
        return 2;
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! out.createDirectory())
        return 1;

    // Nothing of the user's is read or written: a home folder of our own.
    const auto home = juce::File::createTempFile ("ombrel-fixtures");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // The host parameters, as a new instance shows them.
    {
        DataFolder folder (home.getChildFile ("listing"));
        folder.folder().createDirectory();
        OmbrelAudioProcessor processor { folder };
        write (out, "host-parameters.tsv", parameterListing (processor));
    }

    // An instance as a host drives it: "Rock" selected, two of its values moved by automation, the
    // first program renamed, the arrangement stored in slot 6 under a name of its own. The host then
    // saves the program and the bank.
    const DataFolder folder (home.getChildFile ("Ombrel TZ5"));
    folder.folder().createDirectory();
    juce::MemoryBlock programChunk, bankChunk;
    {
        OmbrelAudioProcessor processor { folder };
        processor.setCurrentProgram (2);
        processor.applyHostParameterChange (ParameterTable::rowIndex (2, ParameterTable::rowProgram), 612);
        processor.applyHostParameterChange (ParameterTable::currentMulti, 7);
        processor.getCurrentProgramStateInformation (programChunk);

        auto stored = *ProgramChunk::read (programChunk.getData(), programChunk.getSize());
        stored.setName ("Stored Rock");
        processor.getController().getArrangements().getPlugBank().setRecord (5, stored);
        processor.changeProgramName (0, "Opening Set");
        processor.getStateInformation (bankChunk);
    }
    write (out, "program.chunk", programChunk);
    write (out, "bank.chunk", bankChunk);
    write (out, "program.fxp", VstPresetFiles::writeProgram (*ProgramChunk::read (programChunk.getData(), programChunk.getSize())));
    write (out, "bank.fxb", VstPresetFiles::writeBank (bankChunk));

    // What the instance left in its data folder: the settings and each bank file's ends.
    write (out, "settings.dat", WholeFile::readToBlock (folder.settingsFile()));
    for (auto [name, file] : { std::pair { "program-bank", folder.programDataFile() },
                               std::pair { "multi-bank", folder.setupDataFile() },
                               std::pair { "chain-bank", folder.fxChainDataFile() } })
    {
        const auto bank = WholeFile::readToBlock (file);
        std::printf ("%s: %d bytes\n", file.getFileName().toRawUTF8(), (int) bank.getSize());
        write (out, juce::String (name) + ".head", part (bank, 0, bankEndBytes));
        write (out, juce::String (name) + ".tail", part (bank, bank.getSize() - bankEndBytes, bankEndBytes));
    }

    // The port file after the user chose the emulated keyboard's ports.
    {
        const DataFolder portsFolder (home.getChildFile ("ports"));
        portsFolder.folder().createDirectory();
        {
            MidiCntrState controller { EmulatorDevices::layer(), portsFolder };
            controller.getConnection().selectInputPortByName (EmulatedKeyboard::defaultPortName);
            controller.getConnection().selectOutputPortByName (EmulatedKeyboard::defaultPortName);
        }
        write (out, "ports.dat", WholeFile::readToBlock (portsFolder.portFile()));
    }

    // The arrangement library: the built-in entries and the stored arrangement added.
    {
        ArrangementLibrary library;
        library.loadDefault();
        library.addItem ("Stored Rock", programChunk);
        const auto file = home.getChildFile ("Lib.tz5arrlib");
        library.saveFile (file);
        write (out, "library.tz5arrlib", WholeFile::readToBlock (file));
    }

    home.deleteRecursively();
    return failed ? 1 : 0;
}
