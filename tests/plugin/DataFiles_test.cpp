#include <gtest/gtest.h>

#include "plugin/OmbrelAudioProcessor.h"
#include "store/BankChunk.h"
#include "store/DataFolder.h"
#include "store/PortFile.h"
#include "store/SettingsFile.h"
#include "support/TestSupport.h"

#include <sys/stat.h>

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
    // tried, and the test ends as skipped, saying why.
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
        ASSERT_TRUE (DataFolder::writeBlockToFile (c.content, file)) << c.what;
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
        EXPECT_EQ (DataFolder::readFileToBlock (file), c.content) << c.what;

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
        GTEST_SKIP() << "the files without permission were not tried: run as root, and " << whyNotUnprivileged;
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
            EXPECT_EQ (SettingsFile::parseSettingsText (DataFolder::readFileToBlock (files[i]).toString())[5], "changed");
        }
        else
        {
            EXPECT_EQ (identityOf (files[i]), before[i]) << files[i].getFileName() << " rewritten unchanged";
        }
    }
}
