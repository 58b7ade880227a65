// Bulk receive from the emulated keyboard through the virtual device layer: ranges of programs,
// multis and effect chains into the banks, the bank files when a range ends and at the next start,
// every way the keyboard's replies can go wrong, and the read-back after a write.
#include <gtest/gtest.h>
#include "emulator/EmulatedKeyboard.h"
#include "link/BulkReceiveEngine.h"
#include "link/MidiCntrState.h"
#include "link/MidiEventCode.h"
#include "link/ObjectReadBack.h"
#include "link/OutstandingRequests.h"
#include "link/TransferMessages.h"
#include "model/ParameterTable.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
    using Bytes = std::vector<uint8_t>;
    using Fault = EmulatedObjectMemory::Fault;
    using Target = EmulatedObjectMemory::FaultTarget;
    using Result = BulkReceiveEngine::Result;

    constexpr int programs = 138, multis = 155, chains = 156;

    // Time for the engine's waits: moves only when a test says so.
    struct ManualClock : MillisecondClock
    {
        std::atomic<double> now { 1000.0 };
        juce::uint32 millisecondCounter() override  { return (juce::uint32) now.load(); }
        double millisecondCounterHiRes() override   { return now.load(); }
        void advance (double ms)                    { now = now.load() + ms; }
    };

    // An object image as the keyboard holds it: 20 name bytes, then size bytes of data.
    Bytes image (int size, int seed, const char* name = "Received")
    {
        Bytes b (20, (uint8_t) ' ');
        for (size_t i = 0; name[i] != 0 && i < 20; ++i)
            b[i] = (uint8_t) name[i];
        for (int i = 0; i < size; ++i)
            b.push_back ((uint8_t) ((i * 7 + seed * 31 + i / 251) & 0xFF));
        return b;
    }

    Bytes operator+ (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    Bytes dataOf (const Bytes& img)  { return Bytes (img.begin() + 20, img.end()); }

    Bytes toBytes (const juce::MemoryBlock& b)
    {
        const auto* p = static_cast<const uint8_t*> (b.getData());
        return { p, p + b.getSize() };
    }

    struct BulkReceive : ::testing::Test
    {
        testsupport::TempFolder home;
        VirtualMidiDevices devices;
        EmulatedKeyboard keyboard { devices };
        ManualClock clock;
        std::unique_ptr<MidiCntrState> controller = std::make_unique<MidiCntrState> (devices);
        std::unique_ptr<BulkReceiveEngine> engine;
        int timeoutsFired = 0;

        void SetUp() override
        {
            openPorts();
        }

        void openPorts()
        {
            controller->getConnection().selectInputPort (1);
            controller->getConnection().selectOutputPort (1);
            ASSERT_TRUE (controller->getConnection().getPorts().isInputOpen() && controller->getConnection().getPorts().isOutputOpen());
            engine = std::make_unique<BulkReceiveEngine> (BulkReceiveEngine::linkOf (controller->getTransfers().getReceiveTarget(), clock));
        }

        void TearDown() override
        {
            engine.reset();
            controller.reset();   // ports close before the devices go
        }

        ObjectBankStore& bank (int type)  { return controller->getObjectModel().getBank (type)->store; }
        // The whole image, also for the short ones that getObject does not copy.
        Bytes local (int type, int id)    { return toBytes (bank (type).getObjectBytes (id, 0, bank (type).getObjectSize (id))); }

        // What the bank file holds now: exactly the bank's bytes, so the next start reads the bank.
        bool fileHoldsBank (int type)
        {
            const auto& folder = controller->getDataFolder();
            const auto file = type == programs ? folder.programDataFile() : type == multis ? folder.setupDataFile() : folder.fxChainDataFile();
            juce::MemoryBlock onDisk;
            return file.loadFileAsData (onDisk) && onDisk == bank (type).getData();
        }

        // Counts taken before a transfer starts, so that what is in flight can be told.
        int handledBefore = 0, repliesBefore = 0;
        uint32_t storedBefore = 0;
        int chatterSent = 0;   // messages the keyboard sent of its own since

        // A message the keyboard sends that answers no request: an acknowledgement.
        static Bytes chatter()  { return { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5B, 0x02, 0xF7 }; }

        // Nothing in flight: the keyboard has taken every request sent, and every reply it made has
        // been stored in the transfer record and, while the engine runs, taken from it.
        bool lineQuiet()
        {
            auto& o = keyboard.objects();
            const int handled = o.infoRequestCount() + o.transferRequestCount();
            return handled == engine->getRequestsSent() + handledBefore
                && controller->getTransfers().getRecord().getStoredCount() - storedBefore == (uint32_t) (o.transferReplyCount() - repliesBefore + chatterSent)
                && (controller->getTransfers().getRecord().getPendingReplyCount() == 0 || ! engine->isRunning());
        }

        // Each time the line falls quiet, a whole time-out passes with no answer.
        void letTimeOutsPass (int count)
        {
            for (int t = 0; t < count; ++t)
            {
                ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet(); }));
                clock.advance (BulkReceiveEngine::defaultTimeoutMs + 1);
                engine->checkTimeout();
            }
        }

        void start (int type, int first, int last)
        {
            auto& o = keyboard.objects();
            handledBefore = o.infoRequestCount() + o.transferRequestCount() - engine->getRequestsSent();
            repliesBefore = o.transferReplyCount();
            storedBefore = controller->getTransfers().getRecord().getStoredCount();
            chatterSent = 0;
            timeoutsFired = 0;
            ASSERT_TRUE (engine->startRange (type, first, last));
        }

        // Lets the replies the keyboard held back go, and waits (without running the message loop)
        // until the record holds them all, so the engine reads them together as one burst.
        void letHeldRepliesGo()
        {
            keyboard.releaseHeldReplies();
            auto& record = controller->getTransfers().getRecord();
            const auto all = storedBefore + (uint32_t) (keyboard.objects().transferReplyCount() - repliesBefore + chatterSent);
            for (int waited = 0; waited < testsupport::waitBoundMs && record.getStoredCount() < all; ++waited)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // Runs the engine to its end: whenever the line is quiet and it still waits, its time-out
        // comes (on the injected clock); replies held back by the keyboard are let go after a
        // time-out has fired, so they arrive late. A chattering keyboard sends a message of its own
        // once a second all the while, so the line is never quiet for a whole time-out.
        void runToEnd (bool chattering = false)
        {
            for (int guard = 0; guard < 200; ++guard)
            {
                ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet(); }, 60000)) << "the line never went quiet";
                if (keyboard.objects().heldCount() > 0 && timeoutsFired > 0)
                {
                    letHeldRepliesGo();
                    continue;
                }
                if (! engine->isRunning())
                    return;
                // What arrived restarts the wait from now (as the engine's timer would see it), then
                // a whole time-out passes in silence, or the chatter goes on until the engine acts.
                engine->checkTimeout();
                const auto sent = engine->getRequestsSent();
                const auto ended = engine->getOutcomes().size();
                auto waiting = [&] { return engine->isRunning() && engine->getRequestsSent() == sent && engine->getOutcomes().size() == ended; };
                if (! chattering)
                {
                    clock.advance (BulkReceiveEngine::defaultTimeoutMs + 1);
                    engine->checkTimeout();
                }
                for (int second = 0; chattering && second < 100 && waiting(); ++second)
                {
                    ++chatterSent;
                    keyboard.sendBytes (chatter());
                    ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet(); }, 60000)) << "the chatter never arrived";
                    clock.advance (1000);
                    engine->checkTimeout();
                }
                ASSERT_FALSE (waiting()) << "the engine waited on";
                ++timeoutsFired;
            }
            FAIL() << "the engine never ended";
        }

        // Runs the engine for at most the given number of quiet moments: at each, replies the keyboard
        // held back are let go; when there are none, a whole time-out passes. The time-outs that passed.
        int runLettingHeldRepliesGo (int quietMoments)
        {
            int timeouts = 0;
            for (int guard = 0; guard < quietMoments && engine->isRunning(); ++guard)
            {
                if (! testsupport::pumpUntil ([&] { return lineQuiet(); }))
                {
                    ADD_FAILURE() << "the line never went quiet";
                    break;
                }
                if (keyboard.objects().heldCount() > 0)
                {
                    letHeldRepliesGo();
                    continue;
                }
                if (! engine->isRunning())
                    break;
                engine->checkTimeout();   // what arrived restarts the wait, as the engine's timer would see it
                clock.advance (BulkReceiveEngine::defaultTimeoutMs + 1);
                engine->checkTimeout();
                ++timeouts;
            }
            return timeouts;
        }

        Result outcomeOf (int id)
        {
            for (const auto& o : engine->getOutcomes())
                if (o.objectId == id)
                    return o.result;
            ADD_FAILURE() << "no outcome for " << id;
            return Result::failed;
        }

        // The transfer requests the keyboard got for one object: (offset, length).
        std::vector<std::pair<int, int>> blocksAskedFor (int id)
        {
            std::vector<std::pair<int, int>> asked;
            for (const auto& d : keyboard.objects().decoded())
                if (d.command == 0x5A && d.wire.size() == 19 && d.id == id)
                    asked.push_back ({ d.a2, d.a3 });
            return asked;
        }
    };
}

//======================================================================================================
TEST (TransferMessages, PositionsOfEveryReplyField)
{
    // Receive form: without F0.
    auto strip = [] (Bytes wire) { return Bytes (wire.begin() + 1, wire.end()); };
    const Bytes block { 1, 2, 3, 200, 0, 255, 7, 8, 9 };

    const auto data = strip (EmulatedObjectMemory::dataReply (156, 8192, 4096 + 3, 9, block));
    EXPECT_EQ (data[TransferMessages::At::command], 0x5A);
    EXPECT_EQ (data[TransferMessages::At::subCode], 1);
    const auto d = TransferMessages::parse (data.data(), data.size());
    ASSERT_TRUE (d);
    EXPECT_EQ (d->subCode, TransferMessages::dataBlock);
    EXPECT_EQ (d->typeCode, 156);
    EXPECT_EQ (d->objectId, 8192);
    EXPECT_EQ (d->sizeOrOffset, 4099);
    EXPECT_EQ (d->blockLength, 9);
    EXPECT_EQ (d->data, block);

    // Five letters, then control bytes and bytes above 127: blanks, padded to 20.
    auto info = strip (EmulatedObjectMemory::infoReply (138, 4100, 2049 + 16384 * 3, "Organ"));
    info[TransferMessages::At::name + 5] = 0x03;
    const auto i = TransferMessages::parse (info.data(), info.size());
    ASSERT_TRUE (i);
    EXPECT_EQ (i->subCode, TransferMessages::objectInfo);
    EXPECT_EQ (i->typeCode, 138);
    EXPECT_EQ (i->objectId, 4100);
    EXPECT_EQ (i->sizeOrOffset, 2049 + 16384 * 3);
    EXPECT_EQ (Bytes (i->nameBlock.begin(), i->nameBlock.end()), Bytes ({ 'O', 'r', 'g', 'a', 'n' }) + Bytes (15, ' ') );

    const auto refusal = strip (EmulatedObjectMemory::refusal (155, 12));
    const auto r = TransferMessages::parse (refusal.data(), refusal.size());
    ASSERT_TRUE (r);
    EXPECT_TRUE (r->hasObject);
    EXPECT_EQ (r->objectId, 12);

    struct Case { const char* what; Bytes reply; bool parsed; };
    const Case cases[] = {
        { "not a status reply",          { 0x07, 0x46, 0x01, 0x00, 0x02, 0x01, 0xF7 }, false },
        { "data header cut short",       Bytes (data.begin(), data.begin() + 16) + Bytes { 0xF7 }, false },
        { "info without its size",       Bytes (info.begin(), info.begin() + 12) + Bytes { 0xF7 }, false },
        { "bare refusal",                { 0x07, 0x46, 0x01, 0x00, 0x5A, 0x03, 0xF7 }, true },
        { "acknowledge",                 { 0x07, 0x46, 0x01, 0x00, 0x5B, 0x02, 0xF7 }, true },
        { "too short for a sub-code",    { 0x07, 0x46, 0x01, 0x00, 0x5A }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TransferMessages::parse (c.reply.data(), c.reply.size()).has_value(), c.parsed) << c.what;

    // The requests, build form.
    EXPECT_EQ (TransferMessages::transferRequest (138, 4100, 4096, 904),
               Bytes ({ 0, 0, 0, 0, 0x5A, 0, 0, 138 & 0x7F, 1, 4100 & 0x7F, 4100 >> 7, 0, 32, 0, 904 & 0x7F, 904 >> 7, 0, 0xF7 }));
    EXPECT_EQ (TransferMessages::objectInfoRequest (155, 1),
               Bytes ({ 0, 0, 0, 0, 0x5A, 0x20, 0, 155 & 0x7F, 1, 1, 0, 0xF7 }));
}

TEST (OutstandingRequests, RepliesGoToWhatAskedForThemInWhicheverOrderTheyCome)
{
    using Kind = OutstandingRequests::Kind;
    using Answer = OutstandingRequests::Answer;
    auto parsed = [] (const Bytes& wire) { return *TransferMessages::parse (wire.data() + 1, wire.size() - 1); };

    // A cancelled transfer's first block is still on its way when the next transfer asks for the same
    // block: the next asks with a length of its own, so the two replies never pass for each other.
    for (const bool earlierFirst : { true, false })
    {
        SCOPED_TRACE (earlierFirst ? "the cancelled one's first" : "ours first");
        OutstandingRequests o;
        const int cancelled = o.beginTransfer();
        o.asked ({ Kind::block, programs, 4500, 0, 2048 }, cancelled, 0.0, 0);
        const int next = o.beginTransfer();
        OutstandingRequests::Request ours { Kind::block, programs, 4500, 0, 2048 };
        ours = o.formOfItsOwn (ours, next, 5000, 0.0);
        EXPECT_EQ (ours.length, 2047);
        o.asked (ours, next, 10.0, 0);
        const auto theirs = parsed (EmulatedObjectMemory::dataReply (programs, 4500, 0, 2048, Bytes (2048, 1)));
        const auto mine = parsed (EmulatedObjectMemory::dataReply (programs, 4500, 0, 2047, Bytes (2047, 2)));
        for (int i = 0; i < 2; ++i)
        {
            if ((i == 0) == earlierFirst)
                EXPECT_EQ (o.answer (theirs, next, &ours, (uint32_t) i + 1), Answer::earlierTransfer);
            else
                EXPECT_EQ (o.answer (mine, next, &ours, (uint32_t) i + 1), Answer::current);
        }
        EXPECT_EQ (o.size(), 0u);
    }

    // A refusal that names no object answers the oldest request asked before it came, given up or
    // not, and is the answer to the request outstanding only when nothing else could be its question:
    // following a refusal naming nothing that paid another question, it may be that one's copy, and
    // the request asked again has the answer that tells. A request given up on still takes its late
    // answer where that names it. The numbers are the replies' places as they came, and how many had
    // come when each request went out.
    OutstandingRequests o;
    const int t = o.beginTransfer();
    const OutstandingRequests::Request asked[] { { Kind::info, programs, 4200 }, { Kind::info, programs, 4201 },
                                                 { Kind::info, programs, 4202 }, { Kind::info, programs, 4203 },
                                                 { Kind::info, programs, 4204 } };
    const auto bare = parsed ({ 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x03, 0xF7 });
    o.asked (asked[0], t, 0.0, 0);
    o.asked (asked[1], t, 1.0, 0);
    EXPECT_EQ (o.answer (bare, t, &asked[1], 1), Answer::earlierOfThisTransfer) << "4200's, asked first";
    EXPECT_EQ (o.answer (bare, t, &asked[1], 2), Answer::currentOrCopy) << "4200's may have come twice";
    o.asked (asked[1], t, 1.5, 2);
    EXPECT_EQ (o.answer (bare, t, &asked[1], 3), Answer::current);
    // One refusal came twice (4 and 5), both before the first was read; 4202 was asked again after
    // that, as the first may have been 4201's copy.
    o.asked (asked[2], t, 2.0, 3);
    EXPECT_EQ (o.answer (bare, t, &asked[2], 4), Answer::currentOrCopy);
    o.asked (asked[2], t, 2.5, 5);
    EXPECT_EQ (o.answer (bare, t, &asked[2], 5), Answer::unasked) << "came before 4202 was asked again";
    EXPECT_EQ (o.answer (bare, t, &asked[2], 6), Answer::current);
    // 4203 given up, 4204 asked: a refusal may be 4203's, late; the next one is 4204's, or that
    // one's copy.
    o.asked (asked[3], t, 3.0, 6);
    o.giveUp (asked[3], t);
    o.asked (asked[4], t, 4.0, 6);
    EXPECT_EQ (o.answer (bare, t, &asked[4], 7), Answer::earlierOfThisTransfer);
    EXPECT_EQ (o.answer (bare, t, &asked[4], 8), Answer::currentOrCopy);
    o.asked (asked[4], t, 4.5, 8);
    EXPECT_EQ (o.answer (bare, t, &asked[4], 9), Answer::current);
    // After a named reply, a refusal naming nothing is nobody's copy.
    o.asked (asked[2], t, 5.0, 9);
    o.giveUp (asked[2], t);
    o.asked (asked[4], t, 6.0, 9);
    EXPECT_EQ (o.answer (parsed (EmulatedObjectMemory::refusal (programs, 4202)), t, &asked[4], 10), Answer::earlierOfThisTransfer);
    EXPECT_EQ (o.answer (bare, t, &asked[4], 11), Answer::current);
    EXPECT_EQ (o.answer (bare, t, nullptr, 12), Answer::unasked);
}

//======================================================================================================
TEST_F (BulkReceive, RangesOfEveryKindLandInTheBanksAndSurviveTheNextStart)
{
    struct Object { int type, id, size; };
    const Object objects[] = {
        { programs, 4096, 0 }, { programs, 4097, 1 }, { programs, 4098, 2047 }, { programs, 4099, 2048 },
        { programs, 4100, 2049 }, { programs, 4101, 5000 },
        { multis, 60, 1042 }, { multis, 61, 4500 },
        { chains, 8191, 300 }, { chains, 8192, 2100 },
    };
    for (const auto& o : objects)
        keyboard.objects().putImage (o.type, o.id, image (o.size, o.id));
    // 4102 is not on the keyboard: refused, and the local copy goes; so does 4096's, which the
    // keyboard holds no bytes of (counted apart from the refusals).
    bank (programs).replaceObject (4102, juce::MemoryBlock (image (40, 1).data(), 60));
    bank (programs).replaceObject (4096, juce::MemoryBlock (image (40, 2).data(), 60));
    ASSERT_TRUE (bank (programs).hasObject (4102));

    struct Range { int type, first, last; int stored, absent, empty; };
    const Range ranges[] = { { programs, 4096, 4102, 5, 1, 1 }, { multis, 60, 61, 2, 0, 0 }, { chains, 8191, 8192, 2, 0, 0 } };
    for (const auto& r : ranges)
    {
        start (r.type, r.first, r.last);
        runToEnd();
        EXPECT_EQ (timeoutsFired, 0) << "nothing waited for a time-out";
        const auto& p = engine->getProgress();
        EXPECT_EQ (p.status, BulkReceiveEngine::Status::finished);
        EXPECT_EQ (p.stored, r.stored) << r.type;
        EXPECT_EQ (p.absent, r.absent) << r.type;
        EXPECT_EQ (p.empty, r.empty) << r.type;
        if (r.type == programs)
        {
            EXPECT_EQ (BulkReceiveEngine::summary (p), "Done: 5 stored, 1 refused, 1 empty, 0 failed");
        }
        EXPECT_EQ (p.failed, 0) << r.type;
        for (const auto& o : engine->getOutcomes())
            if (o.result == Result::failed)
                ADD_FAILURE() << BulkReceiveEngine::describe (o);
        EXPECT_FALSE (controller->getTransfers().isRouting());
        EXPECT_EQ (controller->getTransfers().getRecord().getTransferState(), FIFO_Class::stateReset);
    }
    EXPECT_EQ (BulkReceiveEngine::summary (engine->getProgress()), "Done: 2 stored, 0 refused, 0 empty, 0 failed");

    auto checkBanks = [&] (const char* when)
    {
        for (const auto& o : objects)
        {
            const auto held = local (o.type, o.id);
            if (o.size == 0)
            {
                EXPECT_FALSE (bank (o.type).hasObject (o.id)) << when << " " << o.id;
                continue;
            }
            ASSERT_EQ (held.size(), (size_t) o.size + 20) << when << " " << o.id;
            EXPECT_EQ (Bytes (held.begin() + 20, held.end()), dataOf (image (o.size, o.id))) << when << " " << o.id;
            EXPECT_EQ (Bytes (held.begin(), held.begin() + 8), Bytes ({ 'R', 'e', 'c', 'e', 'i', 'v', 'e', 'd' })) << when;
        }
        EXPECT_FALSE (bank (programs).hasObject (4102)) << when;
    };
    checkBanks ("received");

    // A 5000-byte object is three blocks, each asked for once; 2048 bytes is one block; size 0 none.
    EXPECT_EQ (blocksAskedFor (4101), (std::vector<std::pair<int, int>> { { 0, 2048 }, { 2048, 2048 }, { 4096, 904 } }));
    EXPECT_EQ (blocksAskedFor (4099), (std::vector<std::pair<int, int>> { { 0, 2048 } }));
    EXPECT_TRUE (blocksAskedFor (4096).empty());

    // The bank files hold them as soon as each range ended; the next start reads them back.
    for (int type : { programs, multis, chains })
        EXPECT_TRUE (fileHoldsBank (type)) << type;
    engine.reset();
    controller.reset();
    controller = std::make_unique<MidiCntrState> (devices);
    checkBanks ("after the next start");
}

TEST_F (BulkReceive, TheWholeUserRange)
{
    const int onKeyboard[] = { 4096, 6000, 8191 };
    for (int id : onKeyboard)
        keyboard.objects().putImage (programs, id, image (300, id));

    const bool hadFirst = bank (programs).hasObject (1);
    start (programs, 4096, 8191);
    runToEnd();
    EXPECT_EQ (timeoutsFired, 0);
    const auto& p = engine->getProgress();
    EXPECT_EQ (p.stored, 3);
    EXPECT_EQ (p.absent, 8191 - 4096 + 1 - 3);
    EXPECT_EQ (p.failed, 0);
    for (int id : onKeyboard)
        EXPECT_EQ (local (programs, id), image (300, id)) << id;
    EXPECT_FALSE (bank (programs).hasObject (5000));
    EXPECT_EQ (bank (programs).hasObject (1), hadFirst) << "outside the range nothing changes";
}

TEST_F (BulkReceive, AnObjectTheBankHasNoSlotForIsReportedNotStored)
{
    // The algorithm bank is never loaded, so it has no slot for any number.
    keyboard.objects().putImage (149, 5, image (100, 5));
    start (149, 5, 5);
    runToEnd();
    ASSERT_EQ (engine->getOutcomes().size(), 1u);
    EXPECT_EQ (engine->getOutcomes()[0].result, Result::failed);
    EXPECT_EQ (BulkReceiveEngine::describe (engine->getOutcomes()[0]), "ID 5: not stored");
    EXPECT_EQ (BulkReceiveEngine::summary (engine->getProgress()), "Done: 0 stored, 0 refused, 0 empty, 1 failed");
}

TEST_F (BulkReceive, WithoutAnOutputTheRangeEndsAtOnce)
{
    keyboard.objects().putImage (programs, 4096, image (100, 1));
    controller->getConnection().selectOutputPort (0);
    ASSERT_FALSE (controller->getConnection().getPorts().isOutputOpen());
    ASSERT_FALSE (controller->getTransactions().sendSysexMessage (TransferMessages::objectInfoRequest (programs, 1)));
    start (programs, 4096, 8191);
    EXPECT_FALSE (engine->isRunning());
    EXPECT_FALSE (controller->getTransfers().isRouting());
    ASSERT_EQ (engine->getOutcomes().size(), 1u);
    EXPECT_EQ (BulkReceiveEngine::describe (engine->getOutcomes()[0]), "ID 4096: not sent");
    EXPECT_EQ (BulkReceiveEngine::summary (engine->getProgress()), "Done: 0 stored, 0 refused, 0 empty, 1 failed");
}

TEST_F (BulkReceive, FaultyRepliesNeverStoreAWrongByteAndNeverHang)
{
    // Object 4200 (5000 bytes, three blocks) meets the fault; 4201 after it must arrive whatever happened.
    const auto good = image (5000, 9), next = image (700, 10);
    // What the keyboard held as 4200 when a cancelled transfer asked for it: as long, other bytes.
    const auto older = image (5000, 21, "Older");
    keyboard.objects().putImage (programs, 4200, good);
    keyboard.objects().putImage (programs, 4201, next);
    const auto before = image (100, 77, "Local copy");
    using Status = BulkReceiveEngine::Status;

    struct Case
    {
        const char* what;
        Fault fault;
        Target target;
        int times;
        Result result;
        int timeouts;                 // time-outs that had to fire
        bool late = false;            // the faulty replies come late too, after a time-out
        int onlyId = 4200;            // the object the fault hits; 0: every one
        // A cancelled transfer of the older 4200 left this reply on the way: its information or its first block.
        std::optional<Target> cancelledAwaiting {};
        bool chattering = false;      // the keyboard sends a message of its own once a second
        int last = 4201;
        Status ending = Status::finished;
    };
    const Case cases[] = {
        { "info refused",                     Fault::refuse,          Target::info, -1, Result::absent, 0 },
        { "block refused",                    Fault::refuse,          Target::data, -1, Result::failed, 0 },
        { "info lost once, asked again",      Fault::silence,         Target::info,  1, Result::stored, 1 },
        { "info never answered",              Fault::silence,         Target::info, -1, Result::failed, 2 },
        { "block lost once, asked again",     Fault::silence,         Target::data,  1, Result::stored, 1 },
        { "blocks never answered",            Fault::silence,         Target::data, -1, Result::failed, 2 },
        { "block late, after the retry",      Fault::hold,            Target::data,  1, Result::stored, 1 },
        { "info late, after the retry",       Fault::hold,            Target::info,  1, Result::stored, 1 },
        { "every reply twice",                Fault::duplicate,       Target::both, -1, Result::stored, 0 },
        { "block shorter than it says",       Fault::shorten,         Target::data,  1, Result::failed, 0 },
        { "block longer than asked",          Fault::lengthen,        Target::data,  1, Result::failed, 0 },
        { "info for another kind",            Fault::wrongType,       Target::info, -1, Result::failed, 2 },
        { "info for another object",          Fault::wrongId,         Target::info, -1, Result::failed, 2 },
        { "block for another object",         Fault::wrongId,         Target::data, -1, Result::failed, 2 },
        { "block at another offset",          Fault::wrongOffset,     Target::data, -1, Result::failed, 2 },
        { "empty block",                      Fault::emptyBlock,      Target::data,  1, Result::failed, 0 },
        { "info header cut short",            Fault::truncatedHeader, Target::info, -1, Result::failed, 2 },
        { "block header cut short",           Fault::truncatedHeader, Target::data, -1, Result::failed, 2 },
        // What was stored is in the bank file as soon as the range ends, so a host that goes down
        // before the plug-in closes loses none of it (checked on every row).
        { "nothing wrong",                    Fault::none,            Target::both, -1, Result::stored, 0 },
        // Replies that answer what this transfer did not ask.
        { .what = "a cancelled transfer's first block, late", .fault = Fault::hold, .target = Target::data, .times = -1,
          .result = Result::stored, .timeouts = 1, .cancelledAwaiting = Target::data },
        { .what = "a cancelled transfer's information, late", .fault = Fault::hold, .target = Target::info, .times = -1,
          .result = Result::stored, .timeouts = 1, .cancelledAwaiting = Target::info },
        { .what = "refusals naming no object, late", .fault = Fault::bareRefusal, .target = Target::info, .times = -1,
          .result = Result::absent, .timeouts = 1, .late = true },
        // Each copy came before 4201 was asked, so none of them is its answer.
        { .what = "refusals naming no object, each twice", .fault = Fault::bareRefusalTwice, .target = Target::info, .times = -1,
          .result = Result::absent, .timeouts = 1, .late = true },
        // Messages that answer nothing are not the keyboard answering: a keyboard that never answers
        // ends the range after a few numbers, however much else it says.
        { .what = "info never answered, other messages every second", .fault = Fault::silence, .target = Target::info, .times = -1,
          .result = Result::failed, .timeouts = 2 * BulkReceiveEngine::silentObjectsToStop, .onlyId = 0, .chattering = true,
          .last = 4209, .ending = Status::noAnswer },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (keyboard.objects().heldCount(), 0u);
        // Each row a receive of its own, long after the last: whatever that one still awaited can
        // come no more.
        clock.advance (BulkReceiveEngine::defaultTimeoutMs * BulkReceiveEngine::longestWaitInTimeouts + 1);
        ASSERT_TRUE (bank (programs).replaceObject (4200, juce::MemoryBlock (before.data(), before.size())));
        bank (programs).removeObject (4201);
        if (c.cancelledAwaiting)
        {
            keyboard.objects().putImage (programs, 4200, older);
            keyboard.objects().setFault ({ Fault::hold, *c.cancelledAwaiting, -1, 4200 });
            start (programs, 4200, 4200);
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 1; }));
            engine->cancel();
            keyboard.objects().putImage (programs, 4200, good);
        }
        keyboard.objects().setFault ({ c.fault, c.target, c.times, c.onlyId, c.late });

        start (programs, 4200, c.last);
        runToEnd (c.chattering);
        keyboard.objects().setFault ({});

        EXPECT_EQ (outcomeOf (4200), c.result);
        EXPECT_EQ (timeoutsFired, c.timeouts);
        EXPECT_EQ (engine->getProgress().status, c.ending);
        const auto held = local (programs, 4200);
        switch (c.result)
        {
            case Result::stored:
                ASSERT_EQ (held.size(), good.size());
                EXPECT_EQ (Bytes (held.begin() + 20, held.end()), dataOf (good));
                EXPECT_EQ (Bytes (held.begin(), held.begin() + 20), Bytes (good.begin(), good.begin() + 20)) << "the name";
                break;
            case Result::failed:
                EXPECT_EQ (held, before) << "the local copy stays";
                break;
            case Result::absent:
            case Result::empty:
                EXPECT_FALSE (bank (programs).hasObject (4200));
                break;
        }
        if (c.ending == Status::finished)
        {
            EXPECT_EQ (outcomeOf (4201), Result::stored) << "the range goes on";
            EXPECT_EQ (local (programs, 4201), next);
        }
        else
        {
            EXPECT_EQ (engine->getOutcomes().size(), (size_t) BulkReceiveEngine::silentObjectsToStop) << "ended by itself";
        }
        EXPECT_FALSE (controller->getTransfers().isRouting());
        EXPECT_TRUE (fileHoldsBank (programs)) << "the bank file holds what the range left";

        // A clear word for what happened to the object.
        for (const auto& o : engine->getOutcomes())
        {
            if (o.objectId == 4200 && o.result == Result::failed)
            {
                EXPECT_TRUE (BulkReceiveEngine::describe (o).startsWith ("ID 4200: ")) << BulkReceiveEngine::describe (o);
            }
        }
    }
}

// 4200 got no answer and was given up; while 4201 is asked, refusals that name no object come, each
// of which could be one of 4200's answers, late, as well as 4201's. Such a refusal takes nothing
// away: 4201 waits for an answer that is clear (asking again after a time-out), and when none comes
// its local copy stays and the user is told why.
TEST_F (BulkReceive, ARefusalThatMayBeAGivenUpRequestsTakesNothingAway)
{
    struct Case
    {
        const char* what;
        int refusals;          // refusals naming no object that come while 4201 is first asked
        bool answeredAtLast;   // 4201 is answered when asked again; else refused the same way again
        const char* outcome;
    };
    const Case cases[] = {
        { "4200's two answers, late", 2, true, "ID 4201 stored" },
        { "4200's answers lost, 4201 refused each time", 1, false, "ID 4201: unclear refusal" },
    };
    const Bytes bareRefusal { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x03, 0xF7 };
    const auto local4201 = image (100, 5, "Local copy"), onKeyboard = image (300, 6);
    keyboard.objects().putImage (programs, 4201, onKeyboard);
    // What arrived restarts the wait (as the engine's timer would see it); then a whole time-out passes.
    auto timeOut = [&]
    {
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet(); }));
        engine->checkTimeout();
        clock.advance (BulkReceiveEngine::defaultTimeoutMs + 1);
        engine->checkTimeout();
    };
    auto refuse = [&] (int times)
    {
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet(); }));
        for (int i = 0; i < times; ++i)
        {
            ++chatterSent;
            keyboard.sendBytes (bareRefusal);
        }
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet(); }));
        EXPECT_TRUE (bank (programs).hasObject (4201));
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clock.advance (BulkReceiveEngine::defaultTimeoutMs * BulkReceiveEngine::longestWaitInTimeouts + 1);
        ASSERT_TRUE (bank (programs).replaceObject (4201, juce::MemoryBlock (local4201.data(), local4201.size())));
        keyboard.objects().setFault ({ Fault::silence, Target::info, -1, 0 });
        start (programs, 4200, 4201);
        // 4200: asked, asked again, given up.
        timeOut();
        timeOut();
        ASSERT_EQ (engine->getProgress().objectId, 4201);
        refuse (c.refusals);
        if (c.answeredAtLast)
        {
            keyboard.objects().setFault ({});
            timeOut();
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! engine->isRunning(); }));
        }
        else
        {
            timeOut();
            refuse (1);
            timeOut();
        }
        keyboard.objects().setFault ({});
        ASSERT_FALSE (engine->isRunning());
        ASSERT_EQ (engine->getOutcomes().size(), 2u);
        EXPECT_EQ (BulkReceiveEngine::describe (engine->getOutcomes()[0]), "ID 4200: no answer");
        EXPECT_EQ (BulkReceiveEngine::describe (engine->getOutcomes()[1]), c.outcome);
        EXPECT_EQ (local (programs, 4201), c.answeredAtLast ? onKeyboard : local4201);
        EXPECT_TRUE (fileHoldsBank (programs));
    }
}

// A receive gave up on an object's size and name, or on its refusal, whose answers come late; the
// object changed on the keyboard meanwhile (grew, or was made where there was none). The later receive
// stores what the keyboard holds now: the late answers pay the requests that were given up. When
// they are lost instead, its own first answers go to those requests, and it asks again at once.
TEST_F (BulkReceive, ALateAnswerToAGivenUpRequestNeverAnswersALaterReceive)
{
    const int id = 4600;
    const auto older = image (3000, 50, "Older"), newer = image (5000, 51, "Newer"), copy = image (100, 52, "Local copy");
    struct Case { const char* what; bool heldOlder; bool lateAnswersCome; };
    const Case cases[] = {
        { "its size and name, late",  true,  true },
        { "its size and name, lost",  true,  false },
        { "its refusal, late",        false, true },
        { "its refusal, lost",        false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clock.advance (BulkReceiveEngine::defaultTimeoutMs * BulkReceiveEngine::longestWaitInTimeouts + 1);
        ASSERT_TRUE (bank (programs).replaceObject (id, juce::MemoryBlock (copy.data(), copy.size())));
        if (c.heldOlder)
            keyboard.objects().putImage (programs, id, older);
        else
            keyboard.objects().removeObject (programs, id);
        keyboard.objects().setFault ({ Fault::hold, Target::info, -1, id });
        start (programs, id, id);
        letTimeOutsPass (2);
        if (HasFatalFailure())
            return;
        ASSERT_FALSE (engine->isRunning());
        ASSERT_EQ (BulkReceiveEngine::describe (engine->getOutcomes().at (0)), "ID 4600: no answer");
        ASSERT_EQ (keyboard.objects().heldCount(), 2u);

        keyboard.objects().putImage (programs, id, newer);
        if (! c.lateAnswersCome)
            keyboard.objects().releaseHeld();   // lost on the line
        // The keyboard answers in order: the later receive's first answer comes behind the late ones.
        keyboard.objects().setFault ({ Fault::hold, Target::info, 1, id });
        start (programs, id, id);
        const int timeouts = runLettingHeldRepliesGo (10);
        ASSERT_FALSE (engine->isRunning());
        keyboard.objects().setFault ({});
        ASSERT_EQ (engine->getOutcomes().size(), 1u);
        EXPECT_EQ (BulkReceiveEngine::describe (engine->getOutcomes()[0]), "ID 4600 stored");
        EXPECT_EQ (local (programs, id), newer);
        EXPECT_EQ (timeouts, 0) << "asked again at once, not after a time-out";
        EXPECT_TRUE (fileHoldsBank (programs));
    }
}

// A keyboard whose refusals name no object misses replies over a range it holds nothing of. A missed
// reply costs the one time-out that asks again; every other number is refused, clearly. Where a
// number's answer and its retry's are both lost, the refusals for the next number could as well be
// those two, late: that one number is unclear and keeps its local copy.
TEST_F (BulkReceive, MissedRepliesAmongRefusalsNamingNoObjectCostOneTimeOutEach)
{
    const int first = 4700, last = 4719;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> lost;   // (number, how many of its answers in a row)
        int timeouts;
        std::vector<std::pair<int, const char*>> notRefused;
    };
    const Case cases[] = {
        { "none lost",                        {},                          0, {} },
        { "one lost",                         { { 4705, 1 } },             1, {} },
        { "two lost, apart",                  { { 4705, 1 }, { 4712, 1 } }, 2, {} },
        { "two lost, a number and its retry", { { 4705, 2 } },             4,
          { { 4705, "ID 4705: no answer" }, { 4706, "ID 4706: unclear refusal" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clock.advance (BulkReceiveEngine::defaultTimeoutMs * BulkReceiveEngine::longestWaitInTimeouts + 1);
        const auto copy = image (100, 53, "Local copy");
        for (int id = first; id <= last; ++id)
        {
            keyboard.objects().removeObject (programs, id);
            ASSERT_TRUE (bank (programs).replaceObject (id, juce::MemoryBlock (copy.data(), copy.size())));
        }
        keyboard.objects().setFault ({});
        for (const auto& [id, times] : c.lost)
            keyboard.objects().addFault ({ Fault::silence, Target::info, times, id });
        keyboard.objects().addFault ({ Fault::bareRefusal, Target::info, -1, 0 });

        start (programs, first, last);
        runToEnd();
        keyboard.objects().setFault ({});

        EXPECT_EQ (timeoutsFired, c.timeouts);
        ASSERT_EQ (engine->getOutcomes().size(), (size_t) (last - first + 1));
        for (const auto& o : engine->getOutcomes())
        {
            const auto it = std::find_if (c.notRefused.begin(), c.notRefused.end(), [&] (const auto& n) { return n.first == o.objectId; });
            EXPECT_EQ (BulkReceiveEngine::describe (o), it == c.notRefused.end() ? "ID " + juce::String (o.objectId) + " refused"
                                                                                 : juce::String (it->second));
            EXPECT_EQ (bank (programs).hasObject (o.objectId), it != c.notRefused.end()) << o.objectId;
        }
    }
}

// A refusal naming no object comes twice, its copy only after the next number was asked, so that it
// reads like that number's answer. It may as well be the copy: it takes nothing away, the number is
// asked again and the answer to that says. The number's own first answer comes behind the copy.
TEST_F (BulkReceive, ARefusalThatCameTwiceNeverTakesTheNextNumbersCopyAway)
{
    const int refused = 4750, next = 4751;
    const Bytes bareRefusal { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x03, 0xF7 };
    const auto copy = image (100, 54, "Local copy"), onKeyboard = image (300, 55);
    struct Case
    {
        const char* what;
        Target refusedAt;      // where the keyboard refused the first number
        bool nextHeld;         // the keyboard holds the next number; else refuses it, naming nothing
        const char* outcome;
    };
    const Case cases[] = {
        { "its size and name refused, the next held",  Target::info, true,  "ID 4751 stored" },
        { "its block refused, the next held",          Target::data, true,  "ID 4751 stored" },
        { "its size and name refused, the next too",   Target::info, false, "ID 4751 refused" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clock.advance (BulkReceiveEngine::defaultTimeoutMs * BulkReceiveEngine::longestWaitInTimeouts + 1);
        keyboard.objects().putImage (programs, refused, image (500, 56));
        if (c.nextHeld)
            keyboard.objects().putImage (programs, next, onKeyboard);
        else
            keyboard.objects().removeObject (programs, next);
        ASSERT_TRUE (bank (programs).replaceObject (next, juce::MemoryBlock (copy.data(), copy.size())));
        keyboard.objects().setFault ({ Fault::bareRefusal, c.refusedAt, 1, refused });
        // The next number's first answer is held back until the copy has come; later ones go at once.
        keyboard.objects().addFault ({ c.nextHeld ? Fault::hold : Fault::bareRefusal, Target::info, 1, next, true });
        if (! c.nextHeld)
            keyboard.objects().addFault ({ Fault::bareRefusal, Target::info, -1, next });

        start (programs, refused, next);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 1 && lineQuiet(); }));
        ++chatterSent;
        keyboard.sendBytes (bareRefusal);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet(); }));
        if (c.nextHeld)
            EXPECT_TRUE (bank (programs).hasObject (next)) << "the copy took the next number's local copy";
        letHeldRepliesGo();
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet() && ! engine->isRunning(); }));
        keyboard.objects().setFault ({});

        ASSERT_EQ (engine->getOutcomes().size(), 2u);
        EXPECT_EQ (BulkReceiveEngine::describe (engine->getOutcomes()[0]), c.refusedAt == Target::info ? "ID 4750 refused" : "ID 4750: refused");
        EXPECT_EQ (BulkReceiveEngine::describe (engine->getOutcomes()[1]), juce::String (c.outcome));
        EXPECT_EQ (bank (programs).hasObject (next), c.nextHeld);
        if (c.nextHeld)
            EXPECT_EQ (local (programs, next), onKeyboard);
        EXPECT_TRUE (fileHoldsBank (programs));
    }
}

// An object of a few bytes whose block's reply was lost once: the debt that answer left holds the
// only forms its blocks can be asked in. A later receive still stores it, once a reply that late can
// be coming no more, and one after that at once; a late answer that still comes pays its own debt.
TEST_F (BulkReceive, ASmallObjectWhoseBlockWasLostIsReceivedAgain)
{
    int id = 4800;
    for (const int size : { 1, 2, 4 })
    {
        for (const bool lateAnswerComes : { false, true })
        {
            ++id;   // each row an object of its own: what one row left owed stays owed
            SCOPED_TRACE (juce::String (size) + (lateAnswerComes ? " bytes, the lost answer comes late" : " bytes, the answer lost"));
            clock.advance (BulkReceiveEngine::defaultTimeoutMs * BulkReceiveEngine::longestWaitInTimeouts + 1);
            const auto older = image (size, 60, "Older"), newer = image (size, 61, "Newer");
            ASSERT_NE (dataOf (older), dataOf (newer));
            // Every block answer of the first receive is lost or held: a form the first one asked in
            // is a debt of it.
            keyboard.objects().putImage (programs, id, older);
            keyboard.objects().setFault ({ lateAnswerComes ? Fault::hold : Fault::silence, Target::data, -1, id });
            for (int lost = 0; lost < size; ++lost)
            {
                start (programs, id, id);
                letTimeOutsPass (2);
                if (HasFatalFailure())
                    return;
                ASSERT_FALSE (engine->isRunning());
                ASSERT_EQ (BulkReceiveEngine::describe (engine->getOutcomes().at (0)), "ID " + juce::String (id) + ": no answer");
            }
            keyboard.objects().setFault ({});
            keyboard.objects().putImage (programs, id, newer);

            for (const bool first : { true, false })
            {
                SCOPED_TRACE (first ? "the next receive" : "the one after it");
                start (programs, id, id);
                const int timeouts = runLettingHeldRepliesGo (3 * BulkReceiveEngine::longestWaitInTimeouts);
                ASSERT_FALSE (engine->isRunning());
                ASSERT_EQ (engine->getOutcomes().size(), 1u);
                EXPECT_EQ (BulkReceiveEngine::describe (engine->getOutcomes()[0]), "ID " + juce::String (id) + " stored");
                EXPECT_EQ (local (programs, id), newer);
                if (! first || lateAnswerComes)
                    EXPECT_EQ (timeouts, 0) << "nothing left owed";
            }
        }
    }
}

// An earlier receive gave up on an object's last block, of one byte, and the object changed on the
// keyboard before it was received again. That block's late answer holds a byte of the older object:
// it never fills the later receive's last block, however late it comes, even from a keyboard that
// hands it out when the same block is asked again: the later receive never asks in that form.
TEST_F (BulkReceive, ALateLastByteOfAnOlderObjectNeverFillsALaterReceive)
{
    enum class Late { come, lost, behind };
    int id = 4500;
    for (const int size : { 2049, 4097 })
    {
        for (const auto late : { Late::come, Late::lost, Late::behind })
        {
            ++id;   // each row an object of its own: what one row left owed stays owed
            SCOPED_TRACE (juce::String (size) + (late == Late::come ? ", the late answers come"
                                                 : late == Late::lost ? ", the late answers are lost"
                                                                      : ", the keyboard answers that block one reply behind"));
            clock.advance (BulkReceiveEngine::defaultTimeoutMs * BulkReceiveEngine::longestWaitInTimeouts + 1);
            const auto older = image (size, 40, "Older"), newer = image (size, 41, "Newer");
            ASSERT_NE (older.back(), newer.back());
            // The answers to the one-byte last block are held back: the first receive asks twice, then gives up.
            const EmulatedObjectMemory::FaultPlan lastByteHeld { Fault::hold, Target::data, -1, id, false, size - 1 };
            keyboard.objects().putImage (programs, id, older);
            keyboard.objects().setFault (lastByteHeld);
            start (programs, id, id);
            letTimeOutsPass (2);
            if (HasFatalFailure())
                return;
            ASSERT_FALSE (engine->isRunning());
            ASSERT_EQ (outcomeOf (id), Result::failed);
            ASSERT_EQ (keyboard.objects().heldCount(), 2u);

            const auto lastByte = std::make_pair (size - 1, 1);
            const auto askedBefore = blocksAskedFor (id);
            ASSERT_EQ (std::count (askedBefore.begin(), askedBefore.end(), lastByte), 2);
            keyboard.objects().putImage (programs, id, newer);
            if (late == Late::lost)
                keyboard.objects().releaseHeld();   // lost on the line
            // The later receive's answer to that block is held back too: a late answer let go comes
            // first; or the keyboard sends what it holds whenever that block is asked.
            if (late == Late::behind)
                keyboard.objects().setFault ({ Fault::behind, Target::data, -1, id, false, size - 1 });
            start (programs, id, id);
            for (int guard = 0; guard < 30 && engine->isRunning(); ++guard)
            {
                ASSERT_TRUE (testsupport::pumpUntil ([&] { return lineQuiet(); }));
                if (late != Late::behind && keyboard.objects().heldCount() > 0)
                {
                    letHeldRepliesGo();
                    continue;
                }
                clock.advance (BulkReceiveEngine::defaultTimeoutMs + 1);
                engine->checkTimeout();
            }
            ASSERT_FALSE (engine->isRunning());
            keyboard.objects().setFault ({});
            keyboard.objects().releaseHeld();
            EXPECT_EQ (outcomeOf (id), Result::stored);
            EXPECT_EQ (local (programs, id), newer);
            const auto asked = blocksAskedFor (id);
            EXPECT_EQ (std::count (asked.begin(), asked.end(), lastByte), 2) << "only the first receive asked in that form";
        }
    }
}

TEST_F (BulkReceive, AChannelWhoseProgramARangeTookAwayNoLongerShowsIt)
{
    // Channels 3 and 4 play local copies that the range takes away (4150 refused, 4151 held with no
    // bytes); channel 5 plays one the range does not reach.
    for (int id : { 4150, 4151, 4152 })
    {
        const auto copy = image (200, id, "Local copy");
        ASSERT_TRUE (bank (programs).replaceObject (id, juce::MemoryBlock (copy.data(), copy.size())));
    }
    keyboard.objects().putImage (programs, 4151, image (0, 1));
    auto& link = controller->getParameterLink();
    auto& model = controller->getObjectModel();
    struct Channel { int channel, program; bool taken; };
    const Channel channels[] = { { 2, 4150, true }, { 3, 4151, true }, { 4, 4152, false } };
    for (const auto& c : channels)
    {
        link.selectChannelObject (c.program, c.channel);
        ASSERT_EQ (model.getProgramEdit (c.channel).getProgramName().trimEnd(), "Local copy");
    }
    controller->drainParameterEvents();

    start (programs, 4150, 4151);
    runToEnd();
    ASSERT_EQ (outcomeOf (4150), Result::absent);
    ASSERT_EQ (outcomeOf (4151), Result::empty);

    // A channel whose copy went holds no image: no name, no category, its row as an empty common
    // block reads (no chains, nothing sent, 0 dB, centre); the host reads the number and a blank, and
    // the pages are told.
    const auto events = controller->drainParameterEvents();
    const auto told = [&] (int index, int value)
    {
        return std::any_of (events.begin(), events.end(), [&] (uint64_t e)
                            { return ParameterEvent::indexOf (e) == index && ParameterEvent::valueOf (e) == value; });
    };
    for (const auto& c : channels)
    {
        SCOPED_TRACE (c.program);
        const auto& edit = model.getProgramEdit (c.channel);
        const int programEntry = ParameterTable::rowIndex (c.channel, ParameterTable::rowProgram);
        EXPECT_EQ (edit.getImageSize() == 0, c.taken);
        EXPECT_EQ (edit.getProgramName().isEmpty(), c.taken);
        EXPECT_EQ (link.hostValueText (programEntry) == juce::String (c.program) + " ", c.taken) << link.hostValueText (programEntry);
        EXPECT_EQ (told (programEntry, c.program), c.taken);
        EXPECT_EQ (link.getParameterValue (programEntry), c.program);
        if (c.taken)
        {
            EXPECT_EQ (edit.getCategory(), 0);
            for (int entry : { ParameterTable::rowInsertChain, ParameterTable::rowAux1Chain, ParameterTable::rowAux1Level,
                               ParameterTable::rowAux2Chain, ParameterTable::rowAux2Level, ParameterTable::rowPan, ParameterTable::rowLevel })
                EXPECT_EQ (link.getParameterValue (ParameterTable::rowIndex (c.channel, entry)), 0) << entry;
        }
    }
}

TEST_F (BulkReceive, CancelStopsAtOnceAndALateReplyStoresNothing)
{
    const auto good = image (3000, 4);
    keyboard.objects().putImage (programs, 4300, good);
    const auto before = image (50, 5, "Kept");
    bank (programs).replaceObject (4300, juce::MemoryBlock (before.data(), before.size()));
    keyboard.objects().setFault ({ Fault::hold, Target::data, -1, 0 });

    start (programs, 4300, 4300);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 1; }));
    engine->cancel();
    EXPECT_FALSE (engine->isRunning());
    EXPECT_FALSE (controller->getTransfers().isRouting());
    EXPECT_EQ (controller->getTransfers().getRecord().getTransferState(), FIFO_Class::stateReset);
    EXPECT_EQ (BulkReceiveEngine::summary (engine->getProgress()), "Cancelled: 0 stored, 0 refused, 0 empty, 0 failed");

    // The held block arrives after the cancel: routing is off, so it goes the normal way and the
    // bank keeps its copy; a new transfer does not take it either.
    const auto sent = engine->getRequestsSent();
    keyboard.releaseHeldReplies();
    testsupport::pumpUntil ([&] { return controller->getTransfers().getRecord().getPendingReplyCount() > 0; }, 300);
    EXPECT_EQ (local (programs, 4300), before);
    EXPECT_EQ (engine->getRequestsSent(), sent);
}

TEST_F (BulkReceive, OneTransferAtATime)
{
    keyboard.objects().putImage (multis, 5, image (100, 1));
    keyboard.objects().setFault ({ Fault::hold, Target::both, -1, 0 });
    BulkReceiveEngine other (BulkReceiveEngine::linkOf (controller->getTransfers().getReceiveTarget(), clock));
    start (multis, 5, 5);
    EXPECT_FALSE (other.startRange (multis, 5, 5));
    EXPECT_FALSE (engine->startRange (multis, 5, 5)) << "already running";
    engine->cancel();
    EXPECT_TRUE (other.startRange (multis, 5, 5));
    other.cancel();

    // Kinds without a bank and numbers outside one are refused before anything is sent.
    EXPECT_FALSE (engine->startRange (151, 1, 2));
    EXPECT_FALSE (engine->startRange (programs, 0, 2));
    EXPECT_FALSE (engine->startRange (programs, 8191, 8192));
    EXPECT_TRUE (engine->startRange (chains, 8192, 8192));
    engine->cancel();
}

TEST (BulkReceiveWait, RestartsWhileAReplyIsStillComing)
{
    FIFO_Class record;
    std::atomic<bool> routing { false };
    RV8Class model;
    ManualClock clock;
    uint32_t activity = 0;
    std::vector<Bytes> sent;
    BulkReceiveEngine engine ({ record, routing, model, [&] (const Bytes& m) { sent.push_back (m); return true; },
                                [&] { return activity; }, clock });
    ASSERT_TRUE (engine.startRange (programs, 10, 10));
    EXPECT_TRUE (routing.load()) << "routed before the request went out";
    ASSERT_EQ (sent.size(), 1u);

    // Bytes keep arriving: the wait starts again with each, however long the whole takes.
    for (int i = 0; i < 5; ++i)
    {
        clock.advance (BulkReceiveEngine::defaultTimeoutMs - 100);
        ++activity;
        engine.checkTimeout();
    }
    EXPECT_EQ (sent.size(), 1u);
    clock.advance (BulkReceiveEngine::defaultTimeoutMs - 100);
    engine.checkTimeout();
    EXPECT_EQ (sent.size(), 1u);
    clock.advance (100);
    engine.checkTimeout();
    ASSERT_EQ (sent.size(), 2u) << "asked once more";
    EXPECT_EQ (sent[1], sent[0]);

    // A line that never stops talking still ends the wait.
    for (int i = 0; i < 20 && engine.isRunning(); ++i)
    {
        clock.advance (BulkReceiveEngine::defaultTimeoutMs - 100);
        ++activity;
        engine.checkTimeout();
    }
    EXPECT_FALSE (engine.isRunning());
    EXPECT_EQ (engine.getProgress().failed, 1);
    EXPECT_FALSE (routing.load());
}

TEST (BulkReceiveWait, OnlyObjectsInARowWithNothingHeardEndTheRange)
{
    FIFO_Class record;
    std::atomic<bool> routing { false };
    RV8Class model;
    ManualClock clock;
    uint32_t activity = 0;
    BulkReceiveEngine engine ({ record, routing, model, [] (const Bytes&) { return true; }, [&] { return activity; }, clock });
    ASSERT_TRUE (engine.startRange (programs, 1, 100));

    // Each object waits out its time-outs; while object 3 waits, the keyboard answers a request of
    // this transfer after all: object 2's, late.
    const auto late = EmulatedObjectMemory::refusal (programs, 2);
    auto waitOut = [&]
    {
        const int id = engine.getProgress().objectId;
        for (int i = 0; i < 10 && engine.isRunning() && engine.getProgress().objectId == id; ++i)
        {
            if (id == 3 && i == 0)
            {
                ++activity;
                record.storeStatusReply (late.data() + 1, late.size() - 1);
                record.dispatchPendingMessages();
            }
            clock.advance (BulkReceiveEngine::defaultTimeoutMs + 1);
            engine.checkTimeout();
        }
    };
    for (int id = 1; id <= 5; ++id)
    {
        waitOut();
        ASSERT_TRUE (engine.isRunning()) << "ended after " << id;
    }
    waitOut();   // the third in a row since something was heard
    EXPECT_FALSE (engine.isRunning());
    EXPECT_EQ (engine.getProgress().status, BulkReceiveEngine::Status::noAnswer);
    EXPECT_EQ (engine.getProgress().failed, 6);
    EXPECT_EQ (BulkReceiveEngine::summary (engine.getProgress()), "The keyboard does not answer: 0 stored, 0 refused, 0 empty, 6 failed");
    EXPECT_FALSE (routing.load());
}

// An object's information has one form only: while a cancelled transfer's answer to the same request
// may still come, it would read as the answer to ours, so ours waits for it, or for a time-out.
TEST (BulkReceiveWait, TheSameInformationIsNotAskedWhileACancelledTransfersAnswerIsOnItsWay)
{
    FIFO_Class record;
    std::atomic<bool> routing { false };
    RV8Class model;
    ManualClock clock;
    std::vector<Bytes> sent;
    BulkReceiveEngine engine ({ record, routing, model, [&] (const Bytes& m) { sent.push_back (m); return true; },
                                [] { return 0u; }, clock });
    ASSERT_TRUE (engine.startRange (programs, 10, 10));
    engine.cancel();
    ASSERT_TRUE (engine.startRange (programs, 10, 10));
    EXPECT_EQ (sent.size(), 1u) << "waits";

    const auto late = EmulatedObjectMemory::infoReply (programs, 10, 100, "Older");
    record.storeStatusReply (late.data() + 1, late.size() - 1);
    record.dispatchPendingMessages();
    ASSERT_EQ (sent.size(), 2u) << "asks once the earlier answer is in";
    EXPECT_EQ (sent[1], sent[0]);
    EXPECT_EQ (engine.getProgress().name, "") << "and does not take it";

    // No answer comes for the cancelled one: asked after a time-out all the same.
    engine.cancel();
    ASSERT_TRUE (engine.startRange (programs, 10, 10));
    clock.advance (BulkReceiveEngine::defaultTimeoutMs - 1);
    engine.checkTimeout();
    EXPECT_EQ (sent.size(), 2u);
    clock.advance (1);
    engine.checkTimeout();
    EXPECT_EQ (sent.size(), 3u);
    engine.cancel();
}

//======================================================================================================
TEST_F (BulkReceive, ReadBackStoresTheWrittenObjectAndARefusalKeepsTheLocalOne)
{
    struct Case
    {
        const char* what;
        bool onKeyboard;
        Fault fault;
        bool arrived;
        Target target = Target::both;
        bool afterCancel = false;   // a cancelled read-back of the older object left its first block on the way
    };
    const Case cases[] = {
        { "answered",        true,  Fault::none,     true },
        { "refused",         false, Fault::none,     false },
        { "never answered",  true,  Fault::silence,  false },
        { .what = "a cancelled read-back's first block, late", .onKeyboard = true, .fault = Fault::hold, .arrived = true,
          .target = Target::data, .afterCancel = true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = image (64, 3, "Before");
        ASSERT_TRUE (bank (programs).replaceObject (4400, juce::MemoryBlock (before.data(), before.size())));
        const auto written = image (2100, 8, "Written");
        if (c.onKeyboard)
            keyboard.objects().putImage (programs, 4400, written);
        else
            keyboard.objects().removeObject (programs, 4400);
        if (c.afterCancel)
        {
            keyboard.objects().putImage (programs, 4400, image (2100, 12, "Older"));
            keyboard.objects().setFault ({ Fault::hold, Target::data, -1, 0 });
            ObjectReadBack earlier (BulkReceiveEngine::linkOf (controller->getTransfers().getReceiveTarget(), clock), [] (bool) {});
            ASSERT_TRUE (earlier.begin (2, 4400));
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 1; }));
            earlier.cancel();
            keyboard.objects().putImage (programs, 4400, written);
        }
        keyboard.objects().setFault ({ c.fault, c.target, -1, 0 });

        int ends = 0;
        bool arrived = false;
        std::unique_ptr<ObjectReadBack> readBack;
        readBack = std::make_unique<ObjectReadBack> (BulkReceiveEngine::linkOf (controller->getTransfers().getReceiveTarget(), clock), [&] (bool a)
        {
            ++ends;
            arrived = a;
            readBack.reset();   // the owner may go away in here
        });
        ASSERT_TRUE (readBack->begin (2, 4400));
        EXPECT_TRUE (controller->getTransfers().isRouting());
        if (c.afterCancel)
        {
            // Both first blocks wait, the earlier one first; then each block is let go as it is asked for.
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 2; }));
            for (int i = 0; i < 4 && ends == 0; ++i)
            {
                keyboard.releaseHeldReplies();
                testsupport::pumpUntil ([&] { return ends > 0 || keyboard.objects().heldCount() > 0; }, 2000);
            }
        }
        for (int i = 0; i < 4 && ends == 0; ++i)
        {
            testsupport::pumpUntil ([&] { return ends > 0; }, 500);
            clock.advance (BulkReceiveEngine::defaultTimeoutMs + 1);
        }
        ASSERT_EQ (ends, 1);
        EXPECT_EQ (arrived, c.arrived);
        EXPECT_FALSE (controller->getTransfers().isRouting());
        EXPECT_EQ (local (programs, 4400), c.arrived ? written : before);
        keyboard.objects().setFault ({});
    }
}

TEST (VirtualCable, BytesTakeTheirWireTimeAndLongMessagesArriveInPieces)
{
    VirtualMidiDevices devices;
    const auto in = devices.addInput ("Cable");
    devices.setWireSpeed (VirtualMidiDevices::midiCableMsPerByte);

    struct Arrivals : juce::MidiInputCallback
    {
        std::mutex lock;
        std::vector<std::pair<double, int>> pieces;   // arrival time, size
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            pieces.push_back ({ juce::Time::getMillisecondCounterHiRes(), m.getRawDataSize() });
        }
        size_t count() { const std::lock_guard<std::mutex> sl (lock); return pieces.size(); }
    } arrivals;

    auto port = devices.openInput (in, &arrivals);
    ASSERT_NE (port, nullptr);
    port->start();
    Bytes sysex (1000, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    const double sent = juce::Time::getMillisecondCounterHiRes();
    devices.sendFromInput (in, juce::MidiMessage (sysex.data(), (int) sysex.size()));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return arrivals.count() == 4; }));
    port->stop();

    std::vector<int> sizes;
    for (const auto& p : arrivals.pieces)
        sizes.push_back (p.second);
    EXPECT_EQ (sizes, (std::vector<int> { 256, 256, 256, 232 }));
    // Never sooner than the cable could carry the bytes (a lower bound only).
    EXPECT_GE (arrivals.pieces.front().first - sent, 256 * VirtualMidiDevices::midiCableMsPerByte - 0.5);
    EXPECT_GE (arrivals.pieces.back().first - sent, 1000 * VirtualMidiDevices::midiCableMsPerByte - 0.5);
}
