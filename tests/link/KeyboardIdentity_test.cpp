/*
 * Checks how the controller reads identity replies and how the router sorts incoming
 * system-exclusive messages, with no ports or devices involved. The fixture builds a controller
 * over a temporary folder, records every parameter send through the link's send hook, and hands
 * whole messages straight to the transactions' sysex handler. Each identity case checks the model
 * name, the match flag, exactly one follow-up parameter-250 send and exactly one connected event.
 * The router table checks the route chosen for each byte sequence, with the transfer-routing flag
 * off and on.
 */
#include <gtest/gtest.h>
#include "link/KeyboardIdentity.h"
#include "link/MidiCntrState.h"
#include "link/ParameterMessages.h"
#include "link/SysexRouter.h"
#include "support/TestFolders.h"

#include <memory>

namespace
{
    using Bytes = std::vector<uint8_t>;

    // A universal identity reply: F0 7E, device 00, sub-IDs 06 02, the maker byte 07, then family
    // low and high, member low and high, four version bytes and F7.
    Bytes identityReply (uint8_t famLo, uint8_t famHi, uint8_t memLo, uint8_t memHi)
    {
        return { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, famLo, famHi, memLo, memHi, 0x01, 0x00, 0x00, 0x00, 0xF7 };
    }

    struct IdentityTest : ::testing::Test
    {
        testsupport::TempFolder home;
        std::vector<Bytes> sent;   // outlives the controller, whose send thread records into it
        std::unique_ptr<MidiCntrState> controller = std::make_unique<MidiCntrState> (home.folder());
        MidiCntrState& c = *controller;
        // What was sent, once the ports' send thread has built everything handed to it.
        std::vector<Bytes>& sends() { c.getConnection().getPorts().waitUntilHandedOn(); return sent; }

        // A complete system-exclusive message from the keyboard, handed to the keyboard exchanges.
        void receive (Bytes message) { c.getTransactions().handleSysex (message); }

        void SetUp() override
        {
            // Every parameter send is kept as its bytes; sends() waits for the ports' send thread
            // before anyone reads or clears the list.
            c.getParameterLink().onSend = [this] (const ParameterSend& s) { sent.push_back (s.bytes()); };
            c.drainMidiEvents();
        }

        // Matches only the connected kind packed into the top byte with zeros below it. Draining
        // empties the queue, so each call counts only events posted since the last drain.
        size_t connectedEvents()
        {
            size_t n = 0;
            for (auto e : c.drainMidiEvents())
                n += e == (MidiEventCode::KIND_CONNECTED << 24) ? 1 : 0;
            return n;
        }
    };
}

TEST_F (IdentityTest, RepliesNameTheModelSendParameter250AndPostConnected)
{
    // Parameter 250 with -1: channel 16, address 1 0 1 0 20, value -1 + 8192 = 63 / 127.
    const Bytes parameter250 = ParameterMessages::buildAddressSequence (15, 1, 0, 1, 0, 20, -1);
    // Value -1 is offset to 8191, which splits into 7-bit halves as 63 * 128 + 127, giving
    // controllers 118 = 63 and 119 = 127 on channel 16 (status BF).
    ASSERT_EQ (parameter250.size(), 21u);
    EXPECT_EQ (Bytes (parameter250.end() - 6, parameter250.end()), (Bytes { 0xBF, 118, 63, 0xBF, 119, 127 }));

    struct Case
    {
        const char* what;
        Bytes reply;
        juce::String nameBefore, nameAfter;
        bool match;
    };
    // A match needs both the family low byte and the member of the served model; the family high
    // byte does not block it. Bytes missing from a cut reply read as zero.
    const Case cases[] {
        { "served model", identityReply (0x46, 0, 0x01, 0), "", "ZENTROVA TZ5", true },
        { "another member of the family", identityReply (0x46, 0, 0x09, 0), "ZENTROVA TZ5", "Connected - Device Unknown", false },
        { "a named member of the family", identityReply (0x46, 0, 0x02, 0), "", "ZENTROVA TZ3", false },
        { "high-byte group, named", identityReply (0x11, 64, 0x00, 0x02), "", "ZENTROVA SR4", false },
        { "high-byte group, unknown member", identityReply (0x11, 64, 0x00, 0x30), "old", "Connected - Device Unknown", false },
        { "low-byte family wins over the group", identityReply (0x46, 64, 0x01, 0x02), "", "ZENTROVA TZ5", true },
        { "another family keeps the name", identityReply (0x22, 0x01, 0x01, 0), "ZENTROVA TZ5", "ZENTROVA TZ5", false },
        // Cut after the family low byte: the member bytes read as 0, a member without a row.
        { "truncated reply", { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, 0x46 }, "x", "Connected - Device Unknown", false },
        // Cut after the member low byte: the high bytes read as 0, still the served model.
        { "truncated after the member", { 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, 0x46, 0x00, 0x01 }, "", "ZENTROVA TZ5", true },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        c.getConnection().pollKeyboard();   // clears the match flag
        // Drops the events left by the previous case so that connectedEvents sees only this
        // reply's event.
        c.drainMidiEvents();
        c.getConnection().setModelName (k.nameBefore);
        // Clearing through sends() waits first, so a send from the previous case cannot land after
        // the clear.
        sends().clear();

        receive (k.reply);

        EXPECT_EQ (c.getConnection().getModelName(), k.nameAfter);
        EXPECT_EQ (c.getConnection().isDeviceMatch(), k.match);
        // Named, unnamed and foreign replies alike each bring exactly one parameter-250 send.
        ASSERT_EQ (sends().size(), 1u);
        EXPECT_EQ (sends()[0], parameter250);
        EXPECT_EQ (connectedEvents(), 1u);
    }
}

TEST_F (IdentityTest, AMatchStaysUntilTheNextPoll)
{
    receive (identityReply (0x46, 0, 0x01, 0));
    // A reply from another family after a match leaves the flag set; only the poll below clears
    // it.
    receive (identityReply (0x22, 0, 0x01, 0));
    EXPECT_TRUE (c.getConnection().isDeviceMatch());
    c.getConnection().pollKeyboard();
    EXPECT_FALSE (c.getConnection().isDeviceMatch());
}

TEST_F (IdentityTest, TheEchoedRequestAndForeignMessagesAreNotReplies)
{
    c.getConnection().setModelName ("ZENTROVA TZ5");
    // Each of these is dropped before identity parsing: the looped-back request carries sub-ID 01
    // rather than 02, the short ones cannot hold the sub-ID, and the vendor messages carry the
    // wrong maker byte or the wrong byte 3.
    const Bytes notReplies[] {
        { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 },   // our own request, looped back
        { 0xF0, 0x7E, 0x7F, 0x06 },                // too short to carry the sub-ID
        { 0xF0, 0x7E },
        {},
        { 0xF0, 0x43, 0x46, 0x01, 0x00, 0x04, 0xF7 },   // another maker's message with our family byte
        { 0xF0, 0x07, 0x46, 0x02, 0x00, 0x04, 0xF7 },   // another member of our family
    };
    for (const auto& m : notReplies)
    {
        // handleSysex takes its message by non-const reference, so each constant entry is copied
        // first.
        auto copy = m;
        c.getTransactions().handleSysex (copy);
    }
    EXPECT_TRUE (sends().empty());
    EXPECT_EQ (connectedEvents(), 0u);
    EXPECT_EQ (c.getConnection().getModelName(), "ZENTROVA TZ5");
}

TEST (SysexRouter, RoutingRules)
{
    using R = SysexRouter::Route;
    struct Case
    {
        const char* what;
        Bytes m;
        bool transfer;
        R expected;
    };
    // A master report (command 04 at byte 5); 5A is the status reply and 5B the transfer status.
    const Bytes master { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x10, 0xF7 };
    const Bytes status { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x05, 0x00, 0xF7 };
    const Bytes transferStatus { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5B, 0x01, 0x00, 0xF7 };
    // The flag matters only for the 5A and 5B status replies. Identity replies route the same
    // either way, and other object messages such as the master report go to the dispatch even
    // while a transfer is routed.
    const Case cases[] {
        { "identity reply", identityReply (0x46, 0, 1, 0), false, R::identityReply },
        { "identity reply while routing a transfer", identityReply (0x46, 0, 1, 0), true, R::identityReply },
        { "identity request", { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 }, false, R::drop },
        { "object message", master, false, R::objectMessage },
        { "status reply outside a transfer goes to the dispatch", status, false, R::objectMessage },
        { "status reply during a transfer", status, true, R::statusReply },
        { "transfer status during a transfer", transferStatus, true, R::statusReply },
        { "a report during a transfer stays out of the record", master, true, R::objectMessage },
        { "byte 1 not our maker", { 0xF0, 0x08, 0x46, 0x01, 0x00, 0x5A, 0xF7 }, true, R::drop },
        { "byte 3 another member", { 0xF0, 0x07, 0x46, 0x00, 0x00, 0x5A, 0xF7 }, true, R::drop },
        { "no F0", { 0x00, 0x07, 0x46, 0x01, 0x00, 0x5A, 0xF7 }, false, R::drop },
        { "three bytes", { 0xF0, 0x07, 0x46 }, false, R::drop },
        { "two bytes", { 0xF0, 0xF7 }, false, R::drop },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        // route takes a pointer and a length, so the two- and three-byte cases are judged by
        // length alone.
        EXPECT_EQ (SysexRouter::route (k.m.data(), k.m.size(), k.transfer), k.expected);
    }
}
