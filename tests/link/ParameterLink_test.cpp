/*
 * Tests ParameterLink, which turns ParameterTable entries into outgoing sends and applies
 * controllers, program changes and host writes that come back. ParameterLinkTest wires the link on
 * its own to a built table, an empty RV8Class, a recording port and recording events.
 * ControllerParameters instead takes the link from a MidiCntrState started in a temporary folder,
 * where sends pass through the ports' send thread. Values wider than seven bits travel as a high
 * and a low half of 128, while address sequences carry the value offset by 8192, as the worked
 * numbers in the tests show.
 */
#include <gtest/gtest.h>
#include "support/RecordingFakes.h"
#include "model/ParameterTable.h"
#include "link/KeyboardPort.h"
#include "link/MidiCntrState.h"
#include "link/MidiEventCode.h"
#include "model/RV8Class.h"
#include "link/ParameterMessages.h"
#include "support/TestFolders.h"

#include <memory>
#include <string>
#include <utility>

namespace
{
    using Bytes = std::vector<uint8_t>;
    using Pairs = std::vector<ParameterLink::HostPair>;

    // The address sequence of a channel as the keyboard sees it: 110..114, then 118/119.
    Bytes sequence (int ch, std::array<int, 5> a, int value)
    {
        // Passes the five address numbers in their array order.
        return ParameterMessages::buildAddressSequence (ch, a[0], a[1], a[2], a[3], a[4], value);
    }

    // Takes a by value, so the result is a fresh vector with b appended to it.
    Bytes concat (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    using linkfakes::RecordingEvents;
    using linkfakes::RecordingPort;

    // The link on its own: a parameter table, an empty object model, a recording port and events.
    struct ParameterLinkTest : ::testing::Test
    {
        ParameterTable table;
        RV8Class model;
        RecordingPort port;
        RecordingEvents events;
        // Declared after the table, model, port and events, so all four exist when the link is
        // constructed.
        ParameterLink link { table, model, port, events };
        std::vector<ParameterSend> sent;
        std::vector<ParameterSend>& sends() { return sent; }

        void SetUp() override
        {
            table.build();
            // The port is given the link, and onSend records each send the link builds, so the
            // hand-off test can see both the port call and the built send.
            port.link = &link;
            link.onSend = [this] (const ParameterSend& s) { sent.push_back (s); };
        }

        ParameterSend build (int index, int value, int delayMs = 0)
        {
            // Builds a send straight from the table without going through the port, at a fixed 48
            // kHz.
            return ParameterLink::buildSend (table, index, value, delayMs, 48000.0);
        }

        // Returns the parameter events recorded so far and clears them, so each check sees only
        // what happened since the previous one.
        std::vector<std::pair<int, int>> parameterEvents() { return std::exchange (events.parameterEvents, {}); }
    };

    // The same link inside a started controller (the settings and start-up are the controller's).
    struct ControllerParameters : ::testing::Test
    {
        testsupport::TempFolder home;
        std::vector<ParameterSend> sent;   // outlives the controller, whose send thread records into it
        std::unique_ptr<MidiCntrState> controller = std::make_unique<MidiCntrState> (home.folder());
        MidiCntrState& c = *controller;
        ParameterTable& table = c.getParameterTable();
        // What was sent, once the ports' send thread has built everything handed to it.
        std::vector<ParameterSend>& sends() { c.getConnection().getPorts().waitUntilHandedOn(); return sent; }

        void SetUp() override
        {
            // Records every send that the controller's own link builds.
            c.getParameterLink().onSend = [this] (const ParameterSend& s) { sent.push_back (s); };
        }
    };
}

//======================================================================================================
TEST (ParameterMessages, AddressSequenceAndValueMessages)
{
    // Worked example: address 1, 0, 5, 0, 2 goes out on controllers 110 to 114, and value 100
    // becomes 100 + 8192 = 8292, sent as 64 on 118 and 100 on 119.
    EXPECT_EQ (ParameterMessages::buildAddressSequence (2, 1, 0, 5, 0, 2, 100),
               (Bytes { 0xB2, 110, 1, 0xB2, 111, 0, 0xB2, 112, 5, 0xB2, 113, 0, 0xB2, 114, 2,
                        0xB2, 118, 64, 0xB2, 119, 100 }));
    // Channels outside 0..15 go to the nearest end.
    EXPECT_EQ (ParameterMessages::buildAddressSequence (-3, 0, 0, 0, 0, 0, 0)[0], 0xB0);
    EXPECT_EQ (ParameterMessages::buildAddressSequence (40, 0, 0, 0, 0, 0, 0)[0], 0xBF);

    // 261 splits into 2 and 5 (2 * 128 + 5), and the global payload splits 8191 into 63 and 127.
    const auto cv = ParameterMessages::channelValuePayload (4, 261);
    EXPECT_EQ (Bytes ((const uint8_t*) cv.getData(), (const uint8_t*) cv.getData() + cv.getSize()), (Bytes { 0x20, 4, 2, 5 }));
    const auto gv = ParameterMessages::globalValuePayload (8191);
    EXPECT_EQ (Bytes ((const uint8_t*) gv.getData(), (const uint8_t*) gv.getData() + gv.getSize()), (Bytes { 0x11, 63, 127 }));
}

TEST_F (ParameterLinkTest, SendKindsAsBytes)
{
    const std::array<int, 5> panAddress { 1, 0, 1, 0, 22 };
    struct Case { const char* what; int index, value; Bytes expected; };
    // Pan sends controller 10 before its address sequence: 64 gives 127, -64 gives 0 and 0 gives
    // 63. Pan 65 still gives 127, while the sequence carries 65. Index 25 is the same pan entry on
    // channel 1. A controller entry sends a plain control change with no sequence.
    const Case cases[] =
    {
        { "pan 64",        9,  64, concat ({ 0xB0, 10, 127 }, sequence (0, panAddress, 64)) },
        { "pan -64",       9, -64, concat ({ 0xB0, 10, 0 },   sequence (0, panAddress, -64)) },
        { "pan 0",        25,   0, concat ({ 0xB1, 10, 63 },  sequence (1, panAddress, 0)) },
        { "pan 65 clamps", 9,  65, concat ({ 0xB0, 10, 127 }, sequence (0, panAddress, 65)) },
        { "level -96",    10, -96, sequence (0, { 1, 0, 1, 0, 20 }, -96) },
        { "insert chain", 16 * 5, 300, sequence (5, { 1, 0, 5, 0, 1 }, 300) },
        { "aux 2 level",  ParameterTable::rowIndex (15, ParameterTable::rowAux2Level), 120, sequence (15, { 1, 0, 5, 0, 3 }, 120) },
        { "controller 7 ch 3", ParameterTable::controllerIndex (2, 7), 100, { 0xB2, 7, 100 } },
        { "mode 1",     ParameterTable::playingMode, 1, sequence (0, { 12, 0, 0, 0, 11 }, 1) },
        { "mode 2",     ParameterTable::playingMode, 2, sequence (0, { 12, 0, 0, 0, 11 }, 2) },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        const auto s = build (k.index, k.value);
        EXPECT_EQ (s.route, ParameterSend::Route::block);
        EXPECT_EQ (s.bytes(), k.expected);
    }

    // The offset value: pan 64 is 8256 (64, 64), level -96 is 8096 (63, 32).
    auto tail = [] (const Bytes& b) { return Bytes (b.end() - 6, b.end()); };
    EXPECT_EQ (tail (build (ParameterTable::rowIndex (0, ParameterTable::rowPan), 64).bytes()), (Bytes { 0xB0, 118, 64, 0xB0, 119, 64 }));
    EXPECT_EQ (tail (build (ParameterTable::rowIndex (0, ParameterTable::rowLevel), -96).bytes()), (Bytes { 0xB0, 118, 63, 0xB0, 119, 32 }));
}

TEST_F (ParameterLinkTest, EntriesThatNeverSend)
{
    // Per-channel entries 2, 5, 8, 12, 13, 14 and 15 never send, on any channel or value tried.
    for (int ch : { 0, 7, 15 })
        for (int entry : { 2, 5, 8, 12, 13, 14, 15 })
            for (int value : { 0, 1, 100 })
                EXPECT_EQ (build (ParameterTable::rowIndex (ch, entry), value).route, ParameterSend::Route::nothing)
                    << "channel " << ch << " entry " << entry;

    // Every global entry after the playing mode, and indexes outside the table.
    for (int index = ParameterTable::playingMode + 1; index <= ParameterTable::numEntries; ++index)
        EXPECT_EQ (build (index, 1).route, ParameterSend::Route::nothing) << index;
    // Negative indexes also send nothing.
    EXPECT_EQ (build (-1, 1).route, ParameterSend::Route::nothing);

    // Only playing modes 1 and 2 produce a send.
    for (int mode : { 0, 3, -1 })
        EXPECT_EQ (build (ParameterTable::playingMode, mode).route, ParameterSend::Route::nothing) << mode;
}

TEST_F (ParameterLinkTest, ProgramSelectAndGlobalValueGoWhole)
{
    // Program 261 goes whole as a program select for channel 4, with halves 2 and 5.
    const auto program = build (ParameterTable::rowIndex (4, ParameterTable::rowProgram), 261, 25);
    EXPECT_EQ (program.route, ParameterSend::Route::programSelect);
    EXPECT_EQ (program.channel, 4);
    EXPECT_EQ (program.high, 2);
    EXPECT_EQ (program.low, 5);

    const auto multi = build (ParameterTable::currentMulti, 138, 25);
    EXPECT_EQ (multi.route, ParameterSend::Route::sysexPayload);
    // 138 is 1 * 128 + 10. The multi send drops the requested 25 ms delay to 0.
    EXPECT_EQ (multi.bytes(), (Bytes { 0x11, 1, 10 }));
    EXPECT_EQ (multi.delayMs, 0);

    EXPECT_EQ (build (ParameterTable::playingMode, 1, 25).delayMs, 0);   // the mode goes at once
}

TEST_F (ParameterLinkTest, SendsAreHandedToThePortAsTheyAreAndBuiltThere)
{
    using Route = ParameterSend::Route;
    struct Case { const char* what; int index, value, delayMs; Route route; };
    // Each case is handed to the port exactly once as index, value, delay and rate. The route
    // recorded afterwards shows how it was built there, and only block sends are checked to keep
    // their delay.
    const Case cases[] =
    {
        { "a block at once",           ParameterTable::controllerIndex (2, 7), 100, 0,  Route::block },
        { "a block later",             ParameterTable::controllerIndex (2, 7), 100, 25, Route::block },
        { "a program select",          ParameterTable::rowIndex (4, ParameterTable::rowProgram), 261, 25, Route::programSelect },
        { "the current multi",         ParameterTable::currentMulti, 138, 25, Route::sysexPayload },
        { "an entry that never sends", ParameterTable::rowIndex (4, ParameterTable::rowSolo), 1, 0, Route::nothing },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        port.calls.clear();
        sent.clear();
        link.sendParameter (k.index, k.value, k.delayMs, 48000.0);
        // The recording port logs each hand-off as "parameter", the index, the value, "+" with the
        // delay, and the rate.
        EXPECT_EQ (port.calls, (std::vector<std::string> { "parameter " + std::to_string (k.index) + " " + std::to_string (k.value)
                                                           + " +" + std::to_string (k.delayMs) + " 48000" }));
        if (k.route == Route::nothing)
        {
            EXPECT_TRUE (sent.empty());
            continue;
        }
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].route, k.route);
        if (k.route == Route::block)
        {
            EXPECT_EQ (sent[0].delayMs, k.delayMs);
        }
    }
}

TEST_F (ControllerParameters, DelayedSendUsesTheDelayOfTheCurrentRate)
{
    // The delay table is picked by rate index: rate 1 selects 7 ms and rate 0 selects 0.
    c.setDelayTable ({ 0, 7, 0, 0, 0, 0, 0 });
    c.setRateIndex (1);
    c.setSampleRate (48000.0);
    c.getParameterLink().sendParameterDelayed (ParameterTable::controllerIndex (2, 7), 5);
    c.setRateIndex (0);
    c.getParameterLink().sendParameterDelayed (ParameterTable::controllerIndex (2, 7), 6);

    // sends() waits for the send thread to finish, so both sends are recorded before the count is
    // taken.
    ASSERT_EQ (sends().size(), 2u);
    EXPECT_EQ (sends()[0].delayMs, 7);
    EXPECT_EQ (sends()[0].sampleRate, 48000.0);
    EXPECT_EQ (sends()[0].bytes(), (Bytes { 0xB2, 7, 5 }));
    EXPECT_EQ (sends()[1].delayMs, 0);
}

TEST_F (ControllerParameters, LatencySettings)
{
    // A fresh settings list gets the default delays.
    EXPECT_EQ (c.getSettings()[10], "333");
    EXPECT_EQ (c.getSettings()[17], "402");
    EXPECT_EQ (c.getOutputDelays(), (std::vector<int> (7, 0)));

    c.setDelayTable ({});
    // The stored text is parsed and clamped: 5000 becomes 1000 and -3 becomes 0, while 12 stays.
    // Settings 11, 12 and 13 fill delays 0, 1 and 2.
    c.getSettings().set (11, "5000");
    c.getSettings().set (12, "-3");
    c.getSettings().set (13, "12");
    c.getSettings().set (18, "abc");
    c.applyLatencySettings();
    EXPECT_EQ (c.getOutputDelays(), (std::vector<int> { 1000, 0, 12, 0, 0, 0, 0 }));
    EXPECT_EQ (c.getOutputDelay (2), 12);
    // getOutputDelay counts from 0, like the list. Index 7 lies past the seven delays and reads 0.
    EXPECT_EQ (c.getOutputDelay (7), 0);
}

//======================================================================================================
TEST_F (ControllerParameters, StartUpSelectsProgramOneEverywhere)
{
    for (int ch = 0; ch < 16; ++ch)
    {
        // At start every channel's program is 1, its halves in entries 14 and 15 hold 0 and 1, and
        // no send is made.
        EXPECT_EQ (table.value (ParameterTable::rowIndex (ch, ParameterTable::rowProgram)), 1);
        EXPECT_EQ (table.value (ParameterTable::rowIndex (ch, 14)), 0);
        EXPECT_EQ (table.value (ParameterTable::rowIndex (ch, 15)), 1);
        EXPECT_EQ (c.getParameterLink().getSelectedProgram (ch), 1);
    }
    EXPECT_TRUE (sends().empty());
}

TEST_F (ParameterLinkTest, SelectingAProgramFillsItsHalves)
{
    // 8191 = 63 * 128 + 127, so entry 14 gets 63 and entry 15 gets 127. The channel is reloaded
    // once.
    link.selectChannelObject (8191, 3);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (3, ParameterTable::rowProgram)), 8191);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (3, 14)), 63);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (3, 15)), 127);
    // The channel's tables are reloaded with the chains its row now names.
    ASSERT_EQ (events.channelLoads.size(), 1u);
    EXPECT_EQ (events.channelLoads[0][0], 3);

    // Program 0 and the program already current change nothing.
    table.setValue (ParameterTable::rowIndex (3, 15), 99);
    link.selectChannelObject (8191, 3);
    link.selectChannelObject (0, 3);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (3, 15)), 99);
    EXPECT_EQ (link.getSelectedProgram (3), 8191);
}

// The host writes a selection's low half again before the message thread made the first write's
// request: that older request loads nothing and shows nothing, the halves and the number keep the
// newer write, and the newer write's own request, once sent, is made.
TEST_F (ParameterLinkTest, ARequestTheHostsNewerWriteOvertookMakesNothing)
{
    struct Case { const char* what; int low, whole; };
    const Case cases[] = {
        { "a channel's program", ParameterTable::rowIndex (2, ParameterTable::rowProgramLow), ParameterTable::rowIndex (2, ParameterTable::rowProgram) },
        { "the current multi",   ParameterTable::multiLow, ParameterTable::currentMulti },
    };
    // With this option on, the host's low-half write is what sends and posts, so each request
    // passes through sendHostSelections and then completeRequestedSelections.
    link.setProgramChangeWithAutomation (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        link.hostWrite (c.low, 5);
        link.sendHostSelections (0.0);      // 5 goes to the keyboard; its load waits for the message thread
        // The newer write lands before the older request is completed.
        link.hostWrite (c.low, 6);
        events.channelLoads.clear();
        parameterEvents();
        link.completeRequestedSelections();
        EXPECT_EQ (table.value (c.low), 6);
        EXPECT_EQ (table.value (c.whole), 6);
        EXPECT_TRUE (events.channelLoads.empty());
        EXPECT_TRUE (parameterEvents().empty());

        // Once sent and completed, the newer write's own request posts one event for the whole
        // number 6.
        link.sendHostSelections (0.0);
        link.completeRequestedSelections();
        EXPECT_EQ (table.value (c.low), 6);
        EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { c.whole, 6 } }));
    }
    EXPECT_EQ (link.getSelectedProgram (2), 6);
}

TEST_F (ParameterLinkTest, RowRefillFromCommonBlock)
{
    // Only the offsets the row reads are set; every other byte stays 0.
    std::vector<uint8_t> block (133, 0);
    block[55] = 0xF6;
    block[58] = 0xC0;
    block[83] = 0x03;
    block[84] = 0x01; block[85] = 0x02;
    block[86] = 0xE4;
    block[87] = 0x85;
    block[96] = 0x00; block[97] = 0x07;
    block[108] = 0x20; block[109] = 0x00;
    // Entries the block does not set keep what they hold.
    for (int entry : { 2, 11, 13, 15 })
        table.setValue (ParameterTable::rowIndex (2, entry), 1);

    // The expected row covers all 16 entries; entries 2, 11, 13 and 15 keep the 1 set above.
    link.refillRowFromCommonBlock (2, block.data(), block.size());
    const int expected[16] = { 258, 1, 1, 7, 100, 1, 8192, 5, 1, -64, -10, 1, 0, 1, 0, 1 };
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (table.value (ParameterTable::rowIndex (2, k)), expected[k]) << "entry " << k;

    // A block that ends early reads 0 past its end.
    link.refillRowFromCommonBlock (2, block.data(), 56);
    // With the block cut to 56 bytes, entry 10 keeps -10 while entries 9 and 7, read past the end,
    // become 0.
    EXPECT_EQ (table.value (ParameterTable::rowIndex (2, 10)), -10);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (2, 9)), 0);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (2, 7)), 0);
}

//======================================================================================================
TEST_F (ParameterLinkTest, ControllersFromTheKeyboard)
{
    // juce counts channels from 1, so channel 3 is row 2. Controller 0 is neither stored nor
    // queued for the host.
    link.handleControllerMessage (juce::MidiMessage::controllerEvent (3, 0, 5));
    EXPECT_TRUE (link.takeHostPairs().empty());
    EXPECT_EQ (table.value (ParameterTable::controllerIndex (2, 0)), 0);

    // Controller 32 only records the device bank select for the row; it is not stored in the table
    // or queued.
    link.handleControllerMessage (juce::MidiMessage::controllerEvent (3, 32, 9));
    EXPECT_EQ (link.getDeviceBankSelect (2), 9);
    EXPECT_TRUE (link.takeHostPairs().empty());
    EXPECT_EQ (table.value (ParameterTable::controllerIndex (2, 32)), 0);

    // A new value of controller 74 is stored, queued for the host and posted. Sending the same
    // value again is dropped.
    link.handleControllerMessage (juce::MidiMessage::controllerEvent (3, 74, 40));
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { ParameterTable::controllerIndex (2, 74), 40 } }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { ParameterTable::controllerIndex (2, 74), 40 } }));

    link.handleControllerMessage (juce::MidiMessage::controllerEvent (3, 74, 40));
    EXPECT_TRUE (link.takeHostPairs().empty());

    // Channel 1 controller 1 maps to index 257 and also reaches the editor as a packed event.
    // Nothing is sent back to the keyboard.
    link.handleControllerMessage (juce::MidiMessage::controllerEvent (1, 1, 90));
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { 257, 90 } }));
    EXPECT_EQ (events.editorEvents, (std::vector<uint32_t> { MidiEventCode::pack (0xB0, 0, 1, 90) }));
    EXPECT_TRUE (sends().empty());
}

TEST_F (ParameterLinkTest, ProgramChangesFromTheKeyboard)
{
    const int index = ParameterTable::rowIndex (1, ParameterTable::rowProgram);
    // Sends the bank on controller 32, then the program change, both on juce channel 2, which is
    // row 1.
    auto programChange = [this] (int bank, int program)
    {
        link.handleControllerMessage (juce::MidiMessage::controllerEvent (2, 32, bank));
        link.handleIncomingProgramChange (juce::MidiMessage::programChange (2, program));
    };

    // Option off: selected here, both halves for the host, one event.
    programChange (2, 5);
    // Bank 2, program 5 gives 2 * 128 + 5 = 261.
    EXPECT_EQ (table.value (index), 261);
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { ParameterTable::rowIndex (1, ParameterTable::rowProgramHigh), 2 }, { ParameterTable::rowIndex (1, ParameterTable::rowProgramLow), 5 } }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { index, 261 } }));

    programChange (2, 5);   // the same again: nothing
    EXPECT_TRUE (link.takeHostPairs().empty());

    // Numbers that name no program are ignored before anything reaches the host.
    programChange (0, 0);
    programChange (64, 0);
    EXPECT_TRUE (link.takeHostPairs().empty());
    EXPECT_EQ (table.value (index), 261);
    EXPECT_EQ (link.getDeviceProgram (1), 0);

    // Option on: the same halves, no event (the host's low half sends and posts).
    link.setProgramChangeWithAutomation (true);
    // Bank 0, program 9 gives 9. Both halves are queued, but no event is posted and nothing is
    // sent.
    programChange (0, 9);
    EXPECT_EQ (table.value (index), 9);
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { ParameterTable::rowIndex (1, ParameterTable::rowProgramHigh), 0 }, { ParameterTable::rowIndex (1, ParameterTable::rowProgramLow), 9 } }));
    EXPECT_TRUE (parameterEvents().empty());
    EXPECT_TRUE (sends().empty());
}

TEST_F (ParameterLinkTest, ApplyingValues)
{
    // Stored before it is queued; posted on request.
    link.applyParameterValue (ParameterTable::controllerIndex (2, 7), 77, { .queueForHost = true, .postEvent = true });
    EXPECT_EQ (table.value (ParameterTable::controllerIndex (2, 7)), 77);
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { ParameterTable::controllerIndex (2, 7), 77 } }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { ParameterTable::controllerIndex (2, 7), 77 } }));

    // With empty options the current multi changes, but nothing is queued for the host.
    link.applyParameterValue (ParameterTable::currentMulti, 300, {});
    EXPECT_EQ (link.getCurrentMultiId(), 300);
    EXPECT_TRUE (link.takeHostPairs().empty());

    // 300 = 2 * 128 + 44, so the halves 2 and 44 are queued and the whole 300 is posted against
    // currentMulti.
    link.setCurrentNumber (300, { .queueForHost = true, .postEvent = true });
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { ParameterTable::multiHigh, 2 }, { ParameterTable::multiLow, 44 } }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { ParameterTable::currentMulti, 300 } }));

    // -5 and 2314 lie outside the table and are ignored even when queueing and posting are asked
    // for.
    link.applyParameterValue (-5, 1, { .queueForHost = true, .postEvent = true });
    link.applyParameterValue (2314, 1, { .queueForHost = true, .postEvent = true });
    EXPECT_TRUE (link.takeHostPairs().empty());
    EXPECT_TRUE (sends().empty());
}

TEST_F (ParameterLinkTest, NamesFromTheNameLists)
{
    // Channel names count from 1: row 2 shows as Ch.3 and index 255 as Ch.16. The short name drops
    // the channel.
    EXPECT_EQ (link.getParameterName (ParameterTable::controllerIndex (2, 74)), "MIDI 74 Ch.3");
    EXPECT_EQ (link.getParameterShortName (ParameterTable::controllerIndex (2, 74)), "MIDI 74");
    EXPECT_EQ (link.getParameterName (255), "Program No. Ch.16");
    EXPECT_EQ (link.getParameterShortName (255), "Program No.");
    EXPECT_EQ (link.getParameterName (16 + 12), "Solo Ch.2");
    EXPECT_EQ (link.getParameterName (ParameterTable::playingMode), "Playing Mode");
    EXPECT_EQ (link.getParameterName (ParameterTable::currentMulti), "RFU Multi");
    // Indexes outside the table get a name starting with "N ".
    EXPECT_TRUE (link.getParameterName (2314).startsWith ("N "));
    EXPECT_TRUE (link.getParameterName (-1).startsWith ("N "));
}
