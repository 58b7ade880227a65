#include <gtest/gtest.h>

#include "plugin/OmbrelAudioProcessor.h"
#include "store/BankChunk.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "store/PortFile.h"
#include "store/SettingsFile.h"
#include "support/ChildTestProcess.h"
#include "support/ScopedStoreFaults.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <map>
#include <utility>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
    enum class Damage { noPermission, tooLarge };

    // What a write over the file would change: a whole-file replace makes a new inode.
    struct Identity
    {
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        bool operator== (const Identity&) const = default;
    };

    Identity identityOf (const juce::File& f)
    {
        struct stat st {};
        if (stat (f.getFullPathName().toRawUTF8(), &st) != 0)
            return {};
        return { st.st_ino, st.st_size, (long long) st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec };
    }

    struct LogLines : juce::Logger
    {
        void logMessage (const juce::String& m) override
        {
            const juce::ScopedLock sl (lock);
            lines.add (m);
        }
        int naming (const juce::File& f) const
        {
            const juce::ScopedLock sl (lock);
            int n = 0;
            for (const auto& l : lines)
                n += l.contains (f.getFullPathName()) ? 1 : 0;
            return n;
        }
        juce::CriticalSection lock;
        juce::StringArray lines;
    };

    juce::MemoryBlock text (const juce::String& s) { return { s.toRawUTF8(), s.getNumBytesAsUTF8() }; }

    // Files with the user's data in them; the large ones well past anything the plug-in writes.
    juce::MemoryBlock userSettings (size_t padding)
    {
        auto list = SettingsFile::makeDefaultSettings();
        list.set (43, "1");
        list.set (5, juce::String::repeatedString ("x", (int) padding));
        return text (SettingsFile::joinSettingsText (list));
    }

    juce::MemoryBlock userPorts (size_t padding)
    {
        return PortFile::encode ({ "My Keys" + juce::String::repeatedString ("y", (int) padding), "My Out", "NONE" });
    }

    juce::MemoryBlock userBankState (size_t extraRecords)
    {
        juce::MemoryBlock b;
        b.append (BankChunk::header(), 15);
        b.append (BankChunk::version(), 10);
        b.setSize (b.getSize() + (PlugBank::numSlots + extraRecords) * ArrangementRecord::size, true);
        return b;
    }
}

TEST (DataFiles, AFileThatCannotBeReadIsLeftUntouchedAfterAStartAndAStop)
{
    std::string whyNotUnprivileged;
    const auto rerun = testsupport::rerunUnprivileged (&whyNotUnprivileged);
    if (rerun == testsupport::Rerun::ranUnprivileged)
        return;
    // Where root cannot be left, root reads every file: only the damage that needs no permission is
    // tried, and the test ends for want of an unprivileged run, saying why.
    const bool permissionsHold = rerun == testsupport::Rerun::runHere;

    constexpr size_t megabyte = 1 << 20;
    struct Case
    {
        const char* what;
        juce::File (DataFolder::*file)() const;
        Damage damage;
        juce::MemoryBlock content;
    };
    const juce::MemoryBlock someBank ("Prog*Bank>not a bank of ours", 28);
    const Case cases[] = {
        { "settings, no permission",     &DataFolder::settingsFile,    Damage::noPermission, userSettings (0) },
        { "port file, no permission",    &DataFolder::portFile,        Damage::noPermission, userPorts (0) },
        { "program bank, no permission", &DataFolder::programDataFile, Damage::noPermission, someBank },
        { "multi bank, no permission",   &DataFolder::setupDataFile,   Damage::noPermission, someBank },
        { "chain bank, no permission",   &DataFolder::fxChainDataFile, Damage::noPermission, someBank },
        { "bank state, no permission",   &DataFolder::presetBankFile,  Damage::noPermission, userBankState (0) },
        { "preset state, no permission", &DataFolder::presetFile,      Damage::noPermission, someBank },
        { "settings of 1 MB",            &DataFolder::settingsFile,    Damage::tooLarge,     userSettings (megabyte) },
        { "port file of 1 MB",           &DataFolder::portFile,        Damage::tooLarge,     userPorts (megabyte) },
        { "bank state of 1 MB",          &DataFolder::presetBankFile,  Damage::tooLarge,     userBankState (megabyte / 300) },
    };

    for (const auto& c : cases)
    {
        if (c.damage == Damage::noPermission && ! permissionsHold)
            continue;
        testsupport::TempFolder home;
        const auto file = (home.folder().*c.file)();
        ASSERT_TRUE (SafeWrite::writeBlockToFile (c.content, file)) << c.what;
        if (c.damage == Damage::noPermission)
        {
            ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);
        }
        const auto before = identityOf (file);

        LogLines log;
        juce::Logger::setCurrentLogger (&log);
        {
            OmbrelAudioProcessor processor { home.folder() };
            EXPECT_EQ (identityOf (file), before) << c.what << ": written at start";
            EXPECT_EQ (processor.getController().getSettings().size(), SettingsFile::numEntries + MidiCntrState::settingsExtraEntries);
        }
        juce::Logger::setCurrentLogger (nullptr);

        EXPECT_EQ (identityOf (file), before) << c.what << ": written at shutdown";
        EXPECT_EQ (log.naming (file), 1) << c.what << ": reported once";
        if (c.damage == Damage::noPermission)
        {
            ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
        }
        EXPECT_EQ (WholeFile::readToBlock (file), c.content) << c.what;

        // Everything else was written as usual.
        for (auto otherFile : { &DataFolder::settingsFile, &DataFolder::programDataFile, &DataFolder::presetBankFile })
        {
            const auto other = (home.folder().*otherFile)();
            if (other != file)
            {
                EXPECT_GT (other.getSize(), 0) << c.what << ": " << other.getFileName();
            }
        }
    }
    if (! permissionsHold)
        OMBREL_MISSING_PREREQUISITE ("the files without permission were not tried: run as root, and " << whyNotUnprivileged);
}

TEST (DataFiles, AStopWithNothingChangedLeavesEveryFileAsItWasAndAChangeIsWritten)
{
    testsupport::TempFolder home;
    const auto folder = home.folder();
    const juce::File files[] { folder.settingsFile(), folder.portFile(), folder.programDataFile(), folder.setupDataFile(),
                               folder.fxChainDataFile(), folder.presetFile(), folder.presetBankFile() };
    { OmbrelAudioProcessor first { folder }; }

    std::vector<Identity> before;
    for (const auto& f : files)
    {
        ASSERT_TRUE (f.existsAsFile()) << f.getFileName();
        before.push_back (identityOf (f));
    }

    {
        OmbrelAudioProcessor second { folder };
        second.getController().getSettings().set (5, "changed");
    }
    for (size_t i = 0; i < std::size (files); ++i)
    {
        if (files[i] == folder.settingsFile())
        {
            EXPECT_NE (identityOf (files[i]), before[i]) << "the changed settings are written";
            EXPECT_EQ (SettingsFile::parseSettingsText (WholeFile::readToBlock (files[i]).toString())[5], "changed");
        }
        else
        {
            EXPECT_EQ (identityOf (files[i]), before[i]) << files[i].getFileName() << " rewritten unchanged";
        }
    }
}

namespace
{
    juce::File (DataFolder::*const everyFile[])() const = {
        &DataFolder::settingsFile, &DataFolder::portFile, &DataFolder::programDataFile, &DataFolder::setupDataFile,
        &DataFolder::fxChainDataFile, &DataFolder::presetFile, &DataFolder::presetBankFile };

    std::map<juce::String, std::vector<uint8_t>> contentOf (const juce::File& folder)
    {
        std::map<juce::String, std::vector<uint8_t>> files;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (! f.getFileName().matchesWildcard (".*.lock", false))   // the update locks' files, empty, which stay
                files[f.getFileName()] = testsupport::bytesOf (WholeFile::readToBlock (f));
        return files;
    }

    // Changes that reach every file at a stop: a renamed slot, a live value, a setting, a port
    // choice and a received object in each stored bank.
    void changeEverything (OmbrelAudioProcessor& p, const juce::String& tag)
    {
        auto& c = p.getController();
        c.getArrangements().getPlugBank().setRecordName (0, tag);
        c.getParameterTable().setValue (11, 777);
        c.getSettings().set (5, tag);
        c.getConnection().selectInputPortByName (tag + " Keys");
        juce::MemoryBlock image (300, true);
        image.copyFrom ((tag + "                    ").toRawUTF8(), 0, 20);
        for (int type : { 138, 155, 156 })
            c.getObjectModel().getBank (type)->store.replaceObject (9, image);
    }

    // A small file system of its own where mounting one is allowed (root), else nothing.
    struct SmallFileSystem
    {
        explicit SmallFileSystem (const juce::File& at) : dir (at)
        {
            mounted = ::mount ("tmpfs", dir.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=16m") == 0;
        }
        ~SmallFileSystem()
        {
            if (mounted)
                ::umount2 (dir.getFullPathName().toRawUTF8(), MNT_DETACH);
        }
        // Fills it up but for `room` bytes.
        void fill (size_t room)
        {
            const auto filler = dir.getChildFile ("filler");
            std::unique_ptr<FILE, int (*) (FILE*)> f (fopen (filler.getFullPathName().toRawUTF8(), "wb"), fclose);
            std::vector<char> chunk (4096, 'f');
            while (fwrite (chunk.data(), 1, chunk.size(), f.get()) == chunk.size() && fflush (f.get()) == 0) {}
            f.reset();
            struct statvfs s {};
            statvfs (dir.getFullPathName().toRawUTF8(), &s);
            const auto free = (int64_t) s.f_bavail * (int64_t) s.f_frsize;
            // Give back what leaves exactly `room`.
            if (free < (int64_t) room)
                ::truncate (filler.getFullPathName().toRawUTF8(), filler.getSize() - ((int64_t) room - free));
        }
        void empty() { dir.getChildFile ("filler").deleteFile(); }
        const juce::File dir;
        bool mounted = false;
    };
}

TEST (DataFiles, AStopOnAFullDiskLeavesEveryEarlierFileByteIdenticalAndSaysSo)
{
    // What the stop writes where there is room: a first session, then a second that changes everything.
    auto twoSessions = [] (const DataFolder& folder, const std::function<void (testsupport::ScopedStoreFaults&)>& beforeStop)
    {
        testsupport::ScopedStoreFaults faults;
        {
            OmbrelAudioProcessor first { folder };
            changeEverything (first, "First");
        }
        const auto before = contentOf (folder.folder());
        {
            OmbrelAudioProcessor second { folder };
            changeEverything (second, "Second");
            if (beforeStop)
                beforeStop (faults);
        }
        return before;
    };
    testsupport::TempFolder roomy;
    twoSessions (roomy.folder(), {});
    const auto written = contentOf (roomy.folder().folder());

    // A real full file system where one can be mounted, and always a disk that fills during the stop;
    // with no room at all, and with 4096 bytes (a state file or a bank cut there before).
    for (const bool realDisk : { true, false })
        for (const size_t room : { (size_t) 0, (size_t) 4096 })
        {
            const auto what = juce::String (realDisk ? "full file system" : "full disk") + ", room " + juce::String ((int) room);
            testsupport::TempFolder home;
            SmallFileSystem disk (home.dir());
            if (realDisk && ! disk.mounted)
                continue;
            const auto& folder = home.folder();
            LogLines log;
            juce::Logger::setCurrentLogger (&log);
            const auto before = twoSessions (folder, [&] (testsupport::ScopedStoreFaults& faults)
            {
                if (realDisk)
                    disk.fill (room);
                else
                    faults.limitWrites ((int64_t) room);
            });
            juce::Logger::setCurrentLogger (nullptr);
            ASSERT_EQ (before.size(), std::size (everyFile)) << what;

            // Each file is as the first session left it, or whole as the second wrote it: never cut,
            // and no temporary file is left behind.
            const auto after = contentOf (folder.folder());
            ASSERT_EQ (after.size(), before.size()) << what;
            int kept = 0;
            for (const auto& [name, bytes] : after)
            {
                EXPECT_TRUE (bytes == before.at (name) || bytes == written.at (name)) << what << ": " << name << " cut";
                if (bytes == before.at (name) && bytes != written.at (name))
                {
                    ++kept;
                    EXPECT_GE (log.naming (folder.folder().getChildFile (name)), 1) << what << ": " << name << " not reported";
                }
                if (room == 0)
                {
                    EXPECT_EQ (bytes, before.at (name)) << what << ": " << name;
                }
            }
            EXPECT_GT (kept, 0) << what;

            // With room again, the next start finds a sane folder: the first session's bank state
            // where the second's could not be written.
            disk.empty();
            OmbrelAudioProcessor third { folder };
            const auto bankState = after.at ("preset bank.tz5arrbank") == before.at ("preset bank.tz5arrbank") ? "First" : "Second";
            EXPECT_EQ (third.getProgramName (0).trimEnd(), bankState) << what;
            if (room == 0)
            {
                EXPECT_EQ (third.getController().getSettings()[5], "First") << what;
                EXPECT_EQ (third.getController().getObjectModel().getProgramBank().store.getObjectName (9).trimEnd(), "First") << what;
            }
        }
}

TEST (DataFiles, TwoInstancesOnOneFolderKeepTheOthersChangesInEitherClosingOrder)
{
    for (const bool changedClosesFirst : { true, false })
    {
        testsupport::TempFolder home;
        const auto& folder = home.folder();
        { OmbrelAudioProcessor first { folder }; }

        auto changed = std::make_unique<OmbrelAudioProcessor> (folder);
        auto idle = std::make_unique<OmbrelAudioProcessor> (folder);
        changeEverything (*changed, "Changed");
        // The idle one opens and closes its MIDI set-up, which keeps its port choice, as it is.
        idle->getController().getConnection().accessPortFile (1);
        if (changedClosesFirst)
        {
            changed.reset();
            idle->getController().getConnection().accessPortFile (1);
            idle.reset();
        }
        else
        {
            idle.reset();
            changed.reset();
        }

        const char* order = changedClosesFirst ? "changed closes first" : "idle closes first";
        OmbrelAudioProcessor next { folder };
        auto& c = next.getController();
        EXPECT_EQ (next.getProgramName (0).trimEnd(), "Changed") << order;
        EXPECT_EQ (c.getSettings()[5], "Changed") << order;
        EXPECT_EQ (c.getConnection().getPortNames()[0], "Changed Keys") << order;
        for (int type : { 138, 155, 156 })
            EXPECT_EQ (c.getObjectModel().getBank (type)->store.getObjectName (9).trimEnd(), "Changed") << order << ", " << type;
        const auto preset = WholeFile::readToBlock (folder.presetFile());
        ASSERT_EQ (preset.getSize(), 327u) << order;
        EXPECT_EQ (((uint8_t) preset[27 + 24] << 8) | (uint8_t) preset[27 + 25], 777) << order << ": the live values of the one that changed them";
    }
}

TEST (DataFiles, APipeInPlaceOfAnyFileIsNeitherReadNorWrittenOver)
{
    for (auto fileOf : everyFile)
    {
        testsupport::TempFolder home;
        const auto& folder = home.folder();
        { OmbrelAudioProcessor first { folder }; }
        const auto file = (folder.*fileOf)();
        ASSERT_TRUE (file.deleteFile());
        ASSERT_TRUE (testsupport::makeFifo (file));

        LogLines log;
        juce::Logger::setCurrentLogger (&log);
        {
            // A blocking open of the pipe would never return: the watchdog frees it and fails the case.
            testsupport::FifoWatchdog watchdog ({ file });
            {
                OmbrelAudioProcessor p { folder };
                changeEverything (p, "Changed");
            }
            EXPECT_FALSE (watchdog.fired()) << file.getFileName() << ": the start or the stop waited on the pipe";
        }
        juce::Logger::setCurrentLogger (nullptr);
        struct stat st {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &st), 0) << file.getFileName();
        EXPECT_TRUE (S_ISFIFO (st.st_mode)) << file.getFileName() << ": written over";
        EXPECT_GE (log.naming (file), 1) << file.getFileName();
    }
}

namespace
{
    // A second process of this test program that writes the program bank file of a data folder
    // and stops with its temporary file whole, just before the rename, until told to go on (or
    // until it is killed).
    struct WriterProcess : testsupport::ChildTestProcess
    {
        static constexpr size_t bytesWritten = 100000;

        bool start (const juce::File& folder)
        {
            return ChildTestProcess::start ("DataFilesWriter.DISABLED_WritesTheProgramBankAndWaitsBeforeTheRename",
                                            "OMBREL_WRITER_FOLDER", folder.getFullPathName().toStdString());
        }

        // The temporary file the writer holds, once it waits before the rename.
        juce::File waitForTemporary()   { return juce::File (juce::String (readLine (testsupport::waitBoundMs))); }

        // Lets the write finish; the writer's exit status.
        int finish()                    { return go() ? ChildTestProcess::finish (testsupport::waitBoundMs) : -1; }
    };
}

// Run only by WriterProcess, in a process of its own.
TEST (DataFilesWriter, DISABLED_WritesTheProgramBankAndWaitsBeforeTheRename)
{
    const char* folder = std::getenv ("OMBREL_WRITER_FOLDER");
    ASSERT_NE (folder, nullptr);
    testsupport::ScopedStoreFaults faults;
    faults.beforeRename ([] (const juce::File& temporary)
    {
        ASSERT_TRUE (WriterProcess::report (temporary.getFullPathName().toStdString()));
        WriterProcess::waitToGo();   // or the test is gone: finish all the same
    });
    const juce::MemoryBlock bytes (WriterProcess::bytesWritten, true);
    EXPECT_TRUE (SafeWrite::writeBlockToFile (bytes, DataFolder (juce::File (juce::String (folder))).programDataFile()));
}

// A write killed before its rename leaves its temporary file: the next start removes it, but not the
// temporary file of a write another process has in progress on the same folder.
TEST (DataFiles, AStartRemovesWhatKilledWritesLeftButNotAWriteInProgress)
{
    testsupport::TempFolder home;
    const auto& folder = home.folder();
    { OmbrelAudioProcessor first { folder }; }

    WriterProcess killed, writing;
    ASSERT_TRUE (killed.start (folder.folder()));
    const auto left = killed.waitForTemporary();
    ASSERT_TRUE (left.existsAsFile());
    killed.kill();
    ASSERT_TRUE (left.existsAsFile());

    ASSERT_TRUE (writing.start (folder.folder()));
    const auto inProgress = writing.waitForTemporary();
    ASSERT_TRUE (inProgress.existsAsFile());
    ASSERT_NE (inProgress, left);
    const auto usersOwn = folder.file (".my notes.tmp");
    ASSERT_TRUE (usersOwn.replaceWithText ("mine"));

    {
        OmbrelAudioProcessor next { folder };
        EXPECT_FALSE (left.exists()) << "left by a killed write";
        EXPECT_TRUE (usersOwn.existsAsFile()) << "not a name this program writes";
        EXPECT_TRUE (inProgress.existsAsFile()) << "another process's write in progress";

        EXPECT_EQ (writing.finish(), 0);
        EXPECT_FALSE (inProgress.exists());
        EXPECT_EQ (folder.programDataFile().getSize(), (int64_t) WriterProcess::bytesWritten);
    }
    EXPECT_EQ (folder.folder().getNumberOfChildFiles (juce::File::findFiles, ".*.tmp"), 1) << "only the user's own";
}

// The processor the entry makes, right after it began starting ahead, takes the user's folder as the
// entry found it; one made after that, or after the entry ended starting ahead, looks for it again.
TEST (DataFiles, OnlyTheProcessorMadeAfterStartingAheadTakesTheFolderFoundThere)
{
    testsupport::UserFolder user;
    testsupport::TempFolder elsewhere;
    const std::string home = std::getenv ("HOME");
    const auto moved = elsewhere.dir().getChildFile (".config/Ombrel TZ5").getFullPathName();
    const auto folderOf = [] (OmbrelAudioProcessor& p) { return p.getController().getDataFolder().folder().getFullPathName(); };

    OmbrelAudioProcessor::beginStartingAhead();
    ::setenv ("HOME", elsewhere.dir().getFullPathName().toRawUTF8(), 1);
    {
        OmbrelAudioProcessor first;
        EXPECT_EQ (folderOf (first), user.dir().getFullPathName());
    }
    {
        OmbrelAudioProcessor second;
        EXPECT_EQ (folderOf (second), moved);
    }
    ::setenv ("HOME", home.c_str(), 1);
    OmbrelAudioProcessor::beginStartingAhead();
    OmbrelAudioProcessor::endStartingAhead();
    ::setenv ("HOME", elsewhere.dir().getFullPathName().toRawUTF8(), 1);
    {
        OmbrelAudioProcessor third;
        EXPECT_EQ (folderOf (third), moved);
    }
    ::setenv ("HOME", home.c_str(), 1);
}
