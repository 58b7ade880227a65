/*
 * Checks that the controller writes the default settings at its first start, saves its 87 entries
 * when destroyed, and reads them back at the next start.
 */
#include <gtest/gtest.h>
#include "link/MidiCntrState.h"
#include "store/SettingsFile.h"
#include "support/TestFolders.h"

namespace
{
    juce::String fileText (const testsupport::TempFolder& home)
    {
        return home.folder().settingsFile().loadFileAsString();
    }
}

TEST (ControllerSettings, ControllerLoadsAtStartAndSavesEightySevenEntries)
{
    testsupport::TempFolder home;
    {
        MidiCntrState controller { home.folder() };
        ASSERT_EQ (controller.getSettings().size(), 87);
        EXPECT_EQ (controller.getSettings()[42], "1");
        EXPECT_TRUE (controller.isProgramChangeWithAutomation());
        EXPECT_TRUE (controller.isThruHostToPort());
        EXPECT_EQ (fileText (home), SettingsFile::joinSettingsText (SettingsFile::makeDefaultSettings()));
        controller.getSettings().set (6, "1100");
    }
    auto saved = SettingsFile::parseSettingsText (fileText (home));
    ASSERT_EQ (saved.size(), 87);
    EXPECT_EQ (saved[6], "1100");
    EXPECT_EQ (saved[7], "");
    EXPECT_EQ (saved[42], "1");
    for (int i = 55; i < 87; ++i)
        EXPECT_EQ (saved[i], "0");

    // The next start keeps the first 55 and appends its own 32.
    MidiCntrState again { home.folder() };
    EXPECT_EQ (again.getSettings().size(), 87);
    EXPECT_EQ (again.getSettings()[6], "1100");
    // A start that finds the saved file reports a settings reset of 0.
    EXPECT_EQ (again.getSettingsReset(), 0);
}
