#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "store/DataFolder.h"
#include "store/HolderFile.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "store/ReadAhead.h"
#include "store/SafeWrite.h"
#include "store/StoreFaults.h"
#include "store/UnsavedObjects.h"
#include "store/WholeFile.h"
#include "link/BulkReceiveEngine.h"
#include "link/MidiCntrState.h"
#include "link/roles/ReceiveTarget.h"
#include "model/FactoryRecords.h"
#include "support/ChildTestProcess.h"
#include "support/ScopedStoreFaults.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

namespace
{
    const std::pair<int, juce::File (DataFolder::*)() const> bankFiles[] = { { 138, &DataFolder::programDataFile },
                                                                             { 155, &DataFolder::setupDataFile },
                                                                             { 156, &DataFolder::fxChainDataFile } };
}

TEST (BankFiles, FirstStartUsesTheRecordsAndShutdownWritesThemBack)
{
    testsupport::TempFolder home;
    {
        MidiCntrState controller { home.folder() };
        EXPECT_EQ (controller.getObjectModel().getProgramBank().store.getIdList (4, 0).size(), 1189);
        EXPECT_EQ (controller.getObjectModel().getSetupBank().store.getIdList (4, 0).size(), 14);
        EXPECT_EQ (controller.getObjectModel().getFxChainBank().store.getIdList (4, 0).size(), 1917);
        EXPECT_TRUE (controller.getObjectModel().keyMapBank.store.getIdList (0, 0).isEmpty());
    }
    for (auto [type, file] : bankFiles)
        EXPECT_EQ (WholeFile::readToBlock ((home.folder().*file)()), FactoryRecords::get (type)) << type;
}

TEST (BankFiles, ReceivedObjectsSurviveARestart)
{
    testsupport::TempFolder home;
    juce::MemoryBlock image (300, true);
    image.copyFrom ("Received Program    ", 0, 20);
    juce::MemoryBlock chain (120, true);
    chain.copyFrom ("Received Chain      ", 0, 20);
    {
        MidiCntrState controller { home.folder() };
        controller.getObjectModel().getProgramBank().store.replaceObject (500, image);
        controller.getObjectModel().getProgramBank().store.replaceObject (8000, image);
        controller.getObjectModel().getFxChainBank().store.replaceObject (8192, chain);
    }
    const auto chainFileSize = WholeFile::readToBlock (home.folder().fxChainDataFile()).getSize();
    {
        MidiCntrState controller { home.folder() };
        EXPECT_EQ (controller.getObjectModel().getProgramBank().store.getObject (500), image);
        EXPECT_EQ (controller.getObjectModel().getProgramBank().store.getObject (8000), image);
        EXPECT_EQ (controller.getObjectModel().getProgramBank().store.getObjectName (8000), "Received Program    ");
        EXPECT_EQ (controller.getObjectModel().getFxChainBank().store.getObject (8192), chain);
        // Receiving the last chain again replaces it; the file does not grow.
        controller.getObjectModel().getFxChainBank().store.replaceObject (8192, chain);
    }
    EXPECT_EQ (WholeFile::readToBlock (home.folder().fxChainDataFile()).getSize(), chainFileSize);
}

TEST (BankFiles, ShutdownRewritesOnlyTheBanksThatChangedOrWentMissing)
{
    testsupport::TempFolder home;
    const auto& folder = home.folder();
    { MidiCntrState firstStart { folder }; }

    const juce::Time longAgo (2001, 0, 1, 12, 0);
    for (auto [type, file] : bankFiles)
        ASSERT_TRUE ((folder.*file)().setLastModificationTime (longAgo)) << type;
    ASSERT_TRUE (folder.setupDataFile().deleteFile());

    juce::MemoryBlock image (300, true);
    image.copyFrom ("Changed Chain       ", 0, 20);
    {
        MidiCntrState controller { folder };
        controller.getObjectModel().getFxChainBank().store.replaceObject (7, image);
    }

    EXPECT_EQ (folder.programDataFile().getLastModificationTime(), longAgo) << "unchanged: left alone";
    EXPECT_EQ (WholeFile::readToBlock (folder.setupDataFile()), FactoryRecords::get (155)) << "missing: written again";
    EXPECT_NE (folder.fxChainDataFile().getLastModificationTime(), longAgo) << "changed: written";
    MidiCntrState reread { folder };
    EXPECT_EQ (reread.getObjectModel().getFxChainBank().store.getObject (7), image);
}

TEST (BankFiles, DamagedFilesFallBackToTheRecords)
{
    juce::MemoryBlock garbage (4 * 1024 * 1024);
    juce::Random (5).fillBitsRandomly (garbage.getData(), garbage.getSize());
    const auto programRecords = FactoryRecords::get (138);

    const juce::MemoryBlock damaged[] = {
        juce::MemoryBlock (programRecords.getData(), programRecords.getSize() - 200),   // truncated
        juce::MemoryBlock ("x", 1),
        FactoryRecords::get (156),                                                      // foreign
        garbage,
    };
    for (const auto& bytes : damaged)
    {
        testsupport::TempFolder home;
        for (auto [type, file] : bankFiles)
            SafeWrite::writeBlockToFile (bytes, (home.folder().*file)());
        MidiCntrState controller { home.folder() };
        for (auto [type, file] : bankFiles)
            EXPECT_EQ (controller.getObjectModel().getBank (type)->store.getData(), FactoryRecords::get (type)) << type;
    }
}

namespace
{
    using testsupport::LogLines;

    juce::MemoryBlock receivedImage (const char* name)
    {
        juce::MemoryBlock image (300, true);
        image.copyFrom (name, 0, 20);
        return image;
    }
}

TEST (BankFiles, ABankFileChangedInPlaceWhileAnInstanceRunsChangesNothingItHolds)
{
    enum class Change { touch, sameBytes, append, truncate };
    const struct { const char* what; Change change; } cases[] = {
        { "touched", Change::touch }, { "rewritten with the same bytes", Change::sameBytes },
        { "appended to", Change::append }, { "cut in half", Change::truncate },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto& folder = home.folder();
        { MidiCntrState first { folder }; }
        const auto file = folder.programDataFile();
        const auto original = WholeFile::readToBlock (file);
        ASSERT_GT (original.getSize(), 1024u * 1024u);

        // What the bank must hold after the receive: the file as it was, with program 2000 replaced.
        ObjectBankStore expected;
        expected.parseFactoryBank (138, original, 8191);
        const auto image = receivedImage ("Received 2000       ");
        ASSERT_TRUE (expected.replaceObject (2000, image));
        std::vector<juce::String> names;
        for (int id = 1; id < 2048; ++id)
            names.push_back (expected.getObjectName (id));

        {
            MidiCntrState controller { folder };
            // Changed in place, as a backup tool or an editor might.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            switch (c.change)
            {
                case Change::touch:     break;
                case Change::sameBytes: out.setPosition (0); out.write (original.getData(), original.getSize()); break;
                case Change::append:    out.write ("appended", 8); break;
                case Change::truncate:  out.setPosition ((int64_t) original.getSize() / 2); out.truncate(); break;
            }
            out.flush();
            ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5)));

            auto& store = controller.getObjectModel().getProgramBank().store;
            EXPECT_TRUE (store.replaceObject (2000, image)) << c.what << ": the received object is stored";
            for (int id = 150; id < 2048; ++id)
                ASSERT_EQ (store.getObjectName (id), names[(size_t) id - 1]) << c.what << ": program " << id;
        }

        // The stop wrote the bank it held: the file as it was plus the received object, no zeros.
        EXPECT_EQ (testsupport::bytesOf (WholeFile::readToBlock (file)), testsupport::bytesOf (expected.getData())) << c.what;
        MidiCntrState again { folder };
        EXPECT_EQ (again.getObjectModel().getProgramBank().store.getObject (2000), image) << c.what;
    }
}

TEST (BankFiles, ADamagedFileIsKeptBesideBeforeAnythingIsWrittenInItsPlace)
{
    const auto programRecords = FactoryRecords::get (138);
    const struct { const char* what; juce::MemoryBlock bytes; } cases[] = {
        { "cut in half", juce::MemoryBlock (programRecords.getData(), programRecords.getSize() / 2) },
        { "one stray byte", juce::MemoryBlock ("x", 1) },
        { "garbage", juce::MemoryBlock (programRecords.getData(), 4096) },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto& folder = home.folder();
        for (auto [type, file] : bankFiles)
            ASSERT_TRUE (SafeWrite::writeBlockToFile (c.bytes, (folder.*file)()));

        LogLines log;
        const auto image = receivedImage ("Received            ");
        {
            MidiCntrState controller { folder };
            // Programs and chains receive an object; the multis stay as the records left them.
            EXPECT_TRUE (controller.getObjectModel().getProgramBank().store.replaceObject (500, image));
            EXPECT_TRUE (controller.getObjectModel().getFxChainBank().store.replaceObject (7, image));
        }

        for (auto [type, fileOf] : bankFiles)
        {
            const auto file = (folder.*fileOf)();
            const auto kept = file.getSiblingFile (file.getFileNameWithoutExtension() + " (damaged)" + file.getFileExtension());
            if (type == 155)
            {
                // Nothing was written in its place: it stays where it was, as it was.
                EXPECT_EQ (WholeFile::readToBlock (file), c.bytes) << c.what;
                EXPECT_FALSE (kept.exists()) << c.what;
                continue;
            }
            EXPECT_EQ (WholeFile::readToBlock (kept), c.bytes) << c.what << ", " << type;
            EXPECT_TRUE (log.all().contains (file.getFullPathName()) && log.all().contains (kept.getFullPathName()))
                << c.what << ", " << type << ": the log names both\n" << log.all();
        }
        MidiCntrState again { folder };
        EXPECT_EQ (again.getObjectModel().getProgramBank().store.getObject (500), image) << c.what;
        EXPECT_EQ (again.getObjectModel().getFxChainBank().store.getObject (7), image) << c.what;
    }
}

TEST (BankFiles, BanksReadAheadCountOnlyWhileTheirFilesStayAsTheyWere)
{
    enum class Change { none, replaced, removed, cutShort };
    const struct { const char* what; Change change; } cases[] = {
        { "left as it was", Change::none }, { "replaced by a safe write", Change::replaced },
        { "removed", Change::removed }, { "cut short in place", Change::cutShort },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto& folder = home.folder();
        const auto file = folder.programDataFile();
        {
            MidiCntrState first { folder };
            first.getObjectModel().getProgramBank().store.replaceObject (2000, receivedImage ("Before              "));
        }
        const auto before = WholeFile::readToBlock (file);
        ObjectBankStore replacement;
        replacement.parseFactoryBank (138, before, 8191);
        ASSERT_TRUE (replacement.replaceObject (2000, receivedImage ("After               ")));

        MidiCntrState::readBankFilesAhead (folder);
        // Taking one of the files waits until the reading has ended; that one is read again below.
        ASSERT_TRUE (ReadAhead::take (folder.setupDataFile(), DataFolder::maxBankFileBytes)) << c.what;
        switch (c.change)
        {
            case Change::none:     break;
            case Change::replaced: ASSERT_TRUE (SafeWrite::writeBlockToFile (replacement.getData(), file)); break;
            case Change::removed:  ASSERT_TRUE (file.deleteFile()); break;
            case Change::cutShort:
            {
                juce::FileOutputStream out (file);
                ASSERT_TRUE (out.openedOk());
                out.setPosition ((int64_t) before.getSize() / 2);
                ASSERT_TRUE (out.truncate().wasOk());
                break;
            }
        }

        MidiCntrState controller { folder };
        const auto held = controller.getObjectModel().getProgramBank().store.getData();
        switch (c.change)
        {
            case Change::none:     EXPECT_EQ (testsupport::bytesOf (held), testsupport::bytesOf (before)) << c.what; break;
            case Change::replaced: EXPECT_EQ (testsupport::bytesOf (held), testsupport::bytesOf (replacement.getData())) << c.what; break;
            case Change::removed:
            case Change::cutShort: EXPECT_EQ (testsupport::bytesOf (held), testsupport::bytesOf (FactoryRecords::get (138))) << c.what; break;
        }
        // The other banks' files stayed as they were: taken from what was read ahead, the same bytes.
        EXPECT_EQ (testsupport::bytesOf (controller.getObjectModel().getFxChainBank().store.getData()),
                   testsupport::bytesOf (WholeFile::readToBlock (folder.fxChainDataFile()))) << c.what;
        EXPECT_FALSE (ReadAhead::take (folder.programDataFile(), DataFolder::maxBankFileBytes)) << c.what << ": nothing is left over";
    }
}

namespace
{
    // What a receive's end does with the bank it changed (the engine's own hook).
    bool receiveEnds (MidiCntrState& controller, int type)
    {
        return BulkReceiveEngine::linkOf (controller.getTransfers().getReceiveTarget()).saveBank (type);
    }

    ObjectBankStore& bankOf (MidiCntrState& controller, int type)   { return controller.getObjectModel().getBank (type)->store; }
}

// Two instances on one data folder receive objects of one kind: each puts into the bank file only
// what it received or was refused, at the end of a receive and at shutdown, so neither loses the
// other's objects and a refused one stays gone.
TEST (BankFiles, TwoInstancesReceivingOnOneFolderKeepEachOthersObjects)
{
    for (auto [type, fileOf] : bankFiles)
    {
        testsupport::TempFolder home;
        const auto& folder = home.folder();
        const auto old = receivedImage ("Old                 "), fromA = receivedImage ("From A              "),
                   fromB = receivedImage ("From B              "), atStop = receivedImage ("A at its stop       ");
        {
            MidiCntrState first { folder };
            ASSERT_TRUE (bankOf (first, type).replaceObject (300, old));
        }
        {
            MidiCntrState a { folder }, b { folder };
            ASSERT_TRUE (bankOf (a, type).replaceObject (5000, fromA));
            ASSERT_TRUE (receiveEnds (a, type)) << type;
            ASSERT_TRUE (bankOf (b, type).replaceObject (6000, fromB));
            bankOf (b, type).removeObject (300);   // refused by B's keyboard
            ASSERT_TRUE (receiveEnds (b, type)) << type;
            // Received by A, written only when A stops, after everything above.
            ASSERT_TRUE (bankOf (a, type).replaceObject (5001, atStop));
        }
        MidiCntrState next { folder };
        auto& bank = bankOf (next, type);
        EXPECT_EQ (bank.getObject (5000), fromA) << type;
        EXPECT_EQ (bank.getObject (6000), fromB) << type;
        EXPECT_EQ (bank.getObject (5001), atStop) << type;
        EXPECT_FALSE (bank.hasObject (300)) << type << ": refused, and nobody received it since";
        // Every other object as the records hold it.
        ObjectBankStore expected;
        expected.parseFactoryBank (type, FactoryRecords::get (type), type == 156 ? 8192 : 8191);
        for (auto [id, image] : { std::pair { 5000, fromA }, { 6000, fromB }, { 5001, atStop } })
            ASSERT_TRUE (expected.replaceObject (id, image));
        expected.removeObject (300);
        EXPECT_EQ (testsupport::bytesOf (bank.getData()), testsupport::bytesOf (expected.getData())) << type;
    }
}

namespace
{
    constexpr const char* bankJobVariable = "OMBREL_BANK_JOB";

    // Another process of this test program with an instance on a data folder: it reports "ready",
    // and once told to go receives programs one by one, ending a receive after each.
    struct ReceivingProcess : testsupport::ChildTestProcess
    {
        bool start (const juce::String& job)   { return ChildTestProcess::start ("BankFileUser.DISABLED_ReceivesItsPrograms", bankJobVariable, job.toStdString()); }
    };

    // Padded to the 20 bytes of a name.
    juce::String programName (int process, int i)   { return ("P" + juce::String (process) + " " + juce::String (i)).paddedRight (' ', 20); }
    int programId (int process, int i)              { return 5000 + 100 * process + i; }
}

// Run only by ReceivingProcess. Job, its words apart by tabs: "<folder> <process> <count>", and a
// last word "nolocks" where the system is to refuse file locks, as some network folders do, or
// "neither" where it is to refuse hard links too (FAT, many network folders), with renames of the
// lock's files that take 30-60 ms, or "unsaved" where the bank file's lock cannot be taken at all
// (its receives' ends say not saved). It reports "ready" and waits for its go before the first
// receive, and where neither works before each.
TEST (BankFileUser, DISABLED_ReceivesItsPrograms)
{
    const char* job = std::getenv (bankJobVariable);
    ASSERT_NE (job, nullptr);
    const auto words = juce::StringArray::fromTokens (job, "\t", "");
    ASSERT_GE (words.size(), 3);
    const bool neither = words[words.size() - 1] == "neither";
    const bool saved = words[words.size() - 1] != "unsaved";
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (neither || words[words.size() - 1] == "nolocks");
    faults.refuseHardLinks (neither);
    faults.slowLockRenames (neither ? 30 : 0, neither ? 60 : 0);
    const int process = words[1].getIntValue(), count = words[2].getIntValue();

    MidiCntrState controller { DataFolder (juce::File (words[0])) };
    const auto readyThenWaitToGo = []
    {
        ASSERT_TRUE (testsupport::ChildTestProcess::report ("ready"));
        testsupport::ChildTestProcess::waitToGo();
    };
    if (count == 0)
        readyThenWaitToGo();    // it only starts, and ends
    for (int i = 0; i < count; ++i)
    {
        if (i == 0 || neither)
            readyThenWaitToGo();
        ASSERT_TRUE (bankOf (controller, 138).replaceObject (programId (process, i), receivedImage (programName (process, i).toRawUTF8())));
        ASSERT_EQ (receiveEnds (controller, 138), saved) << i;
    }
}

namespace
{
    // Processes with an instance on the folder each, started together, receiving `each` programs at
    // once (see the job's words above; `last` its last word), until they end.
    // Where neither file locks nor hard links work ("neither") they wait for a go before each
    // receive, and `beforeEachGo` runs before each round's.
    void runReceivingProcesses (const DataFolder& folder, int processes, int each, const juce::String& last,
                                const std::function<void()>& beforeEachGo = {})
    {
        std::vector<std::unique_ptr<ReceivingProcess>> users;
        for (int p = 0; p < processes; ++p)
        {
            users.push_back (std::make_unique<ReceivingProcess>());
            ASSERT_TRUE (users.back()->start (folder.folder().getFullPathName() + "\t" + juce::String (p) + "\t"
                                              + juce::String (each) + (last.isEmpty() ? "" : "\t" + last)));
        }
        const int rounds = last == "neither" ? each : 1;
        for (int round = 0; round < rounds; ++round)
        {
            for (auto& u : users)
                ASSERT_EQ (u->readLine (120000), "ready");
            if (beforeEachGo)
                beforeEachGo();
            for (auto& u : users)
                ASSERT_TRUE (u->go());
        }
        for (auto& u : users)
            EXPECT_EQ (u->finish (120000), 0);
    }

    // How many of the programs they received an instance started on the folder now holds.
    int programsKept (const DataFolder& folder, int processes, int each)
    {
        MidiCntrState next { folder };
        int kept = 0;
        for (int p = 0; p < processes; ++p)
            for (int i = 0; i < each; ++i)
                kept += bankOf (next, 138).getObjectName (programId (p, i)) == programName (p, i) ? 1 : 0;
        return kept;
    }
}

// Processes on one data folder end their receives at the same time, with file locks, where the
// folder keeps none, and where it keeps neither file locks nor hard links and a process that ended
// left its holder file beside the bank file each time (they take it over one at a time): the bank
// file keeps every program each of them received.
TEST (BankFiles, ProcessesEndingReceivesAtOnceKeepEveryProgram)
{
    struct Case { const char* what; const char* word; int processes, each; };
    const Case cases[] = {
        { "with file locks",                                                 "",        3, 6 },
        { "where the folder keeps no file locks",                            "nolocks", 3, 6 },
        { "where it keeps neither file locks nor hard links, a holder left", "neither", 4, 8 },
    };
    for (const auto& [what, word, processes, each] : cases)
    {
        SCOPED_TRACE (what);
        const bool holderLeft = juce::String (word) == "neither";
        testsupport::TempFolder home;
        { MidiCntrState first { home.folder() }; }
        const auto holder = home.folder().programDataFile().getSiblingFile ("." + home.folder().programDataFile().getFileName() + ".lock-holder");

        runReceivingProcesses (home.folder(), processes, each, word, [&]
        {
            if (! holderLeft)
                return;
            auto ended = HolderFile::Text::ofThisProcess();
            ended.pid = testsupport::endedProcess();
            ASSERT_GT (ended.pid, 0);
            ASSERT_TRUE (holder.replaceWithText (ended.written(), false, false, "\n"));
        });
        const int kept = programsKept (home.folder(), processes, each);
        EXPECT_EQ (kept, processes * each);
        if (holderLeft)
            std::cout << "[ figures  ] " << processes << " processes x " << each << " receives ending at once, a holder file left each time, "
                      << "neither file locks nor hard links: " << processes * each - kept << " received programs lost\n";
    }
}

namespace
{
    // The lock file of a bank file, which a folder in its place makes impossible to take.
    juce::File lockFileOf (const juce::File& file)   { return file.getSiblingFile ("." + file.getFileName() + ".lock"); }
    bool blockLockOf (const juce::File& file)        { return lockFileOf (file).deleteFile() && lockFileOf (file).createDirectory(); }
}

// A read error of the bank file at a receive's end (a disk's or a network folder's hiccup) fails
// that write alone: the next receive's end reads the file afresh and writes what came since; one at
// the stop keeps the objects beside the file, and the next start puts them in.
TEST (BankFiles, AReadErrorOfTheBankFileFailsThatWriteAlone)
{
    testsupport::TempFolder home;
    const auto& folder = home.folder();
    { MidiCntrState first { folder }; }
    const auto file = folder.programDataFile();
    const auto before = receivedImage ("Before the error    "), after = receivedImage ("After the error     "),
               atStop = receivedImage ("At the stop         ");
    {
        testsupport::ScopedStoreFaults faults;
        MidiCntrState controller { folder };
        ASSERT_TRUE (bankOf (controller, 138).replaceObject (5000, before));
        faults.failReads (file, 1);
        EXPECT_FALSE (receiveEnds (controller, 138)) << "the file could not be read: not saved";
        ASSERT_TRUE (bankOf (controller, 138).replaceObject (5001, after));
        EXPECT_TRUE (receiveEnds (controller, 138)) << "the file reads again";
        ASSERT_TRUE (bankOf (controller, 138).replaceObject (5002, atStop));
        faults.failReads (file, 1);
    }
    EXPECT_EQ (UnsavedObjects::keptBeside (file).size(), 1) << "what the stop could not write";
    MidiCntrState next { folder };
    for (auto [id, image] : { std::pair { 5000, before }, { 5001, after }, { 5002, atStop } })
        EXPECT_EQ (bankOf (next, 138).getObject (id), image) << id;
    EXPECT_TRUE (UnsavedObjects::keptBeside (file).isEmpty());
}

// Objects received that the bank file cannot take when their instance goes (its lock cannot be
// taken) are kept beside it, each instance's in a file of its own, and said so; a start that cannot
// take the lock either leaves them there, and the next that can puts them all into the file.
TEST (BankFiles, ObjectsTheFileCannotTakeAtTheStopAreKeptBesideItUntilAStartPutsThemIn)
{
    enum class Block { lockIsAFolder, anotherHostHolds };
    const struct { const char* what; Block block; } shapes[] = {
        { "its lock file a folder", Block::lockIsAFolder },
        { "no file locks, and another host's holder file standing", Block::anotherHostHolds },
    };
    for (const auto& shape : shapes)
    {
        testsupport::TempFolder home;
        const auto& folder = home.folder();
        { MidiCntrState first { folder }; }
        const auto file = folder.programDataFile();
        const auto asItWas = WholeFile::readToBlock (file);
        const auto fromA = receivedImage ("From A              "), fromB = receivedImage ("From B              "),
                   bothA = receivedImage ("Both, A's           "), bothB = receivedImage ("Both, B's           ");
        const auto holder = file.getSiblingFile ("." + file.getFileName() + ".lock-holder");
        if (shape.block == Block::lockIsAFolder)
        {
            ASSERT_TRUE (blockLockOf (file));
        }
        else
        {
            StoreFaults::refuseFileLocks (true);
            ASSERT_TRUE (holder.replaceWithText ("4242 another-host 1f2e3d\n"));
        }
        struct Unblock
        {
            ~Unblock() { StoreFaults::refuseFileLocks (false); }
        } unblockAtTheEnd;

        testsupport::LogLines log;
        {
            MidiCntrState a { folder }, b { folder };
            ASSERT_TRUE (bankOf (a, 138).replaceObject (5000, fromA));
            EXPECT_FALSE (receiveEnds (a, 138)) << shape.what;
            ASSERT_TRUE (bankOf (a, 138).replaceObject (7000, bothA));
            ASSERT_TRUE (bankOf (b, 138).replaceObject (6000, fromB));
            bankOf (b, 138).removeObject (300);   // refused by B's keyboard
            // B goes first: A's, kept later, is the later of the two.
            ASSERT_TRUE (bankOf (b, 138).replaceObject (7000, bothB));
        }
        EXPECT_EQ (WholeFile::readToBlock (file), asItWas) << shape.what;
        const auto kept = UnsavedObjects::keptBeside (file);
        ASSERT_EQ (kept.size(), 2) << shape.what << "\n" << log.all();
        for (const auto& k : kept)
            EXPECT_TRUE (log.all().contains (k.getFullPathName())) << shape.what << "\n" << log.all();

        { MidiCntrState whileLocked { folder }; EXPECT_FALSE (bankOf (whileLocked, 138).hasObject (5000)) << shape.what; }
        EXPECT_EQ (UnsavedObjects::keptBeside (file), kept) << shape.what << ": left where they were";

        if (shape.block == Block::lockIsAFolder)
        {
            ASSERT_TRUE (lockFileOf (file).deleteRecursively());
        }
        else
        {
            ASSERT_TRUE (holder.deleteFile());
        }
        {
            MidiCntrState next { folder };
            auto& bank = bankOf (next, 138);
            EXPECT_EQ (bank.getObject (5000), fromA) << shape.what;
            EXPECT_EQ (bank.getObject (6000), fromB) << shape.what;
            EXPECT_FALSE (bank.hasObject (300)) << shape.what;
            EXPECT_EQ (bank.getObject (7000), bothA) << shape.what;
        }
        EXPECT_TRUE (UnsavedObjects::keptBeside (file).isEmpty()) << shape.what;
        ObjectBankStore written;
        written.parseFactoryBank (138, WholeFile::readToBlock (file), 8191);
        EXPECT_EQ (written.getObject (6000), fromB) << shape.what << ": in the file";
    }
}

// Processes going at once while the bank file's lock cannot be taken each keep their own objects
// beside it; processes starting at once afterwards put every one of them into the file.
TEST (BankFiles, ProcessesKeepingObjectsBesideAndTakingThemBackAtOnceLoseNone)
{
    constexpr int processes = 3, each = 4;
    testsupport::TempFolder home;
    const auto& folder = home.folder();
    { MidiCntrState first { folder }; }
    const auto file = folder.programDataFile();
    ASSERT_TRUE (blockLockOf (file));

    runReceivingProcesses (folder, processes, each, "unsaved");
    EXPECT_EQ (UnsavedObjects::keptBeside (file).size(), processes);

    ASSERT_TRUE (lockFileOf (file).deleteRecursively());
    runReceivingProcesses (folder, processes, 0, "");
    EXPECT_TRUE (UnsavedObjects::keptBeside (file).isEmpty());
    EXPECT_EQ (programsKept (folder, processes, each), processes * each);
}

namespace
{
    // Zeros over the first `length` bytes where `text` first occurs in the block.
    bool zeroOver (juce::MemoryBlock& bytes, const char* text, size_t length)
    {
        const auto* begin = static_cast<char*> (bytes.getData());
        const auto* end = begin + bytes.getSize();
        const auto* at = std::search (begin, end, text, text + std::strlen (text));
        if (at == end)
            return false;
        std::memset (static_cast<char*> (bytes.getData()) + (at - begin), 0, length);
        return true;
    }
}

// A bank file damaged in its middle (its ends intact) after the instance read it, so that a received
// object has no place in it: the file is kept aside as damaged, and the whole bank written instead.
TEST (BankFiles, AFileAReceivedObjectHasNoPlaceInIsKeptAsideAndTheWholeBankWritten)
{
    const struct { const char* what; int id; const char* damaged; size_t length; } shapes[] = {
        { "zeros over its tag",                        500,  "Prog*Dat*>0500", 14 },
        { "zeros over the next object's tag",          500,  "Prog*Dat*>0501", 14 },
        { "its tag's number garbled",                  500,  "0500Prog_Dat*>", 1 },
        { "zeros over the tags after the last object", 8191, "<Prog_Dat*<Prog*Dat*8191Prog*Dat*>8192", 38 },
    };
    for (const auto& shape : shapes)
    {
        testsupport::TempFolder home;
        const auto& folder = home.folder();
        { MidiCntrState first { folder }; }
        const auto file = folder.programDataFile();
        auto damaged = WholeFile::readToBlock (file);
        ASSERT_TRUE (zeroOver (damaged, shape.damaged, shape.length)) << shape.what;
        ASSERT_TRUE (ObjectBankStore::isWellFormedBank (138, damaged, 8191)) << shape.what << ": its ends are intact";

        const auto image = receivedImage ("Received            ");
        {
            MidiCntrState controller { folder };
            ASSERT_TRUE (SafeWrite::writeBlockToFile (damaged, file));
            ASSERT_TRUE (bankOf (controller, 138).replaceObject (shape.id, image)) << shape.what;
            EXPECT_TRUE (receiveEnds (controller, 138)) << shape.what;
        }
        EXPECT_EQ (WholeFile::readToBlock (DataFolder::besideAs (file, "damaged")), damaged) << shape.what << ": kept aside";
        // The bank as this instance held it: the records with the object received.
        ObjectBankStore expected;
        expected.parseFactoryBank (138, FactoryRecords::get (138), 8191);
        ASSERT_TRUE (expected.replaceObject (shape.id, image));
        MidiCntrState next { folder };
        EXPECT_EQ (bankOf (next, 138).getObject (shape.id), image) << shape.what;
        EXPECT_EQ (testsupport::bytesOf (bankOf (next, 138).getData()), testsupport::bytesOf (expected.getData())) << shape.what;
    }
}
