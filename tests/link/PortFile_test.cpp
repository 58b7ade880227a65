/*
 * Checks how start-up reads the port file into three port names and when it rewrites the file, and
 * how saving writes the names back. Names are stored in order, each followed by its own separator
 * byte (0x0F, 0x10, 0x11). Each case writes the file into a temporary home folder, constructs
 * MidiCntrState, and compares the names it holds and the file's bytes afterwards.
 */
#include <gtest/gtest.h>

#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "link/MidiCntrState.h"
#include "support/TestFolders.h"
#include "emulator/VirtualMidiDevices.h"

namespace
{
    // Copies a std::string into a MemoryBlock byte for byte, including any 0 bytes.
    juce::MemoryBlock bytes (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); }
    // Copies a MemoryBlock back into a std::string byte for byte, so file contents can be compared
    // exactly.
    std::string text (const juce::MemoryBlock& b) { return std::string (static_cast<const char*> (b.getData()), b.getSize()); }

    // The file start-up writes when none is usable: three "NONE" names with their separators,
    // which makes 15 bytes.
    const std::string freshFile = std::string ("NONE\x0F") + "NONE\x10" + "NONE\x11";

    struct PortFileCase
    {
        const char* what;
        std::optional<std::string> before;     // the file before start-up; none = no file
        std::string input, output;             // names after start-up
        std::string after;                     // the file after start-up
    };

    class PortFileAtStartup : public testing::TestWithParam<PortFileCase> {};
}

// The expected file after start-up shows whether the file was kept as it was or rewritten from the
// names.
TEST_P (PortFileAtStartup, ReadsOrRewritesTheFile)
{
    const auto& c = GetParam();
    testsupport::TempFolder home;
    if (c.before)
    {
        // The file must exist before the controller is constructed, because the constructor reads
        // it.
        ASSERT_TRUE (SafeWrite::writeBlockToFile (bytes (*c.before), home.folder().portFile()));
    }

    VirtualMidiDevices devices;
    MidiCntrState controller { devices, home.folder() };

    const auto& names = controller.getConnection().getPortNames();
    // There are always exactly three names, and the third is "NONE" whatever the file held.
    ASSERT_EQ (names.size(), 3);
    EXPECT_EQ (names[0].toStdString(), c.input) << c.what;
    EXPECT_EQ (names[1].toStdString(), c.output) << c.what;
    EXPECT_EQ (names[2], "NONE");
    EXPECT_EQ (text (WholeFile::readToBlock (home.folder().portFile())), c.after) << c.what;
}

// A file that is too short is rewritten, while any other file is left untouched even when its
// names are ignored. Names are taken before the last 0x0F and the last 0x10. For example, "A 0F B
// 0F C 10 D 10" gives the input "A 0F B" and the output "C 10 D". Bytes from a
// one-byte-per-character writer come back as UTF-8.
INSTANTIATE_TEST_SUITE_P (Cases, PortFileAtStartup, testing::Values (
    PortFileCase { "no file: a fresh one of 15 bytes", std::nullopt, "NONE", "NONE", freshFile },
    PortFileCase { "2 bytes: rewritten from the names", std::string ("AB"), "NONE", "NONE", freshFile },
    PortFileCase { "no 0F and no 10: unchanged", std::string ("garbage"), "NONE", "NONE", "garbage" },
    PortFileCase { "IN 0F OUT 10 X 11", std::string ("IN\x0FOUT\x10X\x11"), "IN", "OUT", "IN\x0FOUT\x10X\x11" },
    PortFileCase { "10 before 0F: ignored", std::string ("OUT\x10IN\x0FX\x11"), "NONE", "NONE", "OUT\x10IN\x0FX\x11" },
    PortFileCase { "0F as first byte: ignored", std::string ("\x0FOUT\x10"), "NONE", "NONE", "\x0FOUT\x10" },
    PortFileCase { "empty output name", std::string ("Keys\x0F\x10"), "Keys", "", "Keys\x0F\x10" },
    PortFileCase { "a name ends at a 0 byte", std::string ("Ke\0ys\x0F\0Out\x10", 11), "Ke", "", std::string ("Ke\0ys\x0F\0Out\x10", 11) },
    PortFileCase { "last 0F and last 10 count", std::string ("A\x0F" "B\x0F" "C\x10" "D\x10"), "A\x0F" "B", "C\x10" "D",
                   std::string ("A\x0F" "B\x0F" "C\x10" "D\x10") },
    PortFileCase { "one byte per character from an older writer", std::string ("Caf\xE9\x0FOut\x10X\x11"), "Caf\xC3\xA9", "Out",
                   std::string ("Caf\xE9\x0FOut\x10X\x11") }));

TEST (PortFile, SavingWritesTheThirdNameAsNone)
{
    testsupport::TempFolder home;
    SafeWrite::writeBlockToFile (bytes ("IN\x0FOUT\x10X\x11"), home.folder().portFile());
    VirtualMidiDevices devices;
    MidiCntrState controller { devices, home.folder() };

    // accessPortFile (1) saves the current names and writes "NONE" in place of the third name read
    // at start-up.
    controller.getConnection().accessPortFile (1);
    EXPECT_EQ (text (WholeFile::readToBlock (home.folder().portFile())), "IN\x0FOUT\x10NONE\x11");
}

TEST (PortFile, NamesComeBackUnchanged)
{
    // ASCII names stay one byte per character; other names travel as UTF-8 and come back whole.
    const juce::String ascii ("USB MIDI 1"), other (juce::CharPointer_UTF8 ("Clavier \xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"));

    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    devices.addInput (other);
    devices.addOutput (ascii);
    {
        MidiCntrState controller { devices, home.folder() };
        controller.getConnection().selectInputPort (1);
        controller.getConnection().selectOutputPort (1);
        controller.getConnection().accessPortFile (1);
    }
    const auto file = text (WholeFile::readToBlock (home.folder().portFile()));
    // The non-ASCII input name is written as its UTF-8 bytes, and the ASCII output name is written
    // one byte per character.
    EXPECT_EQ (file, other.toStdString() + "\x0F" + "USB MIDI 1\x10NONE\x11");

    // A second controller reads both names back intact and opens both devices by them.
    MidiCntrState reopened { devices, home.folder() };
    EXPECT_EQ (reopened.getConnection().getPortNames()[0], other);
    EXPECT_EQ (reopened.getConnection().getPortNames()[1], ascii);
    EXPECT_TRUE (reopened.getConnection().getPorts().isInputOpen());
    EXPECT_TRUE (reopened.getConnection().getPorts().isOutputOpen());
}
