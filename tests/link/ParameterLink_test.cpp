#include <gtest/gtest.h>
#include "link/MidiCntrState.h"
#include "link/ParameterMessages.h"
#include "support/TestSupport.h"

#include <memory>

namespace
{
    using Bytes = std::vector<uint8_t>;
    using Pairs = std::vector<ParameterLink::HostPair>;

    // The address sequence of a channel as the keyboard sees it: 110..114, then 118/119.
    Bytes sequence (int ch, std::array<int, 5> a, int value)
    {
        return ParameterMessages::buildAddressSequence (ch, a[0], a[1], a[2], a[3], a[4], value);
    }

    Bytes concat (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    struct ParameterLinkTest : ::testing::Test
    {
        testsupport::TempHome home;
        std::vector<ParameterSend> sent;   // outlives the controller, whose send thread records into it
        std::unique_ptr<MidiCntrState> controller = std::make_unique<MidiCntrState>();
        MidiCntrState& c = *controller;
        ParameterLink& link = c.parameterLink;
        ParameterTable& table = c.parameterTable;
        // What was sent, once the ports' send thread has built everything handed to it.
        std::vector<ParameterSend>& sends() { c.getPorts().waitUntilHandedOn(); return sent; }

        void SetUp() override
        {
            link.onSend = [this] (const ParameterSend& s) { sent.push_back (s); };
            c.programChangeWithAutomation = false;   // the default settings turn it on; cases opt in
            link.takeHostPairs();
            c.drainParameterEvents();
            c.drainMidiEvents();
        }

        ParameterSend build (int index, int value, int delayMs = 0)
        {
            return ParameterLink::buildSend (table, index, value, delayMs, 48000.0);
        }

        std::vector<std::pair<int, int>> parameterEvents()
        {
            std::vector<std::pair<int, int>> out;
            for (auto e : c.drainParameterEvents())
                out.emplace_back (ParameterEvent::indexOf (e), ParameterEvent::valueOf (e));
            return out;
        }
    };
}

//======================================================================================================
TEST (ParameterMessages, AddressSequenceAndValueMessages)
{
    EXPECT_EQ (ParameterMessages::buildAddressSequence (2, 1, 0, 5, 0, 2, 100),
               (Bytes { 0xB2, 110, 1, 0xB2, 111, 0, 0xB2, 112, 5, 0xB2, 113, 0, 0xB2, 114, 2,
                        0xB2, 118, 64, 0xB2, 119, 100 }));
    // Channels outside 0..15 go to the nearest end.
    EXPECT_EQ (ParameterMessages::buildAddressSequence (-3, 0, 0, 0, 0, 0, 0)[0], 0xB0);
    EXPECT_EQ (ParameterMessages::buildAddressSequence (40, 0, 0, 0, 0, 0, 0)[0], 0xBF);

    const auto cv = ParameterMessages::channelValuePayload (4, 261);
    EXPECT_EQ (Bytes ((const uint8_t*) cv.getData(), (const uint8_t*) cv.getData() + cv.getSize()), (Bytes { 0x20, 4, 2, 5 }));
    const auto gv = ParameterMessages::globalValuePayload (8191);
    EXPECT_EQ (Bytes ((const uint8_t*) gv.getData(), (const uint8_t*) gv.getData() + gv.getSize()), (Bytes { 0x11, 63, 127 }));
}

TEST_F (ParameterLinkTest, SendKindsAsBytes)
{
    const std::array<int, 5> panAddress { 1, 0, 1, 0, 22 };
    struct Case { const char* what; int index, value; Bytes expected; };
    const Case cases[] =
    {
        { "pan 64",        9,  64, concat ({ 0xB0, 10, 127 }, sequence (0, panAddress, 64)) },
        { "pan -64",       9, -64, concat ({ 0xB0, 10, 0 },   sequence (0, panAddress, -64)) },
        { "pan 0",        25,   0, concat ({ 0xB1, 10, 63 },  sequence (1, panAddress, 0)) },
        { "pan 65 clamps", 9,  65, concat ({ 0xB0, 10, 127 }, sequence (0, panAddress, 65)) },
        { "level -96",    10, -96, sequence (0, { 1, 0, 1, 0, 20 }, -96) },
        { "insert chain", 16 * 5, 300, sequence (5, { 1, 0, 5, 0, 1 }, 300) },
        { "aux 2 level",  16 * 15 + 7, 120, sequence (15, { 1, 0, 5, 0, 3 }, 120) },
        { "controller 7 ch 3", 519, 100, { 0xB2, 7, 100 } },
        { "mode 1",     2305, 1, sequence (0, { 12, 0, 0, 0, 11 }, 1) },
        { "mode 2",     2305, 2, sequence (0, { 12, 0, 0, 0, 11 }, 2) },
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
    EXPECT_EQ (tail (build (9, 64).bytes()), (Bytes { 0xB0, 118, 64, 0xB0, 119, 64 }));
    EXPECT_EQ (tail (build (10, -96).bytes()), (Bytes { 0xB0, 118, 63, 0xB0, 119, 32 }));
}

TEST_F (ParameterLinkTest, EntriesThatNeverSend)
{
    for (int ch : { 0, 7, 15 })
        for (int entry : { 2, 5, 8, 12, 13, 14, 15 })
            for (int value : { 0, 1, 100 })
                EXPECT_EQ (build (ParameterTable::rowIndex (ch, entry), value).route, ParameterSend::Route::nothing)
                    << "channel " << ch << " entry " << entry;

    for (int index : { 2306, 2307, 2308, 2309, 2310, 2311, 2312, 2313, -1, 2314 })
        EXPECT_EQ (build (index, 1).route, ParameterSend::Route::nothing) << index;

    for (int mode : { 0, 3, -1 })
        EXPECT_EQ (build (2305, mode).route, ParameterSend::Route::nothing) << mode;
}

TEST_F (ParameterLinkTest, ProgramSelectAndGlobalValueGoWhole)
{
    const auto program = build (ParameterTable::rowIndex (4, 11), 261, 25);
    EXPECT_EQ (program.route, ParameterSend::Route::channelValue);
    EXPECT_EQ (program.channel, 4);
    EXPECT_EQ (program.high, 2);
    EXPECT_EQ (program.low, 5);

    const auto multi = build (2304, 138, 25);
    EXPECT_EQ (multi.route, ParameterSend::Route::sysexPayload);
    EXPECT_EQ (multi.bytes(), (Bytes { 0x11, 1, 10 }));
    EXPECT_EQ (multi.delayMs, 0);

    EXPECT_EQ (build (2305, 1, 25).delayMs, 0);   // the mode goes at once
}

TEST_F (ParameterLinkTest, DelayedSendUsesTheDelayOfTheCurrentRate)
{
    c.delayTable.assign ({ 0, 7, 0, 0, 0, 0, 0 });
    c.rateIndex = 1;
    c.sampleRate = 48000.0;
    c.sendParameterDelayed (519, 5);
    c.rateIndex = 0;
    c.sendParameterDelayed (519, 6);

    ASSERT_EQ (sends().size(), 2u);
    EXPECT_EQ (sends()[0].delayMs, 7);
    EXPECT_EQ (sends()[0].sampleRate, 48000.0);
    EXPECT_EQ (sends()[0].bytes(), (Bytes { 0xB2, 7, 5 }));
    EXPECT_EQ (sends()[1].delayMs, 0);
}

TEST_F (ParameterLinkTest, LatencySettings)
{
    // A fresh settings list gets the default delays.
    EXPECT_EQ (c.settings[10], "333");
    EXPECT_EQ (c.settings[17], "402");
    EXPECT_EQ (c.delayTable.toVector(), (std::vector<int> (7, 0)));

    c.settings.set (11, "5000");
    c.settings.set (12, "-3");
    c.settings.set (13, "12");
    c.settings.set (18, "abc");
    c.applyLatencySettings();
    EXPECT_EQ (c.delayTable.toVector(), (std::vector<int> { 1000, 0, 12, 0, 0, 0, 0 }));
    EXPECT_EQ (c.getOutputDelay (2), 12);
    EXPECT_EQ (c.getOutputDelay (7), 0);
}

//======================================================================================================
TEST_F (ParameterLinkTest, StartUpSelectsProgramOneEverywhere)
{
    for (int ch = 0; ch < 16; ++ch)
    {
        EXPECT_EQ (table.value (ParameterTable::rowIndex (ch, 11)), 1);
        EXPECT_EQ (table.value (ParameterTable::rowIndex (ch, 14)), 0);
        EXPECT_EQ (table.value (ParameterTable::rowIndex (ch, 15)), 1);
        EXPECT_EQ (c.currentObject[(size_t) ch].load(), 1);
    }
    EXPECT_TRUE (sends().empty());
}

TEST_F (ParameterLinkTest, SelectingAProgramFillsItsHalves)
{
    c.selectChannelObject (8191, 3);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (3, 11)), 8191);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (3, 14)), 63);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (3, 15)), 127);

    // Program 0 and the program already current change nothing.
    table.setValue (ParameterTable::rowIndex (3, 15), 99);
    c.selectChannelObject (8191, 3);
    c.selectChannelObject (0, 3);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (3, 15)), 99);
    EXPECT_EQ (c.currentObject[3].load(), 8191);
}

TEST_F (ParameterLinkTest, RowRefillFromCommonBlock)
{
    std::vector<uint8_t> block (133, 0);
    block[55] = 0xF6;
    block[58] = 0xC0;
    block[83] = 0x03;
    block[84] = 0x01; block[85] = 0x02;
    block[86] = 0xE4;
    block[87] = 0x85;
    block[96] = 0x00; block[97] = 0x07;
    block[108] = 0x20; block[109] = 0x00;
    table.setValue (ParameterTable::rowIndex (2, 2), 1);
    table.setValue (ParameterTable::rowIndex (2, 13), 1);

    link.refillRowFromCommonBlock (2, block.data(), block.size());
    const int expected[16] = { 258, 1, 1, 7, 100, 1, 8192, 5, 1, -64, -10, 1, 0, 1, 0, 1 };
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (table.value (ParameterTable::rowIndex (2, k)), expected[k]) << "entry " << k;

    // A block that ends early reads 0 past its end.
    link.refillRowFromCommonBlock (2, block.data(), 56);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (2, 10)), -10);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (2, 9)), 0);
    EXPECT_EQ (table.value (ParameterTable::rowIndex (2, 7)), 0);
}

//======================================================================================================
TEST_F (ParameterLinkTest, ControllersFromTheKeyboard)
{
    link.handleControllerMessage (juce::MidiMessage::controllerEvent (3, 0, 5));
    EXPECT_TRUE (link.takeHostPairs().empty());
    EXPECT_EQ (table.value (ParameterTable::controllerIndex (2, 0)), 0);

    link.handleControllerMessage (juce::MidiMessage::controllerEvent (3, 32, 9));
    EXPECT_EQ (c.deviceBankSelect[2].load(), 9);
    EXPECT_TRUE (link.takeHostPairs().empty());
    EXPECT_EQ (table.value (ParameterTable::controllerIndex (2, 32)), 0);

    link.handleControllerMessage (juce::MidiMessage::controllerEvent (3, 74, 40));
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { 256 + 2 * 128 + 74, 40 } }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { 256 + 2 * 128 + 74, 40 } }));

    link.handleControllerMessage (juce::MidiMessage::controllerEvent (3, 74, 40));
    EXPECT_TRUE (link.takeHostPairs().empty());

    link.handleControllerMessage (juce::MidiMessage::controllerEvent (1, 1, 90));
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { 257, 90 } }));
    EXPECT_EQ (c.drainMidiEvents(), (std::vector<uint32_t> { MidiEventCode::pack (0xB0, 0, 1, 90) }));
    EXPECT_TRUE (sends().empty());
}

TEST_F (ParameterLinkTest, ProgramChangesFromTheKeyboard)
{
    const int index = ParameterTable::rowIndex (1, 11);
    auto programChange = [this] (int bank, int program)
    {
        link.handleControllerMessage (juce::MidiMessage::controllerEvent (2, 32, bank));
        link.handleIncomingProgramChange (juce::MidiMessage::programChange (2, program));
    };

    // Option off: selected here, both halves for the host, one event.
    programChange (2, 5);
    EXPECT_EQ (table.value (index), 261);
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { index + 3, 2 }, { index + 4, 5 } }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { index, 261 } }));

    programChange (2, 5);   // the same again: nothing
    EXPECT_TRUE (link.takeHostPairs().empty());

    // Numbers that name no program are ignored before anything reaches the host.
    programChange (0, 0);
    programChange (64, 0);
    EXPECT_TRUE (link.takeHostPairs().empty());
    EXPECT_EQ (table.value (index), 261);
    EXPECT_EQ (c.deviceProgram[1].load(), 0);

    // Option on: the same halves, no event (the host's low half sends and posts).
    c.programChangeWithAutomation = true;
    programChange (0, 9);
    EXPECT_EQ (table.value (index), 9);
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { index + 3, 0 }, { index + 4, 9 } }));
    EXPECT_TRUE (parameterEvents().empty());
    EXPECT_TRUE (sends().empty());
}

TEST_F (ParameterLinkTest, ApplyingValues)
{
    // Stored before it is queued; posted on request.
    c.applyParameterValue (519, 77, true, true);
    EXPECT_EQ (table.value (519), 77);
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { 519, 77 } }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { 519, 77 } }));

    c.applyParameterValue (2304, 300, false, false);
    EXPECT_EQ (c.getCurrentMultiId(), 300);
    EXPECT_TRUE (link.takeHostPairs().empty());

    c.setCurrentNumber (300, true, true);
    EXPECT_EQ (link.takeHostPairs(), (Pairs { { 2312, 2 }, { 2313, 44 } }));
    EXPECT_EQ (parameterEvents(), (std::vector<std::pair<int, int>> { { 2304, 300 } }));

    c.applyParameterValue (-5, 1, true, true);
    c.applyParameterValue (2314, 1, true, true);
    EXPECT_TRUE (link.takeHostPairs().empty());
    EXPECT_TRUE (sends().empty());
}

TEST_F (ParameterLinkTest, NamesFromTheNameLists)
{
    EXPECT_EQ (c.getParameterName (256 + 2 * 128 + 74), "MIDI 74 Ch.3");
    EXPECT_EQ (c.getParameterShortName (256 + 2 * 128 + 74), "MIDI 74");
    EXPECT_EQ (c.getParameterName (255), "Program No. Ch.16");
    EXPECT_EQ (c.getParameterShortName (255), "Program No.");
    EXPECT_EQ (c.getParameterName (16 + 12), "Solo Ch.2");
    EXPECT_EQ (c.getParameterName (2305), "Playing Mode");
    EXPECT_EQ (c.getParameterName (2304), "RFU Multi");
    EXPECT_TRUE (c.getParameterName (2314).startsWith ("N "));
    EXPECT_TRUE (c.getParameterName (-1).startsWith ("N "));
}
