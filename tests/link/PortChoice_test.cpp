/*
 * Checks which MIDI ports the controller opens and which names it keeps, both at start-up from a
 * saved port file and when ports are chosen later by list entry or by name, using virtual devices
 * that can be renamed, removed or made to fail on open. Each test builds a fresh temporary home
 * folder and device set, then constructs MidiCntrState, which reads the port file and opens ports
 * in its constructor. The device set reports how many handles are open on each device, so the
 * tests can see closes as well as opens.
 */
#include <gtest/gtest.h>

#include "store/SafeWrite.h"
#include "link/MidiCntrState.h"
#include "support/TestFolders.h"
#include "emulator/VirtualMidiDevices.h"

namespace
{
    // Writes the port file as start-up expects to find it: input name, output name and "NONE" as
    // the third name. It must run before MidiCntrState is constructed, because the constructor
    // reads the file.
    void savePortNames (const testsupport::TempFolder& home, const juce::String& input, const juce::String& output)
    {
        SafeWrite::writeBlockToFile (PortFile::encode ({ input, output, "NONE" }), home.folder().portFile());
    }

    // One start-up scenario: the devices present, the name saved for both directions, an optional
    // device that fails to open, and the list position expected to end up open on both sides.
    struct StartupCase
    {
        const char* what;
        std::vector<const char*> devices;   // present as inputs and as outputs, in this order
        const char* saved;                  // saved as both names
        const char* failing;                // a device that will not open, or null
        int expectedIndex;                  // -1: port closed
    };

    // Parameterised fixture with no state of its own; each StartupCase below becomes its own test
    // run.
    class SavedPortsAtStartup : public testing::TestWithParam<StartupCase> {};
}

TEST_P (SavedPortsAtStartup, OpenOnlyAnExactNameOfThreeOrMoreCharacters)
{
    const auto& c = GetParam();
    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    for (auto* name : c.devices)
    {
        const auto in = devices.addInput (name), out = devices.addOutput (name);
        // Only the device whose name matches `failing` fails to open, and it fails on both sides,
        // so a failure shows up the same way for input and output.
        if (c.failing != nullptr && juce::String (name) == c.failing)
        {
            devices.setFailOnOpen (in, true);
            devices.setFailOnOpen (out, true);
        }
    }
    savePortNames (home, c.saved, c.saved);

    // Construction reads the saved names and tries to open the devices with those names, all
    // before any check below.
    MidiCntrState controller { devices, home.folder() };
    auto& ports = controller.getConnection().getPorts();
    EXPECT_EQ (ports.isInputOpen(), c.expectedIndex >= 0) << c.what;
    EXPECT_EQ (ports.isOutputOpen(), c.expectedIndex >= 0) << c.what;
    // The index is the device's 0-based position in the list: with { "Alpha", "TZ5 Port" } and
    // "TZ5 Port" saved, it is 1.
    EXPECT_EQ (ports.getInputIndex(), c.expectedIndex) << c.what;
    EXPECT_EQ (ports.getOutputIndex(), c.expectedIndex) << c.what;
    // The saved name is kept even when no device opened under it, so it can still match if the
    // device turns up later.
    EXPECT_EQ (controller.getConnection().getPortNames()[0], c.saved) << "a name that opens nothing stays saved";
    // The third port is never opened at start-up, whatever the file holds.
    EXPECT_EQ (ports.getThirdIndex(), -1);
}

// At start-up "NONE" is only matched as a device name. By contrast, selectOutputPortByName treats
// "NONE" as "close".
INSTANTIATE_TEST_SUITE_P (Cases, SavedPortsAtStartup, testing::Values (
    StartupCase { "found by name", { "Alpha", "TZ5 Port" }, "TZ5 Port", nullptr, 1 },
    StartupCase { "case counts", { "TZ5 Port" }, "tz5 port", nullptr, -1 },
    StartupCase { "two characters never open", { "AB" }, "AB", nullptr, -1 },
    StartupCase { "one character never opens", { "A" }, "A", nullptr, -1 },
    StartupCase { "NONE is a name like any other at start-up", { "Alpha", "NONE" }, "NONE", nullptr, 1 },
    StartupCase { "NONE without such a device opens nothing", { "Alpha" }, "NONE", nullptr, -1 },
    StartupCase { "unplugged device", {}, "TZ5 Port", nullptr, -1 },
    StartupCase { "open failure: flag false, index -1", { "TZ5 Port" }, "TZ5 Port", "TZ5 Port", -1 }));

TEST (PortChoice, ChoosingADeviceClosesThePreviousOneAndNoneClosesAll)
{
    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    const auto in1 = devices.addInput ("Keys One"), in2 = devices.addInput ("Keys Two");
    const auto out1 = devices.addOutput ("Keys One"), out2 = devices.addOutput ("Keys Two");
    MidiCntrState controller { devices, home.folder() };
    auto& ports = controller.getConnection().getPorts();

    // Entry 0 of the selection list means no port, so entry 1 opens the first device, "Keys One".
    controller.getConnection().selectInputPort (1);
    controller.getConnection().selectOutputPort (1);
    EXPECT_EQ (devices.numOpenPorts (in1), 1);
    EXPECT_EQ (devices.numOpenPorts (out1), 1);
    EXPECT_EQ (ports.getInputNames(), juce::StringArray ("Keys One", "Keys Two"));

    controller.getConnection().selectInputPort (2);
    controller.getConnection().selectOutputPort (2);
    EXPECT_EQ (devices.numOpenPorts (in1), 0);
    EXPECT_EQ (devices.numOpenPorts (out1), 0);
    EXPECT_EQ (devices.numOpenPorts (in2), 1);
    EXPECT_EQ (devices.numOpenPorts (out2), 1);
    // Entry 2 opens the second device, so its 0-based list index is 1, which is one less than the
    // entry number.
    EXPECT_EQ (ports.getInputIndex(), 1);
    EXPECT_EQ (controller.getConnection().getPortNames()[0], "Keys Two");
    EXPECT_EQ (controller.getConnection().getPortNames()[1], "Keys Two");

    // Entry 0 closes both sides and saves "NONE" as the name for each.
    controller.getConnection().selectInputPort (0);
    controller.getConnection().selectOutputPort (0);
    EXPECT_EQ (devices.numOpenPorts (in2), 0);
    EXPECT_EQ (devices.numOpenPorts (out2), 0);
    EXPECT_FALSE (ports.isInputOpen());
    EXPECT_FALSE (ports.isOutputOpen());
    EXPECT_EQ (controller.getConnection().getPortNames()[0], "NONE");
    EXPECT_EQ (controller.getConnection().getPortNames()[1], "NONE");
    // A closed output refuses the send and returns false rather than holding the message for
    // later.
    EXPECT_FALSE (ports.sendNoteOn (0, 60, 100)) << "nothing is sent, or queued, while closed";
}

TEST (PortChoice, FailureToOpenLeavesThePortClosed)
{
    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    devices.addInput ("Keys One");
    const auto out = devices.addOutput ("Keys One");
    MidiCntrState controller { devices, home.folder() };
    controller.getConnection().selectOutputPort (1);
    ASSERT_TRUE (controller.getConnection().getPorts().isOutputOpen());

    devices.setFailOnOpen (out, true);
    // Choosing the same entry again reopens the device. When that open fails, no handle stays open
    // and the index falls back to -1.
    controller.getConnection().selectOutputPort (1);
    EXPECT_FALSE (controller.getConnection().getPorts().isOutputOpen());
    EXPECT_EQ (controller.getConnection().getPorts().getOutputIndex(), -1);
    EXPECT_EQ (devices.numOpenPorts (out), 0);
}

TEST (PortChoice, ARebuiltListKeepsOpenDevicesAndDropsGoneOnes)
{
    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    const auto a = devices.addOutput ("Alpha");
    const auto b = devices.addOutput ("Beta");
    MidiCntrState controller { devices, home.folder() };
    auto& ports = controller.getConnection().getPorts();
    controller.getConnection().selectOutputPort (2);
    ASSERT_EQ (devices.numOpenPorts (b), 1);

    // Another device added and one renamed change the list; the open device keeps its entry.
    const auto c = devices.addOutput ("Gamma");
    devices.rename (a, "Alpha Renamed");
    // Rebuilding the list does not reopen or close the device that is already open, and sends
    // still go through. There are three entries because three outputs are present.
    ports.rebuildDeviceList (MIDI_PORTS_Control::Side::output);
    EXPECT_EQ (ports.getNumEntries (false), 3);
    EXPECT_EQ (devices.numOpenPorts (b), 1);
    EXPECT_TRUE (ports.sendModWheel (0, 5));

    // Once the open device leaves the system's list, its entry goes and closes it; sends stop.
    devices.remove (b);
    // Beta is gone from the system, so the rebuild drops its entry, which closes the output.
    ports.rebuildDeviceList (MIDI_PORTS_Control::Side::output);
    EXPECT_FALSE (ports.isOutputOpen());
    EXPECT_FALSE (ports.sendModWheel (0, 5));
    juce::ignoreUnused (c);
}

// The editor's choice names a device; its place in the system's list may have moved since.
TEST (PortChoice, ChoosingByNameFindsTheDeviceWhereverItIsNow)
{
    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    const auto a = devices.addOutput ("Alpha");
    const auto b = devices.addOutput ("Beta");
    MidiCntrState controller { devices, home.folder() };
    auto& ports = controller.getConnection().getPorts();
    // Nothing has been chosen yet, so nothing counts as unsaved.
    EXPECT_FALSE (controller.getConnection().isPortChoiceUnsaved());

    // One step: a change to the devices, the name to choose, the device expected to be open (null
    // for none), and whether the choice is expected to differ from the saved one.
    struct Step { const char* what; std::function<void()> change; const char* name; const char* open; bool unsaved; };
    const std::vector<Step> steps {
        { "by name", [] {}, "Beta", "Beta", true },
        { "after the device before it went", [&] { devices.remove (a); }, "Beta", "Beta", false },
        { "a name no device has: nothing open, the name kept", [] {}, "Gamma", nullptr, true },
        { "NONE closes", [] {}, "NONE", nullptr, true },
        { "renamed: found under its new name only", [&] { devices.rename (b, "Beta 2"); }, "Beta", nullptr, true },
        { "the new name", [] {}, "Beta 2", "Beta 2", true },
    };
    // The steps share the devices and the controller, so each step starts from the state the
    // previous one left behind.
    for (const auto& s : steps)
    {
        s.change();
        // Saving before each choice makes isPortChoiceUnsaved compare against the previous step's
        // name. In step two, "Beta" was already saved by step one, so the flag is false. In step
        // three, "Gamma" differs from it, so the flag is true.
        controller.getConnection().writePortFile();
        controller.getConnection().selectOutputPortByName (s.name);
        EXPECT_EQ (controller.getConnection().getPortNames()[1], s.name) << s.what;
        EXPECT_EQ (ports.isOutputOpen(), s.open != nullptr) << s.what;
        if (s.open != nullptr)
        {
            // The name at the open index is the name of the device that actually opened.
            EXPECT_EQ (ports.getOutputNames()[ports.getOutputIndex()], s.open) << s.what;
        }
        EXPECT_EQ (controller.getConnection().isPortChoiceUnsaved(), s.unsaved) << s.what;
    }
    // After the last step, only the renamed Beta device holds exactly one open handle.
    EXPECT_EQ (devices.numOpenPorts (b), 1);
}
