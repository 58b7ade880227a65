#include <gtest/gtest.h>
#include "store/ArrangementLibrary.h"
#include "store/ArrangementRecord.h"
#include "store/ProgramChunk.h"
#include "store/SafeWrite.h"
#include "store/StoreFaults.h"
#include "store/UpdateLock.h"
#include "store/WholeFile.h"
#include "support/ChildTestProcess.h"
#include "support/ScopedStoreFaults.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr const char* raceVariable = "OMBREL_LOCK_RACE";
    constexpr const char* saverVariable = "OMBREL_LIBRARY_SAVER";

    // The words of the job a process of this test program was given in `variable`, apart by tabs:
    // none when it was given none, or not `count`.
    juce::StringArray jobOf (const char* variable, int count)
    {
        const char* job = std::getenv (variable);
        const auto words = job != nullptr ? juce::StringArray::fromTokens (job, "\t", "") : juce::StringArray();
        return words.size() == count ? words : juce::StringArray();
    }

    // A process of this test program that takes an update lock again and again (see LockRacer).
    struct LockRacerProcess : testsupport::ChildTestProcess
    {
        bool start (const std::string& job)   { return ChildTestProcess::start ("LockRacer.DISABLED_TakesTheLockInALoop", raceVariable, job); }
    };

    // How long the race runs: a short while in CI; a long run (OMBREL_LOCK_RACE_SECONDS) counts
    // double holds the way a user's machine would meet them.
    int raceSeconds()
    {
        const char* asked = std::getenv ("OMBREL_LOCK_RACE_SECONDS");
        return asked != nullptr && std::atoi (asked) > 0 ? std::atoi (asked) : 6;
    }

    // A folder on the disk the tests run from (a memory file system reuses no inode numbers the way
    // a disk's does, and would hide what is raced for here).
    juce::File raceFolder()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory()
                   .getChildFile ("lock-race-" + juce::String (::getpid()));
    }
}

// Run only by LockRacerProcess. job, tab-separated: the file, how long to race (ms), and after how
// many takes to end while holding the lock (0: never); it takes the lock at least once, however
// late it started. Each take makes a witness file exclusively while it holds the lock: a witness
// already there means another process holds it at the same time. Reports once, "<takes> <double
// holds> <failed takes>", and then ends.
TEST (LockRacer, DISABLED_TakesTheLockInALoop)
{
    const auto words = jobOf (raceVariable, 3);
    ASSERT_EQ (words.size(), 3);
    const juce::File file (words[0]);
    const auto witness = file.getSiblingFile ("witness").getFullPathName().toStdString();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (words[1].getIntValue());
    const int endAfter = words[2].getIntValue();
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (true);
    std::minstd_rand random ((unsigned) ::getpid());

    int takes = 0, doubles = 0, failed = 0;
    const auto tell = [&] { testsupport::ChildTestProcess::report (std::to_string (takes) + " " + std::to_string (doubles) + " " + std::to_string (failed)); };
    while ((takes == 0 && failed < 3) || std::chrono::steady_clock::now() < end)
    {
        auto lock = std::make_unique<UpdateLock> (file, 5000);
        if (lock->result().failed())
        {
            ++failed;
            continue;
        }
        ++takes;
        const int made = ::open (witness.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (made < 0)
            ++doubles;
        // Now and then a save stalls on the disk's sync, and the others wait long.
        std::this_thread::sleep_for (std::chrono::microseconds (random() % 100 == 0 ? 2200000 : random() % 6000));
        if (made >= 0)
        {
            ::close (made);
            ::unlink (witness.c_str());
        }
        if (takes == endAfter)
        {
            // Ends as a killed host does: the lock is never let go of.
            tell();
            lock.release();
            ::_exit (0);
        }
    }
    tell();
}

// Where the system refuses file locks, six processes take the lock over and over, some of them
// ending while they hold it (their holder file is taken over): no two ever hold it at once, and
// no take fails. The race is the real one: on the disk, with its file numbers reused.
TEST (UpdateLock, NoTwoProcessesHoldItAtOnceWhereFileLocksAreRefused)
{
    const auto folder = raceFolder();
    ASSERT_TRUE (folder.createDirectory());
    struct Remove { juce::File f; ~Remove() { f.deleteRecursively(); } } remove { folder };
    const auto file = folder.getChildFile ("Lib.tz5arrlib");

    const auto seconds = raceSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds (seconds);
    std::minstd_rand random (12345);
    const auto startRacer = [&] (LockRacerProcess& racer)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
        // Each ends while holding the lock after a few takes, unless the race ends first.
        const auto endAfter = 2 + (int) (random() % 30);
        return racer.start (file.getFullPathName().toStdString() + "\t" + std::to_string (std::max<long long> (left, 1))
                            + "\t" + std::to_string (endAfter));
    };

    std::vector<std::unique_ptr<LockRacerProcess>> racers;
    for (int i = 0; i < 6; ++i)
    {
        racers.push_back (std::make_unique<LockRacerProcess>());
        ASSERT_TRUE (startRacer (*racers.back()));
    }
    long long takes = 0, doubles = 0, failed = 0;
    int processes = 0, running = (int) racers.size();
    const auto bound = end + std::chrono::seconds (60);
    while (running > 0 && std::chrono::steady_clock::now() < bound)
    {
        // A busy machine runs a process late at any moment, in the midst of any step: one of them
        // is stopped a few milliseconds now and then.
        if (auto& stopped = racers[random() % racers.size()]; stopped != nullptr && stopped->processId() > 0 && random() % 8 == 0)
        {
            ::kill (stopped->processId(), SIGSTOP);
            std::this_thread::sleep_for (std::chrono::microseconds (200 + random() % 10000));
            ::kill (stopped->processId(), SIGCONT);
        }
        for (auto& racer : racers)
        {
            if (racer == nullptr)
                continue;
            const auto line = racer->readLine (1);
            if (line.empty())
                continue;
            long long t = 0, d = 0, f = 0;
            ASSERT_EQ (std::sscanf (line.c_str(), "%lld %lld %lld", &t, &d, &f), 3) << line;
            // How many takes a process gets through depends on the machine's load: each takes it.
            EXPECT_GE (t, 1) << "a process never took the lock";
            takes += t;
            doubles += d;
            failed += f;
            ++processes;
            // Gone before anyone looks at its holder file again: a process not yet waited for still
            // counts as running.
            EXPECT_EQ (racer->finish (testsupport::waitBoundMs), 0);
            if (std::chrono::steady_clock::now() + std::chrono::milliseconds (500) < end)
            {
                ASSERT_TRUE (startRacer (*racer));
            }
            else
            {
                racer.reset();
                --running;
            }
        }
    }
    EXPECT_EQ (running, 0) << "every process ended";
    std::cout << "[ figures  ] " << processes << " processes over " << seconds << " s: " << takes << " takes, "
              << doubles << " double holds, " << failed << " failed takes\n";
    EXPECT_EQ (doubles, 0) << "two processes held the lock at once";
    EXPECT_EQ (failed, 0) << "a take waited out its bound";
    // Nothing left of the takes but the lock file (and the holder file of one that ended holding).
    for (const auto& left : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        EXPECT_TRUE (left.getFileName() == ".Lib.tz5arrlib.lock" || left.getFileName() == ".Lib.tz5arrlib.lock-holder")
            << left.getFileName();
}

namespace
{
    // A process of this test program that adds entries to a library and saves them (see LibrarySaver).
    struct LibrarySaverProcess : testsupport::ChildTestProcess
    {
        bool start (const std::string& job)   { return ChildTestProcess::start ("LibrarySaver.DISABLED_AddsAndSavesInALoop", saverVariable, job); }
    };

    // Now and then a sync of a save stalls on the disk, long enough for those waiting to find the
    // holder's file unchanged for a while.
    constexpr int stallPercent = 2, stallMs = 2500;
}

// Run only by LibrarySaverProcess. job, tab-separated: the library file, the name its entries start
// with, and how long to go on (ms). With the library window's session on the file, it adds an
// entry and saves, again and again (at least once, however late it started), while 2 % of its syncs
// stall; at the end it saves until what it holds is in the file. After every save that went through, and once at the end, it reports
// "<saved|end> <entries added and saved> <saves> <syncs stalled> <failed saves>".
TEST (LibrarySaver, DISABLED_AddsAndSavesInALoop)
{
    const char* job = std::getenv (saverVariable);
    ASSERT_NE (job, nullptr);
    const auto words = juce::StringArray::fromTokens (job, "\t", "");
    ASSERT_EQ (words.size(), 3);
    const juce::File file (words[0]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (words[2].getIntValue());
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (true);
    faults.stallSyncs (stallPercent, stallMs);

    LibraryFileSession session (file);
    ArrangementLibrary library;
    juce::String problem;
    session.open (library, problem);
    ASSERT_TRUE (problem.isEmpty()) << problem;
    int added = 0, saves = 0, failed = 0;
    const auto tell = [&] (const char* what)
    {
        testsupport::ChildTestProcess::report (std::string (what) + " " + std::to_string (added) + " " + std::to_string (saves) + " "
                                               + std::to_string (StoreFaults::syncsStalled()) + " " + std::to_string (failed));
    };
    const auto save = [&]
    {
        // A save that waited out its bound keeps the list, and the next one writes it.
        const auto saved = session.save (library);
        ++(saved.wasOk() ? saves : failed);
        if (saved.wasOk())
            tell ("saved");
        return saved.wasOk();
    };
    // Short of the most a library holds, whatever the others added.
    while ((added == 0 || std::chrono::steady_clock::now() < end) && library.size() + 64 < ArrangementLibrary::maxEntries)
    {
        ASSERT_TRUE (library.addItem (words[1] + " " + juce::String (added), ProgramChunk::write (ArrangementRecord::makeDefault (added % 3))));
        ++added;
        save();
    }
    for (int tries = 0; session.hasChanges (library) && tries < 20 && ! save(); ++tries) {}
    EXPECT_FALSE (session.hasChanges (library)) << "the last entries never saved";
    tell ("end");
}

// Where the system refuses file locks, six processes with the library window's session on one file
// add entries and save, all at once, while now and then a sync stalls and now and then one of them
// is killed (a host that crashed, its holder file left behind) and another starts in its place: at
// the end the file holds, once, every entry a process saved. (A waiter that took the lock from a
// stalled holder, or two takers of a holder file left behind, would write over what another saved.)
// Real processes on the disk, with its file numbers reused.
TEST (UpdateLock, LibrarySavesWithStallingSyncsLoseNoEntryWhereFileLocksAreRefused)
{
    const auto folder = raceFolder();
    ASSERT_TRUE (folder.createDirectory());
    struct Remove { juce::File f; ~Remove() { f.deleteRecursively(); } } remove { folder };
    const auto file = folder.getChildFile ("Lib.tz5arrlib");

    const auto seconds = raceSeconds();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    struct Saver
    {
        std::unique_ptr<LibrarySaverProcess> process;
        std::string tag;
        long long figures[4] {};     // entries added and saved, saves, syncs stalled, failed saves
    };
    std::vector<Saver> savers (6);
    std::map<std::string, long long> savedEntries;      // by tag: its first so many entries were saved
    long long saves = 0, stalled = 0, failed = 0, killed = 0;
    int started = 0;
    const auto start = [&] (Saver& saver)
    {
        saver = Saver { std::make_unique<LibrarySaverProcess>(), std::string (1, (char) ('A' + started % 26)) + std::to_string (started / 26), {} };
        ++started;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
        return saver.process->start (file.getFullPathName().toStdString() + "\t" + saver.tag + "\t" + std::to_string (std::max<long long> (left, 1)));
    };
    // Takes in what it reported; true when it reported its end.
    const auto readFrom = [&] (Saver& saver, int boundMs)
    {
        for (auto line = saver.process->readLine (boundMs); ! line.empty(); line = saver.process->readLine (0))
        {
            char what[8] = {};
            long long f[4] {};
            EXPECT_EQ (std::sscanf (line.c_str(), "%7s %lld %lld %lld %lld", what, &f[0], &f[1], &f[2], &f[3]), 5) << line;
            std::copy (std::begin (f), std::end (f), saver.figures);
            savedEntries[saver.tag] = f[0];
            if (std::string (what) == "end")
                return true;
        }
        return false;
    };
    const auto count = [&] (const Saver& saver)
    {
        saves += saver.figures[1];
        stalled += saver.figures[2];
        failed += saver.figures[3];
    };
    for (auto& saver : savers)
        ASSERT_TRUE (start (saver));

    std::minstd_rand random (5757);
    int running = (int) savers.size();
    const auto bound = end + std::chrono::seconds (120);
    while (running > 0 && std::chrono::steady_clock::now() < bound)
    {
        // A busy machine runs a process late at any moment: one of them is stopped a few
        // milliseconds now and then; and now and then one is killed, at any step of a save.
        if (auto& picked = savers[random() % savers.size()]; picked.process != nullptr && picked.process->processId() > 0)
        {
            if (random() % 8 == 0)
            {
                ::kill (picked.process->processId(), SIGSTOP);
                std::this_thread::sleep_for (std::chrono::microseconds (200 + random() % 10000));
                ::kill (picked.process->processId(), SIGCONT);
            }
            else if (random() % 400 == 0 && std::chrono::steady_clock::now() + std::chrono::seconds (1) < end)
            {
                picked.process->kill();
                readFrom (picked, 0);
                count (picked);
                ++killed;
                ASSERT_TRUE (start (picked));
            }
        }
        for (size_t i = 0; i < savers.size(); ++i)
        {
            auto& saver = savers[i];
            if (saver.process == nullptr || ! readFrom (saver, 1))
                continue;
            count (saver);
            // How many saves a process gets through depends on the machine's load: each saves.
            EXPECT_GE (saver.figures[1], 1) << saver.tag << ": never saved";
            EXPECT_EQ (saver.process->finish (testsupport::waitBoundMs), 0) << saver.tag << ": its last entries saved";
            saver.process.reset();
            --running;
        }
    }
    ASSERT_EQ (running, 0) << "every process ended";

    ArrangementLibrary back;
    ASSERT_EQ (back.loadFile (file), ArrangementLibrary::LoadResult::loaded);
    std::map<juce::String, int> inFile;
    for (int i = 0; i < back.size(); ++i)
        ++inFile[back.getName (i)];
    long long entries = 0, lost = 0, twice = 0;
    for (const auto& [tag, saved] : savedEntries)
        for (long long i = 0; i < saved; ++i)
        {
            ++entries;
            lost += inFile.count (juce::String (tag) + " " + juce::String (i)) == 0 ? 1 : 0;
        }
    for (const auto& [name, times] : inFile)
        twice += times > 1 ? 1 : 0;
    std::cout << "[ figures  ] " << started << " processes (" << killed << " killed) over " << seconds << " s: " << saves << " saves, "
              << stalled << " syncs stalled " << stallMs << " ms, " << failed << " saves that waited out their bound, "
              << entries << " entries saved, " << lost << " lost, " << twice << " kept twice\n";
    EXPECT_EQ (lost, 0) << "entries another process's save wrote over";
    EXPECT_EQ (twice, 0);
    for (const auto* builtIn : { "EDM", "Hip Hop", "Rock" })
        EXPECT_EQ (inFile.count (builtIn), 1u) << builtIn;
}

// A holder file found empty is its maker's, still writing its name, until it has stayed that very
// file, empty, for a while: a later holder file that the disk gives the same number is not the one
// found empty before. Here another instance makes its holder file (empty for a moment), names itself,
// lets go after over 2 s and makes a new one at once, which the disk numbers as it did the first:
// the one that waits all along takes the lock only once the other has let go of it for good.
TEST (UpdateLock, AHolderFileFoundEmptyIsNotMistakenForALaterOne)
{
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (true);
    const auto folder = raceFolder();
    ASSERT_TRUE (folder.createDirectory());
    struct Remove { juce::File f; ~Remove() { f.deleteRecursively(); } } remove { folder };
    const auto file = folder.getChildFile ("Lib.tz5arrlib");
    const auto path = folder.getChildFile (".Lib.tz5arrlib.lock-holder").getFullPathName().toStdString();
    char host[256] = {};
    ASSERT_EQ (::gethostname (host, sizeof (host) - 1), 0);
    const auto named = std::to_string (::getpid()) + " " + std::string (host) + " 5a\n";

    using Clock = std::chrono::steady_clock;
    const auto make = [&path] { const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); return fd; };
    const auto nameIn = [&named] (int fd) { return ::write (fd, named.data(), named.size()) == (ssize_t) named.size() && ::close (fd) == 0; };
    const auto msSince = [] (Clock::time_point t) { return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - t).count(); };

    // A round says nothing, and runs again, when the waiter rightly took the lock: in the moment
    // between the first holder file's going and the second's making (its take then came before the
    // second file was there), or when this thread was held up so long that the second file, which
    // stays empty for about 200 ms, outlasted the 2 s a maker has to name it.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        struct stat first {};
        const int firstFd = make();
        ASSERT_GE (firstFd, 0);
        ASSERT_EQ (::fstat (firstFd, &first), 0);

        std::atomic<int64_t> tookAt { -1 };
        std::jthread waiter ([&]
        {
            const UpdateLock lock (file, 8000);
            if (lock.result().wasOk())
                tookAt = Clock::now().time_since_epoch().count();
        });
        std::this_thread::sleep_for (std::chrono::milliseconds (200));     // found empty
        ASSERT_TRUE (nameIn (firstFd));
        std::this_thread::sleep_for (std::chrono::milliseconds (2200));
        ASSERT_EQ (::unlink (path.c_str()), 0);
        const auto madeAt = Clock::now();
        const int secondFd = make();
        ASSERT_GE (secondFd, 0);
        const auto madeBy = Clock::now().time_since_epoch().count();
        struct stat second {};
        ASSERT_EQ (::fstat (secondFd, &second), 0);
        std::this_thread::sleep_for (std::chrono::milliseconds (200));     // still writing its name
        ASSERT_TRUE (nameIn (secondFd));
        const bool starved = msSince (madeAt) > 1500;
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        const auto letGoAt = Clock::now().time_since_epoch().count();
        const bool stillThere = ::unlink (path.c_str()) == 0;
        waiter.join();
        if (tookAt.load() < madeBy || (starved && (! stillThere || tookAt.load() < letGoAt)))
        {
            file.getSiblingFile (".Lib.tz5arrlib.lock-holder").deleteFile();
            continue;
        }
        EXPECT_TRUE (stillThere) << "its holder file was taken away while it held the lock";
        EXPECT_GE (tookAt.load(), letGoAt) << "taken while the other held it ("
                                          << (second.st_ino == first.st_ino ? "the disk reused the number" : "a new number") << ")";
        return;
    }
    FAIL() << "the waiter took the lock rightly, round after round, so the case was never reached";
}

namespace
{
    std::string thisHost()
    {
        char host[256] = {};
        return ::gethostname (host, sizeof (host) - 1) == 0 ? std::string (host) : std::string ("?");
    }

    using testsupport::endedProcess;
}

// A holder file left by a process that ended is taken over by one taker at a time: while another
// takes it over (its taking file names a process still running), it is left alone; a taking file
// whose taker ended is cleared, and the lock then taken.
TEST (UpdateLock, AHolderFileLeftBehindIsTakenOverByOneTakerAtATime)
{
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (true);
    testsupport::TempFolder home;
    ASSERT_TRUE (home.folder().folder().createDirectory());
    const auto file = home.folder().libraryFile();
    const auto holder = file.getSiblingFile (".Lib.tz5arrlib.lock-holder");
    const auto taking = file.getSiblingFile (".Lib.tz5arrlib.lock-holder-taking");
    const auto ended = endedProcess();
    ASSERT_GT (ended, 0);
    const auto stale = std::to_string (ended) + " " + thisHost() + " 6a\n";
    ASSERT_TRUE (holder.replaceWithText (stale, false, false, "\n"));
    // And the file a take of an ended process left on its way to the holder file's place.
    const auto onItsWay = file.getSiblingFile (".Lib.tz5arrlib.lock-holder-6d.new");
    ASSERT_TRUE (onItsWay.replaceWithText (stale, false, false, "\n"));

    ASSERT_TRUE (taking.replaceWithText (std::to_string (::getpid()) + " " + thisHost() + " 6b\n", false, false, "\n"));
    {
        const UpdateLock lock (file, 200);
        EXPECT_TRUE (lock.result().failed()) << "taken while another took it over";
        EXPECT_EQ (holder.loadFileAsString().toStdString(), stale) << "left to the other taker";
    }
    ASSERT_TRUE (taking.replaceWithText (std::to_string (endedProcess()) + " " + thisHost() + " 6c\n", false, false, "\n"));
    {
        const UpdateLock lock (file, testsupport::waitBoundMs);
        EXPECT_TRUE (lock.result().wasOk()) << lock.result().getErrorMessage();
        EXPECT_NE (holder.loadFileAsString().toStdString(), stale);
    }
    EXPECT_FALSE (holder.exists());
    EXPECT_FALSE (taking.exists());
    EXPECT_FALSE (onItsWay.exists());
    EXPECT_EQ (home.folder().folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "the lock file alone";
}

namespace
{
    constexpr const char* takerVariable = "OMBREL_LOCK_TAKER";

    // A folder that keeps no file locks (some network folders), and no hard links either where asked
    // (FAT, many network folders), whose renames of the holder files take renameMinMs-renameMaxMs.
    struct FolderWithoutLocks
    {
        FolderWithoutLocks (bool links, int renameMinMs, int renameMaxMs)
        {
            faults.refuseFileLocks (true);
            faults.refuseHardLinks (! links);
            faults.slowLockRenames (renameMinMs, renameMaxMs);
        }
        testsupport::ScopedStoreFaults faults;
    };

    // A process of this test program that takes an update lock once in each round (see LockTaker).
    struct LockTakerProcess : testsupport::ChildTestProcess
    {
        bool start (const juce::File& file, const std::string& name, int rounds, bool links, int renameMinMs, int renameMaxMs)
        {
            return ChildTestProcess::start ("LockTaker.DISABLED_TakesTheLockOnceEachRound", takerVariable,
                                            file.getFullPathName().toStdString() + "\t" + name + "\t" + std::to_string (rounds) + "\t"
                                            + (links ? "links" : "nolinks") + "\t" + std::to_string (renameMinMs) + "\t" + std::to_string (renameMaxMs));
        }
    };
}

// Run only by LockTakerProcess. job, tab-separated: the file, this taker's name, the rounds, whether
// the folder keeps hard links ("links", "nolinks"), and how long its renames take (least and most,
// ms). Where the folder keeps no file locks, each round it reports "ready", waits for its go, and
// takes the lock once (a take that waited out its bound tries again), up to 100 ms after
// the others (a busy machine runs each when it can). While it holds it, it makes a witness file
// exclusively (one already there: another holds the lock at the same time), and adds the program it
// received to the file beside, which it reads and writes back whole (a second holder at once would
// write over one or the other). Once it let go: "took <double holds> <failed takes>".
TEST (LockTaker, DISABLED_TakesTheLockOnceEachRound)
{
    const auto words = jobOf (takerVariable, 6);
    ASSERT_EQ (words.size(), 6);
    const juce::File file (words[0]);
    const auto witness = file.getSiblingFile ("witness").getFullPathName().toStdString();
    const FolderWithoutLocks folder (words[3] == "links", words[4].getIntValue(), words[5].getIntValue());
    std::minstd_rand random ((unsigned) ::getpid());

    for (int round = 0; round < words[2].getIntValue(); ++round)
    {
        ASSERT_TRUE (testsupport::ChildTestProcess::report ("ready"));
        testsupport::ChildTestProcess::waitToGo();
        std::this_thread::sleep_for (std::chrono::milliseconds (random() % 100));
        int doubles = 0, failed = 0;
        for (bool took = false; ! took && failed < 10;)
        {
            const UpdateLock lock (file, 5000);
            if (lock.result().failed())
            {
                ++failed;
                continue;
            }
            took = true;
            const int made = ::open (witness.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            doubles += made < 0 ? 1 : 0;
            const auto programs = (file.existsAsFile() ? file.loadFileAsString() : juce::String())
                                  + words[1] + " " + juce::String (round) + "\n";
            EXPECT_TRUE (SafeWrite::writeBytesToFile (programs.toRawUTF8(), programs.getNumBytesAsUTF8(), file));
            if (made >= 0)
            {
                ::close (made);
                ::unlink (witness.c_str());
            }
        }
        ASSERT_TRUE (testsupport::ChildTestProcess::report ("took " + std::to_string (doubles) + " " + std::to_string (failed)));
    }
}

// Where the folder keeps neither file locks nor hard links and renames are slow, six processes find a
// holder file that an ended process left, all at once, round after round: they take it over one at
// a time (a taking file made exclusively says who), so no two ever hold the lock at once and the
// file keeps every program each of them received. Real processes on the disk.
TEST (UpdateLock, TakersOfAHolderFileLeftBehindGoOneAtATimeWhereNeitherLocksNorLinksWork)
{
    const auto folder = raceFolder();
    ASSERT_TRUE (folder.createDirectory());
    struct Remove { juce::File f; ~Remove() { f.deleteRecursively(); } } remove { folder };
    const auto file = folder.getChildFile ("Z_ProgramData.dat");
    const auto holder = folder.getChildFile (".Z_ProgramData.dat.lock-holder");
    constexpr int processes = 6, rounds = 20;

    std::vector<std::unique_ptr<LockTakerProcess>> takers;
    for (int p = 0; p < processes; ++p)
    {
        takers.push_back (std::make_unique<LockTakerProcess>());
        ASSERT_TRUE (takers.back()->start (file, "P" + std::to_string (p), rounds, false, 30, 60));
    }
    long long doubles = 0, failed = 0;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        for (auto& t : takers)
            ASSERT_EQ (t->readLine (testsupport::waitBoundMs), "ready");
        const auto ended = endedProcess();
        ASSERT_GT (ended, 0);
        ASSERT_TRUE (holder.replaceWithText (std::to_string (ended) + " " + thisHost() + " 7a\n", false, false, "\n"));
        for (auto& t : takers)
            ASSERT_TRUE (t->go());
        for (auto& t : takers)
        {
            // Each may wait out its bound a few times before it takes the lock.
            const auto line = t->readLine (120000);
            long long d = 0, f = 0;
            ASSERT_EQ (std::sscanf (line.c_str(), "took %lld %lld", &d, &f), 2) << line;
            doubles += d;
            failed += f;
        }
    }
    for (auto& t : takers)
        EXPECT_EQ (t->finish (testsupport::waitBoundMs), 0);

    std::map<juce::String, int> received;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        if (line.isNotEmpty())
            ++received[line];
    long long lost = 0, twice = 0;
    for (int p = 0; p < processes; ++p)
        for (int round = 0; round < rounds; ++round)
        {
            const auto times = received["P" + juce::String (p) + " " + juce::String (round)];
            lost += times == 0 ? 1 : 0;
            twice += times > 1 ? 1 : 0;
        }
    std::cout << "[ figures  ] " << processes << " processes x " << rounds << " rounds taking over at once, renames of 30-60 ms: "
              << doubles << " double holds, " << lost << " received programs lost, " << twice << " kept twice, "
              << failed << " takes that waited out their bound\n";
    EXPECT_EQ (doubles, 0) << "two processes held the lock at once";
    EXPECT_EQ (lost, 0) << "programs another process's write wrote over";
    EXPECT_EQ (twice, 0);
    EXPECT_EQ (received.size(), (size_t) (processes * rounds));
    // Nothing left of the takeovers: no taking file, no file moved aside, none on its way.
    for (const auto& left : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        EXPECT_TRUE (left.getFileName() == ".Z_ProgramData.dat.lock" || left == file) << left.getFileName();
}

// A takeover killed in its midst leaves its taking file, and the holder file it moved aside; its
// process number may by now be another program's (here: this test's own). Later takes clear what it
// left once its taker is gone, or once the taking file stood for longer than a takeover takes
// (whoever runs under its number), and go on: meanwhile a refusal names the taking file. A process
// killed as it moves the holder file aside (its renames slowed to a second), and what such a
// takeover leaves written by hand; with hard links and without.
TEST (UpdateLock, WhatATakeoverKilledInItsMidstLeftIsClearedAndNamedMeanwhile)
{
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (true);
    struct Case { const char* what; bool killedForReal, holderLeft, takerNumberReused; };
    const Case cases[] = {
        { "a process killed as it moves the holder file aside",                      true,  false, false },
        { "killed while it moved the holder file aside, its number another's now", false, true,  true },
        { "killed once it removed the holder file",                                 false, false, false },
    };
    for (const bool links : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (links ? "" : ", where the folder keeps no hard links"));
            testsupport::ScopedStoreFaults linkFaults;
            linkFaults.refuseHardLinks (! links);
            testsupport::TempFolder home;
            ASSERT_TRUE (home.folder().folder().createDirectory());
            const auto file = home.folder().libraryFile();
            const auto holder = file.getSiblingFile (".Lib.tz5arrlib.lock-holder");
            const auto taking = file.getSiblingFile (".Lib.tz5arrlib.lock-holder-taking");
            const auto named = [] (pid_t pid, const char* token) { return std::to_string (pid) + " " + thisHost() + " " + token + "\n"; };
            const auto ended = endedProcess();
            ASSERT_GT (ended, 0);
            if (c.killedForReal)
            {
                LockTakerProcess taker;
                ASSERT_TRUE (taker.start (file, "K", 1, links, 1000, 1000));
                ASSERT_EQ (taker.readLine (testsupport::waitBoundMs), "ready");
                ASSERT_TRUE (holder.replaceWithText (named (ended, "8a"), false, false, "\n"));
                ASSERT_TRUE (taker.go());
                ASSERT_TRUE (testsupport::pumpUntil ([&]
                {
                    return file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".Lib.tz5arrlib.lock-holder-*.gone") > 0;
                })) << "the holder file was never moved aside";
                taker.kill();
                ASSERT_TRUE (taking.existsAsFile()) << "killed once its takeover ended";
            }
            else
            {
                if (c.holderLeft)
                {
                    ASSERT_TRUE (holder.replaceWithText (named (ended, "8a"), false, false, "\n"));
                }
                ASSERT_TRUE (file.getSiblingFile (".Lib.tz5arrlib.lock-holder-8d.gone").replaceWithText (named (endedProcess(), "8b"), false, false, "\n"));
                ASSERT_TRUE (taking.replaceWithText (named (c.takerNumberReused ? ::getpid() : ended, "8c"), false, false, "\n"));
            }

            if (c.takerNumberReused)
            {
                const UpdateLock lock (file, 300);
                EXPECT_TRUE (lock.result().failed()) << "taken while the taking file stood for less than a takeover takes";
                EXPECT_TRUE (lock.result().getErrorMessage().contains ("\"" + taking.getFullPathName() + "\"")) << lock.result().getErrorMessage();
            }
            {
                const UpdateLock lock (file, testsupport::waitBoundMs);
                EXPECT_TRUE (lock.result().wasOk()) << lock.result().getErrorMessage();
            }
            const UpdateLock again (file, testsupport::waitBoundMs);
            EXPECT_TRUE (again.result().wasOk()) << again.result().getErrorMessage();
            juce::StringArray left;
            for (const auto& f : home.folder().folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                left.add (f.getFileName());
            left.sort (false);
            EXPECT_EQ (left.joinIntoString (", "), ".Lib.tz5arrlib.lock, .Lib.tz5arrlib.lock-holder") << "nothing left of the takeover";
        }
}

// A holder that lets go while its holder file is moved aside (by a taker that found it stale a
// moment before, say) leaves a file that says so: given back, it holds the lock for nobody.
TEST (UpdateLock, AHolderFileLetGoOfWhileAsideHoldsNothingWhenItComesBack)
{
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (true);
    testsupport::TempFolder home;
    ASSERT_TRUE (home.folder().folder().createDirectory());
    const auto file = home.folder().libraryFile();
    const auto holder = file.getSiblingFile (".Lib.tz5arrlib.lock-holder");
    const auto aside = file.getSiblingFile ("moved aside");
    {
        const UpdateLock lock (file, 200);
        ASSERT_TRUE (lock.result().wasOk()) << lock.result().getErrorMessage();
        ASSERT_EQ (::rename (holder.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()), 0);
    }
    ASSERT_EQ (::link (aside.getFullPathName().toRawUTF8(), holder.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::unlink (aside.getFullPathName().toRawUTF8()), 0);
    const UpdateLock again (file, testsupport::waitBoundMs);
    EXPECT_TRUE (again.result().wasOk()) << again.result().getErrorMessage();
}

// A holder file that holds no holder (not a regular file, a link, garbage, far too much) is named
// with what it is, as a lock file would be: never followed, read without blocking, left as it is.
TEST (UpdateLock, AHolderFileThatNamesNoHolderIsNamedWithWhatItIs)
{
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (true);
    enum class Shape { folder, link, danglingLink, pipe, garbage, tooLong };
    struct Case { const char* what; Shape shape; const char* reason; };
    const Case cases[] = {
        { "a folder",                   Shape::folder,       "is a folder" },
        { "a link to a file elsewhere", Shape::link,         "is a symbolic link" },
        { "a link that leads nowhere",  Shape::danglingLink, "is a symbolic link" },
        { "a pipe",                     Shape::pipe,         "is not a regular file" },
        { "garbage",                    Shape::garbage,      "names no holder" },
        { "1 MB of text",               Shape::tooLong,      "names no holder" },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto file = home.folder().libraryFile();
        ASSERT_TRUE (home.folder().folder().createDirectory());
        const auto holder = file.getSiblingFile (".Lib.tz5arrlib.lock-holder");
        const auto path = holder.getFullPathName().toStdString();
        const auto elsewhere = home.dir().getChildFile ("elsewhere");
        switch (c.shape)
        {
            case Shape::folder:       ASSERT_TRUE (holder.createDirectory()); break;
            case Shape::link:         ASSERT_TRUE (elsewhere.replaceWithText ("1 host 2f\n", false, false, "\n")); [[fallthrough]];
            case Shape::danglingLink: ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), path.c_str()), 0); break;
            case Shape::pipe:         ASSERT_EQ (::mkfifo (path.c_str(), 0644), 0); break;
            case Shape::garbage:      ASSERT_TRUE (holder.replaceWithData ("\x01\xfe garbage", 10)); break;
            case Shape::tooLong:      ASSERT_TRUE (holder.replaceWithText (juce::String::repeatedString ("1 host ", 150000))); break;
        }
        struct stat before {};
        ASSERT_EQ (::lstat (path.c_str(), &before), 0);

        testsupport::LogLines log;
        juce::String message;
        {
            const UpdateLock lock (file, 300);
            EXPECT_TRUE (lock.result().failed()) << c.what;
            message = lock.result().getErrorMessage();
        }
        EXPECT_TRUE (message.contains ("\"" + holder.getFullPathName() + "\"")) << c.what << ": " << message;
        EXPECT_TRUE (message.contains (c.reason)) << c.what << ": " << message;
        EXPECT_TRUE (log.all().contains (holder.getFullPathName())) << c.what;
        struct stat after {};
        ASSERT_EQ (::lstat (path.c_str(), &after), 0) << c.what << ": left there";
        EXPECT_EQ (after.st_ino, before.st_ino) << c.what << ": left as it was";
        EXPECT_EQ (after.st_size, before.st_size) << c.what;
        EXPECT_EQ (elsewhere.existsAsFile() ? elsewhere.loadFileAsString() : juce::String(), c.shape == Shape::link ? "1 host 2f\n" : "")
            << c.what << ": what a link leads to is left alone";
    }
}

// An update lock that cannot be taken says why, naming its lock file: a folder the user may not
// write (the reason of making the file, not of the read-only retry after it), a lock file that is
// a folder, a symbolic link (never followed: what it leads to is left alone) or one that leads
// nowhere, and one the user may not open.
TEST (UpdateLock, AnUpdateLockThatCannotBeTakenNamesItsLockFileAndTheRealReason)
{
    std::string whyNotUnprivileged;
    const auto rerun = testsupport::rerunUnprivileged (&whyNotUnprivileged);
    if (rerun == testsupport::Rerun::ranUnprivileged)
        return;
    const bool permissionsHold = rerun == testsupport::Rerun::runHere;

    enum class Lock { readOnlyFolder, folder, link, danglingLink, noPermission };
    struct Case { const char* what; Lock lock; bool needsPermissions; const char* reason; };
    const Case cases[] = {
        { "read-only data folder",      Lock::readOnlyFolder, true,  "Permission denied" },
        { "a folder",                   Lock::folder,         false, "is a folder" },
        { "a link to a file elsewhere", Lock::link,           false, "is a symbolic link" },
        { "a link that leads nowhere",  Lock::danglingLink,   false, "is a symbolic link" },
        { "no permission",              Lock::noPermission,   true,  "Permission denied" },
    };
    for (const auto& c : cases)
    {
        if (c.needsPermissions && ! permissionsHold)
            continue;
        testsupport::TempFolder home;
        const auto file = home.folder().libraryFile();
        ASSERT_TRUE (SafeWrite::writeBlockToFile (juce::MemoryBlock ("library", 7), file));
        const auto lockFile = file.getSiblingFile (".Lib.tz5arrlib.lock");
        const auto elsewhere = home.dir().getChildFile ("elsewhere.lock");
        switch (c.lock)
        {
            case Lock::readOnlyFolder:  ASSERT_EQ (::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0555), 0); break;
            case Lock::folder:          ASSERT_TRUE (lockFile.createDirectory()); break;
            case Lock::link:            ASSERT_TRUE (elsewhere.replaceWithText ("theirs")); [[fallthrough]];
            case Lock::danglingLink:    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8()), 0); break;
            case Lock::noPermission:    ASSERT_TRUE (lockFile.replaceWithText ("")); ASSERT_EQ (::chmod (lockFile.getFullPathName().toRawUTF8(), 0), 0); break;
        }
        const auto elsewhereBefore = elsewhere.existsAsFile() ? elsewhere.loadFileAsString() : juce::String ("(none)");

        testsupport::LogLines log;
        juce::String message;
        {
            const UpdateLock lock (file, 0);
            EXPECT_TRUE (lock.result().failed()) << c.what;
            message = lock.result().getErrorMessage();
        }
        ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
        EXPECT_TRUE (message.contains ("\"" + lockFile.getFullPathName() + "\"")) << c.what << ": " << message;
        EXPECT_TRUE (message.contains (c.reason)) << c.what << ": " << message;
        EXPECT_TRUE (log.all().contains (lockFile.getFullPathName())) << c.what << ": " << log.all();
        EXPECT_EQ (elsewhere.existsAsFile() ? elsewhere.loadFileAsString() : juce::String ("(none)"), elsewhereBefore) << c.what;
        EXPECT_EQ (WholeFile::readToBlock (file), juce::MemoryBlock ("library", 7)) << c.what;
        if (c.lock == Lock::noPermission)
            ::chmod (lockFile.getFullPathName().toRawUTF8(), 0600);
    }
    if (! permissionsHold)
        OMBREL_MISSING_PREREQUISITE ("a read-only folder and a lock file without permission were not tried: run as root, and "
                                     << whyNotUnprivileged);
}

// Where the system refuses file locks, a holder file stands in: one a process of this host left
// when it ended is taken over; one of a process still running, or of another host (whose process
// this one cannot see), is waited for, and the refusal names the holder and its file. One taken is
// removed at the release.
TEST (UpdateLock, AHolderFileStandsInForFileLocksWhereTheSystemRefusesThem)
{
    testsupport::ScopedStoreFaults faults;
    faults.refuseFileLocks (true);

    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit (0);
    ASSERT_GT (ended, 0);
    ASSERT_EQ (::waitpid (ended, nullptr, 0), ended);
    char host[256] = {};
    ASSERT_EQ (::gethostname (host, sizeof (host) - 1), 0);
    const juce::String thisHost (host);

    struct Case { const char* what; juce::String text; bool taken; const char* told; };
    const Case cases[] = {
        { "a process that ended",      juce::String (ended) + " " + thisHost + " 1f\n",          true,  nullptr },
        { "this very process",         juce::String (::getpid()) + " " + thisHost + " 2f\n",     false, "process " },
        { "a process of another host", juce::String (ended) + " elsewhere.example 3f\n",   false, "\"elsewhere.example\"" },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto file = home.folder().libraryFile();
        const auto holder = file.getSiblingFile (".Lib.tz5arrlib.lock-holder");
        ASSERT_TRUE (home.folder().folder().createDirectory());
        ASSERT_TRUE (holder.replaceWithText (c.text, false, false, "\n"));
        {
            const UpdateLock lock (file, c.taken ? testsupport::waitBoundMs : 50);
            EXPECT_EQ (lock.result().wasOk(), c.taken) << c.what << ": " << lock.result().getErrorMessage();
            if (c.taken)
            {
                EXPECT_NE (holder.loadFileAsString(), c.text) << c.what << ": held by this process now";
            }
            else
            {
                EXPECT_TRUE (lock.result().getErrorMessage().contains (c.told)) << c.what << ": " << lock.result().getErrorMessage();
                EXPECT_TRUE (lock.result().getErrorMessage().contains ("\"" + holder.getFullPathName() + "\"")) << c.what;
                EXPECT_EQ (holder.loadFileAsString(), c.text) << c.what << ": left as it was";
            }
        }
        EXPECT_EQ (holder.exists(), ! c.taken) << c.what;
        EXPECT_EQ (holder.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, ".*.gone"), 0) << c.what;
    }
}

// Whoever takes an update lock again right after letting go (saves that follow each other closely)
// leaves one that waits its turn: the waiter has it at a release, not only by the luck of looking in
// the moment the lock is free.
TEST (UpdateLock, AnUpdateLockTakenAgainRightAwayLetsTheOneThatWaitsHaveItsTurn)
{
    testsupport::TempFolder home;
    const auto file = home.folder().file ("Lib.tz5arrlib");
    constexpr int holdMs = 200;
    std::atomic<bool> holding { false }, done { false };
    std::thread again ([&]
    {
        for (int round = 0; round < 20 && ! done; ++round)
        {
            const UpdateLock lock (file, testsupport::waitBoundMs);
            holding = lock.result().wasOk();
            std::this_thread::sleep_for (std::chrono::milliseconds (holdMs));
        }
    });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return holding.load(); }));
    {
        // Three releases fall within the wait.
        const UpdateLock waited (file, holdMs * 7 / 2);
        EXPECT_TRUE (waited.result().wasOk()) << waited.result().getErrorMessage();
        done = true;
    }
    again.join();
}
